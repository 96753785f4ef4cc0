/*
 * Checks the blur accumulators, which keep a running window sum and write its mean into a pixel,
 * against sums taken afresh for each window. Slide drives an accumulator along a row by adding and
 * subtracting single pixels, while NaiveMeans adds up the same window element by element; both
 * read the row through Padded, so they agree on what lies beyond its ends. The remaining tests
 * feed pixels in by hand to pin down radius 0, Reset, division, copying and out-of-range radii. An
 * accumulator must receive its full window of 2 * radius + 1 pixels before Finalize gives a true
 * mean.
 */
#include "KLBlurAccumulators.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <array>
#include <climits>
#include <vector>

namespace
{
using Line = std::vector<KLRGBA32i>;

// How a walker fills the window where it leaves the row.
enum class Padding
{
    RepeatEdge,
    Zero
};

// Reads the row at an index that may lie before its start or past its end, as happens near both
// ends of a slide.
KLRGBA32i Padded(const Line& row, int j, Padding padding)
{
    if (j >= 0 && j < int(row.size()))
        return row[size_t(j)];
    if (padding == Padding::Zero)
        return KLRGBA32i();
    // The row needs at least one pixel here, since size() - 1 wraps around for an empty one; the
    // shortest row tested has length 1.
    return row[j < 0 ? 0 : row.size() - 1];
}

Line RandomLine(int length, quint32 seed)
{
    QRandomGenerator random(seed);
    Line line(static_cast<size_t>(length));
    for (KLRGBA32i& p : line)
        p = KLRGBA32i(random.generate());
    return line;
}

// Slides the accumulator along the row the way a box-blur line walker does:
// one Finalize, then the entering pixel in and the leaving pixel out (or the
// other way round, which signed sums must allow). The output starts as a copy
// of `background`, so untouched bytes show.
template <class Accumulator>
Line Slide(Accumulator accumulator, const Line& row, int radius, Padding padding,
           bool subtractFirst, const Line& background)
{
    Line out = background;
    accumulator.Reset();
    // Fills the window centred on pixel 0. With radius 1 and repeated edges, a row of the single
    // pixel p adds p three times.
    for (int j = -radius; j <= radius; ++j)
        accumulator.Add(Padded(row, j, padding));
    for (int x = 0; x < int(row.size()); ++x)
    {
        // The output for x is written before the window moves. With radius 1 at x = 0 the window
        // is -1 .. 1; pixel 2 then enters and pixel -1 leaves, giving 0 .. 2 for x = 1.
        accumulator.Finalize(out[size_t(x)]);
        const KLRGBA32i entering = Padded(row, x + radius + 1, padding);
        const KLRGBA32i leaving = Padded(row, x - radius, padding);
        if (subtractFirst)
        {
            accumulator.Subtract(leaving);
            accumulator.Add(entering);
        }
        else
        {
            accumulator.Add(entering);
            accumulator.Subtract(leaving);
        }
    }
    return out;
}

// Truncated means of the four bytes (blue, green, red, alpha) of the window
// x - radius .. x + radius, summed element by element.
std::array<int, 4> NaiveMeans(const Line& row, int x, int radius, Padding padding)
{
    std::array<int, 4> sums{};
    for (int j = x - radius; j <= x + radius; ++j)
    {
        const KLRGBA32i p = Padded(row, j, padding);
        sums[0] += p.b;
        sums[1] += p.g;
        sums[2] += p.r;
        sums[3] += p.a;
    }
    // Integer division drops the remainder, so the accumulators have to truncate in the same way
    // to match exactly.
    for (int& s : sums)
        s /= 2 * radius + 1;
    return sums;
}

// The pixel an accumulator writes over a recognisable target.
template <class Accumulator>
KLRGBA32i Finalized(const Accumulator& a, KLRGBA32i target = KLRGBA32i(0x5A6B7C8D))
{
    // The target is a by-value copy, so each call starts from the same bytes. The default has four
    // different ones, and a byte that Finalize leaves alone stays recognisable in the result.
    a.Finalize(target);
    return target;
}
} // namespace

// Lets Padding pass through the test table as a QVariant. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Padding)

