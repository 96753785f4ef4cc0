// The grey-level tint and threshold operations: the worked examples, the
// rules against a 64-bit reference over many pixels, amounts and levels from
// stored records outside the controls' ranges, and the index-driven wrapper.
#include "KLAverageTintRGB32.h"
#include "KLIterativeTintTransformation.h"
#include "KLThresholdRGB32.h"

#include <QtTest/QtTest>

#include <climits>
#include <type_traits>

namespace
{
using NtscTint = KLAverageTintRGB32<300, 590, 110>;
using AverageTint = KLAverageTintRGB32<333, 334, 333>;
using LumaTint = KLAverageTintRGB32<212, 715, 73>;
using Threshold = KLThresholdRGB32<30, 59, 11>;

// Builds a pixel from int channels, each narrowed to 8 bits, so a value outside 0..255 would wrap:
// 256 would become 0. Callers keep to 0..255, and alpha is 255 unless it is given.
KLRGBA32i TintPixel(int r, int g, int b, int a = 255)
{
    KLRGBA32i pixel;
    pixel.r = quint8(r);
    pixel.g = quint8(g);
    pixel.b = quint8(b);
    pixel.a = quint8(a);
    return pixel;
}

// The operation changes the pixel through a reference. Taking the pixel by value keeps the
// caller's input as it was, so it can still be used for the reference result, and the const op
// shows that applying it needs no change to its own state.
template <class Op>
KLRGBA32i TintApplied(const Op& op, KLRGBA32i pixel)
{
    op(pixel);
    return pixel;
}

// The tint rule in 64 bits, amount already within 0..100.
KLRGBA32i TintReference(const int weights[3], const KLRGBA32i& black, const KLRGBA32i& white, int amount,
                        const KLRGBA32i& in)
{
    // The strength is put on the same scale as the grey level: amount 100 gives 255000, and the
    // weights sum to 1000, so a white pixel's grey is also 1000 x 255 = 255000. One divisor
    // therefore serves both steps below.
    const qint64 s = qint64(amount) * 2550;
    const qint64 grey = qint64(weights[0]) * in.r + qint64(weights[1]) * in.g + qint64(weights[2]) * in.b;
    auto channel = [&](int value, int b, int w) {
        // The tone is cut to a whole number before it is blended, so there are two truncations and
        // their order matters for an exact match. NTSC (200, 100, 50) with tones 5 and 170 gives
        // red tone 85 (85.56 cut); at amount 37, s is 94350 and red becomes (160650 x 200 + 94350
        // x 85) / 255000 = 157.
        const qint64 tone = (b * (255000 - grey) + w * grey) / 255000;
        return int(((255000 - s) * value + s * tone) / 255000);
    };
    return TintPixel(channel(in.r, black.r, white.r), channel(in.g, black.g, white.g),
                     channel(in.b, black.b, white.b), in.a);
}

// Compares one weighting with the reference. The operation gets amount as stored, while the
// reference gets usedAmount, the value that amount must count as; the two differ in the rows that
// test the clamping.
template <int wR, int wG, int wB>
void TintCompareAll(const KLRGBA32i& black, const KLRGBA32i& white, int amount, int usedAmount)
{
    const int weights[3] = {wR, wG, wB};
    const KLAverageTintRGB32<wR, wG, wB> op(black, white, amount);
    // The uneven steps give 52 x 37 x 86 = 165464 colours, so many remainders of the division are
    // met without walking all 16 million. Alpha changes with the colour, which shows up an
    // operation that alters it.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 3)
            {
                const KLRGBA32i in = TintPixel(r, g, b, (r + g + b) % 256);
                const KLRGBA32i expected = TintReference(weights, black, white, usedAmount, in);
                const KLRGBA32i got = TintApplied(op, in);
                // QFAIL returns from this helper only, so at most one pixel is reported per
                // weighting and the calling test still goes on to its next weighting.
                if (got.argb != expected.argb)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2, %3): %4 instead of %5")
                                         .arg(r).arg(g).arg(b)
                                         .arg(got.argb, 8, 16, QLatin1Char('0'))
                                         .arg(expected.argb, 8, 16, QLatin1Char('0'))));
            }
}
} // namespace

// Qt Test runs each slot once per row of the slot that has the same name with _data added. QFETCH
// finds a column by its name, so the names and types in both slots have to agree.
class TestTintThreshold : public QObject
{
    Q_OBJECT
private slots:
    void tintWorkedExamples_data()
    {
        QTest::addColumn<int>("weighting");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("defaultTones");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        // NTSC, the default tones: L = 124500, red (5 x 130500 + 170 x 124500) / 255000.
        QTest::newRow("NTSC (200, 100, 50) red 85") << 1 << 200 << 100 << 50 << true << 85 << 105 << 128;
        // With tones 0 and 255 the result is the grey level itself, which shows the weighting
        // alone. The same pixel gives 60000 for Average, 54300 for NTSC and 55830 for LUMA;
        // divided by 1000 and cut, these are 60, 54 and 55.
        QTest::newRow("Average (30, 60, 90) grey 60") << 0 << 30 << 60 << 90 << false << 60 << 60 << 60;
        QTest::newRow("NTSC (30, 60, 90) grey 54") << 1 << 30 << 60 << 90 << false << 54 << 54 << 54;
        QTest::newRow("LUMA (30, 60, 90) grey 55") << 2 << 30 << 60 << 90 << false << 55 << 55 << 55;
    }

    void tintWorkedExamples()
    {
        QFETCH(int, weighting);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(bool, defaultTones);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const KLRGBA32i black = defaultTones ? TintPixel(5, 6, 8) : TintPixel(0, 0, 0);
        const KLRGBA32i white = defaultTones ? TintPixel(170, 209, 255) : TintPixel(255, 255, 255);
        const KLRGBA32i in = TintPixel(r, g, b, 77);
        KLRGBA32i out;
        // The weights are template parameters, so each weighting is a type of its own and the
        // number in the row has to be turned into a type by branches.
        if (weighting == 0)
            out = TintApplied(AverageTint(black, white, 100), in);
        else if (weighting == 1)
            out = TintApplied(NtscTint(black, white, 100), in);
        else
            out = TintApplied(LumaTint(black, white, 100), in);
        QCOMPARE(int(out.r), red);
        QCOMPARE(int(out.g), green);
        QCOMPARE(int(out.b), blue);
        QCOMPARE(int(out.a), 77);
    }

    // Black becomes the black tone and white the white tone whatever the
    // weights; amount 0 changes nothing.
    void tintEnds()
    {
        // A black pixel has grey 0 and a white one 255000 under all three weightings, because each
        // set of weights sums to exactly 1000. With a sum of 999, white would fall just short of
        // the white tone.
        const KLRGBA32i black = TintPixel(5, 6, 8);
        const KLRGBA32i white = TintPixel(170, 209, 255);
        QCOMPARE(TintApplied(AverageTint(black, white, 100), TintPixel(0, 0, 0, 9)).argb, TintPixel(5, 6, 8, 9).argb);
        QCOMPARE(TintApplied(LumaTint(black, white, 100), TintPixel(255, 255, 255, 0)).argb,
                 TintPixel(170, 209, 255, 0).argb);
        QCOMPARE(TintApplied(NtscTint(black, white, 100), TintPixel(255, 255, 255)).argb, white.argb);
        for (int v = 0; v < 256; v += 17)
            QCOMPARE(TintApplied(NtscTint(black, white, 0), TintPixel(v, 255 - v, v / 2, v)).argb,
                     TintPixel(v, 255 - v, v / 2, v).argb);
    }

    // Amounts beyond the controls are taken within 0..100, so the strength
    // never leaves 0..255000 (INT_MAX x 2550 would overflow).
    void tintAgainstReference_data()
    {
        QTest::addColumn<quint32>("black");
        QTest::addColumn<quint32>("white");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("used");
        const quint32 black = TintPixel(5, 6, 8).argb;
        const quint32 white = TintPixel(170, 209, 255).argb;
        QTest::newRow("0") << black << white << 0 << 0;
        QTest::newRow("37") << black << white << 37 << 37;
        QTest::newRow("75") << black << white << 75 << 75;
        QTest::newRow("100") << black << white << 100 << 100;
        QTest::newRow("150 as 100") << black << white << 150 << 100;
        QTest::newRow("-5 as 0") << black << white << -5 << 0;
        QTest::newRow("INT_MAX as 100") << black << white << INT_MAX << 100;
        QTest::newRow("INT_MIN as 0") << black << white << INT_MIN << 0;
        // The ends of the tone ramp: full range, turned round, and flat.
        const quint32 zero = TintPixel(0, 0, 0).argb;
        const quint32 full = TintPixel(255, 255, 255).argb;
        QTest::newRow("black to white 100") << zero << full << 100 << 100;
        // With the tones turned round, brighter input gives darker output, so the difference
        // between the white and black tone is negative. A flat ramp gives the same tone for every
        // grey, here 255.
        QTest::newRow("white to black 100") << full << zero << 100 << 100;
        QTest::newRow("white to black 51") << full << zero << 51 << 51;
        QTest::newRow("flat white 100") << full << full << 100 << 100;
        QTest::newRow("mixed ends 63") << TintPixel(255, 0, 128).argb << TintPixel(0, 255, 1).argb << 63 << 63;
    }