class TestBlurAccumulators : public QObject
{
    Q_OBJECT
private slots:
    void slidingWindowEqualsNaiveMeans_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("length");
        QTest::addColumn<Padding>("padding");
        QTest::addColumn<bool>("subtractFirst");
        // Radii 5 and 12 give windows of 11 and 25 pixels, wider than the rows of 1 and 7, so one
        // window can be padded at both ends at once.
        const int radii[] = {0, 1, 2, 5, 12};
        const int lengths[] = {1, 7, 40};
        for (int radius : radii)
            for (int length : lengths)
                for (Padding padding : {Padding::RepeatEdge, Padding::Zero})
                    for (bool subtractFirst : {false, true})
                        QTest::addRow("r%d n%d %s %s", radius, length,
                                      padding == Padding::Zero ? "zero" : "edge",
                                      subtractFirst ? "sub-add" : "add-sub")
                            << radius << length << padding << subtractFirst;
    }
    void slidingWindowEqualsNaiveMeans()
    {
        QFETCH(int, radius);
        QFETCH(int, length);
        QFETCH(Padding, padding);
        QFETCH(bool, subtractFirst);
        const Line row = RandomLine(length, quint32(radius * 1000 + length));
        const Line background = RandomLine(length, 77);
        // The alpha 0xC0 must not reach the output: the colorized result takes only red, green and
        // blue from here and its alpha from the mean.
        const KLRGBA32i color(0xC0123456);

        const Line alpha = Slide(KLAlphaBlurAccumulator(radius), row, radius, padding, subtractFirst, background);
        const Line inverted = Slide(KLAlphaBlurAccumulatorWithInvert(radius), row, radius, padding,
                                    subtractFirst, background);
        const Line colorized = Slide(KLAlphaBlurAccumulatorWithRGBColorize(radius, color), row, radius,
                                     padding, subtractFirst, background);
        const Line rgba = Slide(KLRGBABlurAccumulator(radius), row, radius, padding, subtractFirst, background);

        for (int x = 0; x < length; ++x)
        {
            const std::array<int, 4> mean = NaiveMeans(row, x, radius, padding);
            const KLRGBA32i bg = background[size_t(x)];
            const size_t i = size_t(x);
            QCOMPARE(alpha[i].argb, (bg.argb & 0x00FFFFFFu) | quint32(mean[3]) << 24);
            // The inversion comes after the truncated division. Alphas 10, 10 and 11 sum to 31,
            // the mean is 10 and the result 245; inverting each pixel first would give 734 / 3 =
            // 244.
            QCOMPARE(inverted[i].argb, (bg.argb & 0x00FFFFFFu) | quint32(255 - mean[3]) << 24);
            QCOMPARE(colorized[i].argb, 0x00123456u | quint32(mean[3]) << 24);
            QCOMPARE(rgba[i].argb, quint32(mean[3]) << 24 | quint32(mean[2]) << 16 | quint32(mean[1]) << 8
                                       | quint32(mean[0]));
        }
    }

    void radiusZeroReturnsThePixel()
    {
        const KLRGBA32i p(0x8C3A71E4);
        KLAlphaBlurAccumulator alpha(0);
        KLAlphaBlurAccumulatorWithInvert inverted(0);
        KLAlphaBlurAccumulatorWithRGBColorize colorized(0, KLRGBA32i(0xFF010203));
        KLRGBABlurAccumulator rgba(0);
        alpha.Add(p);
        inverted.Add(p);
        colorized.Add(p);
        rgba.Add(p);
        QCOMPARE(Finalized(alpha).argb, 0x8C6B7C8Du);
        // 0x8C is 140, and 255 - 140 = 115 = 0x73.
        QCOMPARE(Finalized(inverted).argb, 0x736B7C8Du);
        QCOMPARE(Finalized(colorized).argb, 0x8C010203u);
        QCOMPARE(Finalized(rgba).argb, p.argb);
    }

    void resetClearsSumsOnly()
    {
        const KLRGBA32i p(0xFFFFFFFF);
        KLAlphaBlurAccumulator alpha(3);
        KLAlphaBlurAccumulatorWithInvert inverted(3);
        KLAlphaBlurAccumulatorWithRGBColorize colorized(3, KLRGBA32i(0xFF102030));
        KLRGBABlurAccumulator rgba(3);
        // Seven pixels fill the window of radius 3, so the check before the reset sees a full mean
        // of 255.
        for (int k = 0; k < 7; ++k)
        {
            alpha.Add(p);
            inverted.Add(p);
            colorized.Add(p);
            rgba.Add(p);
        }
        QCOMPARE(Finalized(rgba).argb, 0xFFFFFFFFu);
        alpha.Reset();
        inverted.Reset();
        colorized.Reset();
        rgba.Reset();
        QCOMPARE(Finalized(alpha).argb, 0x006B7C8Du);
        // An empty sum has mean 0, which inverts to 255. The colour checked next also outlives the
        // reset.
        QCOMPARE(Finalized(inverted).argb, 0xFF6B7C8Du);
        QCOMPARE(Finalized(colorized).argb, 0x00102030u);
        QCOMPARE(Finalized(rgba).argb, 0u);

        // The count (7) survives the reset.
        for (int k = 0; k < 7; ++k)
            rgba.Add(KLRGBA32i(0x0E0E0E0E));
        // 7 * 14 / 7 gives back 14, which is 0x0E.
        QCOMPARE(Finalized(rgba).argb, 0x0E0E0E0Eu);
    }

    void meanTruncatesWithoutRounding()
    {
        KLAlphaBlurAccumulator alpha(2);
        KLRGBABlurAccumulator rgba(2);
        for (int a : {10, 10, 10, 10, 11})
        {
            alpha.Add(KLRGBA32i(quint32(a) << 24));
            // The multiplication repeats the value in all four bytes, so 10 becomes 0x0A0A0A0A.
            rgba.Add(KLRGBA32i(quint32(a) * 0x01010101u));
        }
        QCOMPARE(int(Finalized(alpha).a), 10);
        QCOMPARE(Finalized(rgba).argb, 0x0A0A0A0Au);
    }

    void copyCarriesTheRunningSums()
    {
        KLRGBABlurAccumulator original(1);
        original.Add(KLRGBA32i(0x03060912));
        original.Add(KLRGBA32i(0x03060912));
        // Copied with two of its three pixels added. Each object then gets its own third one; had
        // the copy lost the sums, blue would come out as 18 / 3 = 6 instead of 18.
        KLRGBABlurAccumulator copy(original);
        original.Add(KLRGBA32i(0x03060912));
        copy.Add(KLRGBA32i(0x03060912));
        QCOMPARE(Finalized(copy).argb, 0x03060912u);
        KLRGBABlurAccumulator assigned(5);
        // The assignment has to replace the count as well as the sums: blue is 54 / 3 = 18, but
        // with the 11 of radius 5 it would be 4.
        assigned = original;
        QCOMPARE(Finalized(assigned).argb, 0x03060912u);
    }

    // A radius outside 0 .. MaxRadius would give a count of 0 or less, or
    // overflow 2r + 1; it is brought into range instead.
    void radiusOutOfRangeIsBounded_data()
    {
        QTest::addColumn<int>("radius");
        // One opaque pixel reveals the count in use: 255 / 1 stays 255, while any count above 255
        // truncates to 0.
        QTest::addColumn<quint32>("alphaOfOneOpaquePixel");
        QTest::newRow("-1 acts as 0") << -1 << 0xFFu;
        QTest::newRow("INT_MIN acts as 0") << INT_MIN << 0xFFu;
        QTest::newRow("INT_MAX acts as MaxRadius") << INT_MAX << 0u;
    }
    void radiusOutOfRangeIsBounded()
    {
        QFETCH(int, radius);
        QFETCH(quint32, alphaOfOneOpaquePixel);
        KLAlphaBlurAccumulator alpha(radius);
        KLRGBABlurAccumulator rgba(radius);
        alpha.Add(KLRGBA32i(0xFFFFFFFF));
        rgba.Add(KLRGBA32i(0xFFFFFFFF));
        QCOMPARE(quint32(Finalized(alpha).a), alphaOfOneOpaquePixel);
        QCOMPARE(quint32(Finalized(rgba).a), alphaOfOneOpaquePixel);

        // A full window of opaque pixels at the largest radius still fits the sums.
        if (radius == INT_MAX)
        {
            KLAlphaBlurAccumulator full(radius);
            // The loop adds exactly as many pixels as the bounded radius counts, so the mean is
            // 255 only if the sum is held without overflow.
            for (int k = 0; k < 2 * KLBlurWindow::MaxRadius + 1; ++k)
                full.Add(KLRGBA32i(0xFF000000));
            QCOMPARE(int(Finalized(full).a), 255);
        }
    }
};

VARNEX_TEST_MAIN(TestBlurAccumulators)
#include "tst_bluraccumulators.moc"