    void tintAgainstReference()
    {
        QFETCH(quint32, black);
        QFETCH(quint32, white);
        QFETCH(int, amount);
        QFETCH(int, used);
        TintCompareAll<333, 334, 333>(KLRGBA32i(black), KLRGBA32i(white), amount, used);
        TintCompareAll<300, 590, 110>(KLRGBA32i(black), KLRGBA32i(white), amount, used);
        TintCompareAll<212, 715, 73>(KLRGBA32i(black), KLRGBA32i(white), amount, used);
    }

    void threshold_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("expected");
        // The level is compared with the weighted grey, and a grey equal to the level turns white.
        // (100, 200, 50) weighs 30 x 100 + 59 x 200 + 11 x 50 = 15350, or 153.5, which reaches 153
        // but not 154.
        QTest::newRow("grey 128 at 128 white") << 128 << 128 << 128 << 128 << 255;
        QTest::newRow("red at 128 black (grey 76)") << 128 << 255 << 0 << 0 << 0;
        QTest::newRow("(100, 200, 50) at 153 white") << 153 << 100 << 200 << 50 << 255;
        QTest::newRow("(100, 200, 50) at 154 black") << 154 << 100 << 200 << 50 << 0;
        // The grey here is 25489 / 100 = 254.89, so rounding it to the nearest whole number would
        // wrongly reach level 255.
        QTest::newRow("(255, 255, 254) at 255 black") << 255 << 255 << 255 << 254 << 0;
        QTest::newRow("white at 255 white") << 255 << 255 << 255 << 255 << 255;
        QTest::newRow("level 1 black stays black") << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("level 1 grey 1 white") << 1 << 1 << 1 << 1 << 255;
        // At level 0 or below every pixel reaches the level, and above 255 none does, not even
        // white. The INT_MIN and INT_MAX rows hold the comparison to that at the ends of int,
        // where scaling the level by 100 would overflow.
        QTest::newRow("level 0 black white") << 0 << 0 << 0 << 0 << 255;
        QTest::newRow("level 256 white black") << 256 << 255 << 255 << 255 << 0;
        QTest::newRow("INT_MIN white") << INT_MIN << 0 << 0 << 0 << 255;
        QTest::newRow("INT_MAX black") << INT_MAX << 255 << 255 << 255 << 0;
    }

    void threshold()
    {
        QFETCH(int, level);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, expected);
        // Alpha 128 differs from both possible results, 0 and 255, so an operation that wrote its
        // result into alpha as well would be noticed.
        const KLRGBA32i out = TintApplied(Threshold(level), TintPixel(r, g, b, 128));
        QCOMPARE(out.argb, TintPixel(expected, expected, expected, 128).argb);
    }

    // The wrapper applies the operation to the indexed pixel of its buffer only.
    void iterativeWrapper()
    {
        // Checked at compile time: both names must stand for one and the same type, so a separate
        // tint wrapper with equal behaviour would not pass.
        static_assert(std::is_same<KLIterativeTintTransformation<Threshold>,
                                   KLIterativeAdjustmentTransformation<Threshold>>::value,
                      "the tint wrapper is the adjustment wrapper");
        // The three pixels have the same colour and differ only in alpha, so a write to a
        // neighbour, or a pixel copied from the wrong place, can be told apart. The buffer has to
        // be set before the call by index.
        KLRGBA32i buffer[3] = {TintPixel(30, 60, 90, 1), TintPixel(30, 60, 90, 2), TintPixel(30, 60, 90, 3)};
        KLIterativeTintTransformation<NtscTint> op(NtscTint(TintPixel(0, 0, 0), TintPixel(255, 255, 255), 100));
        op.SetProcessingBuffer(buffer);
        op(1);
        QCOMPARE(buffer[0].argb, TintPixel(30, 60, 90, 1).argb);
        QCOMPARE(buffer[1].argb, TintPixel(54, 54, 54, 2).argb);
        QCOMPARE(buffer[2].argb, TintPixel(30, 60, 90, 3).argb);
    }
};

VARNEX_TEST_MAIN(TestTintThreshold)
#include "tst_tintthreshold.moc"
