/*
 * Checks the one-dimensional filter kernels (two Gaussians, a three-tap box and sharpen, and an
 * edge shift) against hand-worked values, closed-form weights and naive references. A test builds
 * a source line, gives the kernel its source, destination and source offset, and then calls it
 * with destination indices; output i is centred on source element i + offset. Most tests do this
 * through Run(), while others set the lines themselves to reach block runs, unset lines, copies
 * and thread pool use. The lines belong to the test and the kernels point to them, so the lines
 * have to outlive the calls.
 */
#include "KLKernels1D.h"
#include "PixelLoopCopyRows.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <numeric>

namespace
{
using Line = std::vector<KLRGBA32i>;

// All four bytes are random, alpha included, and a fixed seed makes a failure repeatable.
Line RandomLine(int length, quint32 seed)
{
    QRandomGenerator random(seed);
    Line line(static_cast<size_t>(length));
    for (KLRGBA32i& p : line)
        p = KLRGBA32i(random.generate());
    return line;
}

Line Grey(const QVector<int>& values)
{
    Line line;
    // The multiplication copies the value into all four bytes, so 200 becomes 0xC8C8C8C8. Values
    // must lie in 0 to 255, as a larger one would carry into the next byte.
    for (int v : values)
        line.push_back(KLRGBA32i(quint32(v) * 0x01010101u));
    return line;
}

Line Alphas(const QVector<int>& values, quint32 colour = 0x00204060)
{
    Line line;
    // The alpha goes into the top byte and the colour is or-ed in below it, so colour must have
    // its top byte clear. The default colour is not zero, which makes a kernel that loses the
    // colour fail the comparison.
    for (int v : values)
        line.push_back(KLRGBA32i(quint32(v) << 24 | colour));
    return line;
}

// Channel 0 is the lowest byte and channel 3 the highest, which is alpha. For 0x5A6B7C8D, channel
// 1 is 0x7C.
quint8 Byte(const KLRGBA32i& p, int channel)
{
    return quint8(p.argb >> (8 * channel));
}

// Runs the kernel over a whole destination of `count` elements, the way the
// filter engine drives one line, over a destination that starts as `fill`.
template <class Kernel>
Line Run(Kernel& kernel, const Line& source, int offset, int count, KLRGBA32i fill = KLRGBA32i(0x5A6B7C8D))
{
    // The default fill has four different non-zero bytes, so a test can tell a byte the kernel
    // left alone from one it wrote. The alpha-only Gaussian, for instance, must leave 0x6B7C8D in
    // the colour.
    Line destination(size_t(count), fill);
    kernel.SetSource(&source);
    // The kernel now points to a line local to this call. Before the same kernel is called again
    // directly, it needs another destination, as concurrentMapEqualsSequential sets.
    kernel.SetDestination(&destination);
    kernel.SetSourceOffset(offset);
    for (int i = 0; i < count; ++i)
        kernel(i);
    return destination;
}

// The sampled Gaussian exp(-k^2 / (2 sigma^2)) for k = -R .. R, normalised to
// sum 1, in long double.
std::vector<long double> ClosedFormGaussian(double sigma, int radius)
{
    std::vector<long double> weights;
    for (int k = -radius; k <= radius; ++k)
        weights.push_back(std::exp(-(long double)(k * k) / (2.0L * sigma * sigma)));
    // Dividing by the sum of the samples makes up for the tails cut off at the radius. For sigma 1
    // and radius 3 the raw samples add up to about 2.50595, so the centre weight is 1 / 2.50595 =
    // 0.39905.
    const long double total = std::accumulate(weights.begin(), weights.end(), 0.0L);
    for (long double& w : weights)
        w /= total;
    return weights;
}
} // namespace

class TestBlurKernels : public QObject
{
    Q_OBJECT
private slots:
    void gaussianRadius_data()
    {
        // The rows fit a reach of three sigma, truncated, with a minimum of 1: 1.7 gives 5.1 and
        // so 5, while 0.2 gives 0.6 and is raised to 1.
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("radius");
        QTest::newRow("1.0") << 1.0 << 3;
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("0.2 still 1") << 0.2 << 1;
        QTest::newRow("0.34") << 0.34 << 1;
        QTest::newRow("1.7") << 1.7 << 5;
        QTest::newRow("4.0") << 4.0 << 12;
    }
    // Both Gaussians must report the same reach on both sides, since later tests take the radius
    // from one and use it for the other.
    void gaussianRadius()
    {
        QFETCH(double, sigma);
        QFETCH(int, radius);
        const KLGaussian1D gaussian(sigma);
        const KLGaussianAlpha1D alpha(sigma);
        QCOMPARE(gaussian.Left(), radius);
        QCOMPARE(gaussian.Right(), radius);
        QCOMPARE(alpha.Left(), radius);
        QCOMPARE(alpha.Right(), radius);
    }

    // An impulse of 255 at one tap gives 255 × that tap's weight, rounded.
    void gaussianImpulseShowsTheWeights_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<QVector<double>>("weights");
        // For sigma 1 the rounded outputs are 1, 14, 62, 102, 62, 14, 1; the centre, for example,
        // is 255 * 0.39905 = 101.76.
        QTest::newRow("1.0") << 1.0
                             << QVector<double>{0.004433, 0.054006, 0.242036, 0.39905, 0.242036, 0.054006, 0.004433};
        QTest::newRow("0.5") << 0.5 << QVector<double>{0.106507, 0.786986, 0.106507};
    }
    void gaussianImpulseShowsTheWeights()
    {
        QFETCH(double, sigma);
        QFETCH(QVector<double>, weights);
        const int radius = weights.size() / 2;
        // A zero margin wide enough that the impulse never meets a clamped end.
        Line source(static_cast<size_t>(4 * radius + 1));
        // For radius 3 the line has 13 elements with the impulse at 6. Output 0 is centred on
        // element 3 and sees the impulse at its last tap, output 6 is centred on 9 and sees it at
        // its first. The outputs thus run through the weights backwards, which makes no difference
        // for a symmetric kernel.
        source[size_t(2 * radius)] = KLRGBA32i(0xFFFFFFFF);
        KLGaussian1D gaussian(sigma);
        const Line out = Run(gaussian, source, radius, 2 * radius + 1);
        for (int k = 0; k < weights.size(); ++k)
        {
            const quint32 expected = quint32(std::lround(255.0 * weights[k])) * 0x01010101u;
            QCOMPARE(out[size_t(k)].argb, expected);
        }
    }

    // Random lines through the kernel against the closed-form weights, every
    // index including both clamped ends. A reference sum within a hair of a
    // rounding boundary may round either way.
    void gaussianMatchesClosedForm_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("offset");
        for (double sigma : {0.2, 0.5, 0.8, 1.0, 1.7, 3.3})
            for (int offset : {0, 4})
                QTest::addRow("sigma %.1f offset %d", sigma, offset) << sigma << offset;
    }
    void gaussianMatchesClosedForm()
    {
        QFETCH(double, sigma);
        QFETCH(int, offset);
        const int length = 40;
        const Line source = RandomLine(length, quint32(sigma * 100) + quint32(offset));
        KLGaussian1D gaussian(sigma);
        KLGaussianAlpha1D alpha(sigma);
        // The radius is taken from the kernel, so this test checks the weights for that reach; the
        // reach itself is fixed by gaussianRadius.
        const int radius = gaussian.Left();
        const std::vector<long double> weights = ClosedFormGaussian(sigma, radius);
        // This count puts the last output on the last source element, so the right end is clamped
        // for both offsets.
        const int count = length - offset;
        const Line out = Run(gaussian, source, offset, count);
        const Line alphaOut = Run(alpha, source, offset, count);
        for (int i = 0; i < count; ++i)
        {
            for (int channel = 0; channel < 4; ++channel)
            {
                long double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                {
                    // Taps beyond the line read its end pixel: at i = 0 with offset 0, the taps k
                    // = -2 and k = -1 both read element 0.
                    const int j = qBound(0, i + offset + k, length - 1);
                    sum += Byte(source[size_t(j)], channel) * weights[size_t(k + radius)];
                }
                // Adding a half and truncating rounds halves up, and the cap keeps the result
                // within a byte.
                const long double shifted = sum + 0.5L;
                const int expected = int(std::min<long double>(255, std::trunc(shifted)));
                const int actual = Byte(out[size_t(i)], channel);
                // A shifted value next to a whole number means the sum lies next to a half. A sum
                // of 12.5 shifts to 13.0, where a tiny difference in the weights decides between
                // 12 and 13, so either is accepted there.
                if (std::fabs(shifted - std::round(shifted)) > 1e-9L)
                    QCOMPARE(actual, expected);
                else
                    QVERIFY(std::abs(actual - expected) <= 1);
            }
            // The alpha-only kernel must agree with the full one in alpha and leave the colour of
            // the destination, here the default fill, untouched.
            QCOMPARE(alphaOut[size_t(i)].a, out[size_t(i)].a);
            QCOMPARE(alphaOut[size_t(i)].argb & 0x00FFFFFFu, 0x006B7C8Du);
        }
    }

    // Runs of outputs computed side by side give the bytes of the kernel
    // called pixel by pixel: every sigma, clamped ends, runs that start and
    // end anywhere in a block of outputs, random pixels with transparency, in
    // every copy of the run's loop the processor runs.
    void gaussianRunMatchesPixelByPixel_data()
    {
        // The values of a row go into the columns in the order the columns were added. The copy
        // column is added first and is filled by NewRow, so the values streamed below begin with
        // sigma.
        PixelLoopCopyRows::AddColumn();
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        {
            const auto row = [copy](const char* name) -> QTestData& {
                return PixelLoopCopyRows::NewRow(copy, QLatin1String(name));
            };
            // The values are sigma, line length, source offset, first output and the end of the
            // run, which is exclusive.
            row("sigma 0") << 0.0 << 37 << 0 << 0 << 37;
            row("sigma 1") << 1.0 << 301 << 3 << 0 << 298;
            row("sigma 0.5, one pixel") << 0.5 << 1 << 0 << 0 << 1;
            row("sigma 1.7, inner run") << 1.7 << 131 << 6 << 5 << 118;
            row("sigma 2.5, one output") << 2.5 << 29 << 7 << 13 << 14;
            // With a reach of 120, output 0 reads from element 0 and output 268 reads up to 268 +
            // 120 + 120 = 508, the last element. This long run therefore has no clamped tap,
            // unlike the next row, whose window is wider than its whole line.
            row("sigma 40") << 40.0 << 509 << 120 << 0 << 269;
            row("sigma 40, short line") << 40.0 << 53 << 0 << 0 << 53;
            row("sigma 40.3, run off the middle") << 40.3 << 400 << 17 << 11 << 250;
            row("sigma 900, all clamped") << 900.0 << 77 << 0 << 0 << 77;
            row("sigma 10000") << 10000.0 << 19 << 0 << 2 << 19;
        }
    }
    void gaussianRunMatchesPixelByPixel()
    {
        // This is a named object, so it lives until the end of the test and spans all kernel calls
        // below. An unnamed temporary would be destroyed at the end of its own statement.
        const PixelLoopCopyRows::Running running;
        QFETCH(double, sigma);
        QFETCH(int, length);
        QFETCH(int, offset);
        QFETCH(int, first);
        QFETCH(int, end);
        const Line source = RandomLine(length, quint32(length) * 7 + quint32(first));
        const int count = length - offset;
        // Two kernels of equal sigma do the work: one is called for each pixel and gives the
        // reference, the other does the same outputs as one run.
        KLGaussian1D single(sigma);
        const Line expected = Run(single, source, offset, count);
        KLGaussian1D together(sigma);
        const KLRGBA32i untouched(0x5A6B7C8D);
        Line destination(size_t(count), untouched);
        together.SetSource(&source);
        together.SetDestination(&destination);
        together.SetSourceOffset(offset);
        together.Run(first, end);
        // Outputs before first and from end onwards must still hold the fill, so a run that works
        // in blocks may not spill over its limits.
        for (int i = 0; i < count; ++i)
            QCOMPARE(destination[size_t(i)].argb, (i >= first && i < end ? expected[size_t(i)] : untouched).argb);
    }

    void gaussianFlatLineStaysFlat()
    {
        const Line source = Grey({200, 200, 200, 200, 200, 200, 200, 200, 200});
        // The weights add up to 1, so a flat 200 must come back as 200, also at the clamped ends.
        // Weights adding up to slightly less, combined with plain truncation, would give 199.
        KLGaussian1D gaussian(1.3);
        for (const KLRGBA32i& p : Run(gaussian, source, 0, 9))
            QCOMPARE(p.argb, 0xC8C8C8C8u);
    }

    // A sigma that is not positive, NaN, or so small that the weights stop
    // being finite numbers gives the identity instead of NaN weights.
    void gaussianIdentityForDegenerateSigma_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("0") << 0.0;
        QTest::newRow("-0") << -0.0;
        QTest::newRow("-1.5") << -1.5;
        // NaN makes every ordered comparison false, so a test such as sigma <= 0 does not catch
        // it.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
        // The square of 1e-170 underflows to zero in a double. Although sigma is positive, the
        // exponent at the centre then becomes 0 / 0, which is NaN.
        QTest::newRow("1e-170") << 1e-170;
    }
    void gaussianIdentityForDegenerateSigma()
    {
        QFETCH(double, sigma);
        const Line source = RandomLine(12, 5);
        KLGaussian1D gaussian(sigma);
        KLGaussianAlpha1D alpha(sigma);
        // The identity still reports a reach of 1 on each side, the same minimum as for a small
        // valid sigma.
        QCOMPARE(gaussian.Left(), 1);
        QCOMPARE(gaussian.Right(), 1);
        const Line out = Run(gaussian, source, 0, 12);
        const Line alphaOut = Run(alpha, source, 0, 12);
        for (size_t i = 0; i < source.size(); ++i)
        {
            QCOMPARE(out[i].argb, source[i].argb);
            QCOMPARE(alphaOut[i].argb, (source[i].argb & 0xFF000000u) | 0x006B7C8Du);
        }
    }

    void threeTapKernels_data()
    {
        QTest::addColumn<bool>("sharpen");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        // The box rows fit side weights of strength / 765 with the rest on the centre, rounded to
        // nearest. At 255 all three weights are a third, so 1, 1, 2 gives 1.33 and so 1, while 1,
        // 2, 2 gives 1.67 and so 2. At strength 1 the impulse keeps 255 * 763 / 765 = 254.3.
        QTest::newRow("box s255 impulse") << false << 255 << QVector<int>{0, 255, 0} << 1 << 85;
        QTest::newRow("box s255 1,1,2") << false << 255 << QVector<int>{1, 1, 2} << 1 << 1;
        QTest::newRow("box s255 1,2,2") << false << 255 << QVector<int>{1, 2, 2} << 1 << 2;
        QTest::newRow("box s100") << false << 100 << QVector<int>{10, 20, 30} << 1 << 20;
        QTest::newRow("box s1 impulse") << false << 1 << QVector<int>{0, 255, 0} << 1 << 254;
        QTest::newRow("box s382") << false << 382 << QVector<int>{255, 0, 255} << 1 << 255;
        QTest::newRow("box first repeats") << false << 255 << QVector<int>{90, 0, 0} << 0 << 60;
        QTest::newRow("box last repeats") << false << 255 << QVector<int>{0, 0, 90} << 2 << 60;
        // Offset 7 lies beyond the three elements, so the centre itself is clamped to the last
        // one, 5. The sharpen row with offset -2 does the same at the front.
        QTest::newRow("box s0 clamped centre") << false << 0 << QVector<int>{3, 4, 5} << 7 << 5;
        QTest::newRow("sharpen flat") << true << 255 << QVector<int>{100, 100, 100} << 1 << 100;
        QTest::newRow("sharpen s100") << true << 100 << QVector<int>{50, 60, 70} << 1 << 60;
        // Sharpening moves the centre away from its neighbours: 60 between two 40s rises to 62,
        // while flat and evenly rising values stay as they are. The rows after this one push the
        // result past 255 and below 0, where it must stop instead of wrapping.
        QTest::newRow("sharpen s100 peak") << true << 100 << QVector<int>{40, 60, 40} << 1 << 62;
        QTest::newRow("sharpen clamps high") << true << 255 << QVector<int>{0, 200, 0} << 1 << 255;
        QTest::newRow("sharpen clamps low") << true << 255 << QVector<int>{255, 10, 255} << 1 << 0;
        QTest::newRow("sharpen first repeats") << true << 255 << QVector<int>{90, 0, 0} << 0 << 103;
        QTest::newRow("sharpen s0 clamped centre") << true << 0 << QVector<int>{3, 4, 5} << -2 << 3;
    }
    void threeTapKernels()
    {
        QFETCH(bool, sharpen);
        QFETCH(int, strength);
        QFETCH(QVector<int>, values);
        QFETCH(int, offset);
        QFETCH(int, expected);
        const Line source = Grey(values);
        KLSimpleBoxKernel1D box(strength);
        KLSimpleSharpenKernel1D sharp(strength);
        QCOMPARE(box.Left(), 1);
        QCOMPARE(box.Right(), 1);
        QCOMPARE(sharp.Left(), 1);
        QCOMPARE(sharp.Right(), 1);
        // One output is computed, so the offset alone decides which element is the centre.
        const Line out = sharpen ? Run(sharp, source, offset, 1) : Run(box, source, offset, 1);
        QCOMPARE(out[0].argb, quint32(expected) * 0x01010101u);
    }

    // The channels are worked out independently of each other.
    void threeTapChannelsAreSeparate()
    {
        const Line source{KLRGBA32i(0x00FF00FF), KLRGBA32i(0xFF00FF00), KLRGBA32i(0x00FF00FF)};
        KLSimpleBoxKernel1D box(255);
        // Neighbouring bytes run in opposite directions here: 0, 255, 0 gives 85 = 0x55 and 255,
        // 0, 255 gives 170 = 0xAA. A carry or borrow from one byte into the next would change the
        // pattern.
        QCOMPARE(Run(box, source, 1, 1)[0].argb, 0x55AA55AAu);
        KLSimpleSharpenKernel1D sharp(0);
        QCOMPARE(Run(sharp, source, 1, 1)[0].argb, 0xFF00FF00u);
    }

    void shiftEdgeWrittenCases_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<QVector<int>>("sourceAlphas");
        QTest::addColumn<QVector<int>>("expectedAlphas");
        // A positive shift takes the largest alpha within the reach and a negative one the
        // smallest. Positions beyond the line count as 0 when shrinking, which is why the end
        // pixels of the shrink rows become 0 even next to opaque ones.
        QTest::newRow("grow 2") << 2 << QVector<int>{0, 0, 255, 0, 0} << QVector<int>{255, 255, 255, 255, 255};
        QTest::newRow("shrink 1 ends erode") << -1 << QVector<int>{255, 255, 255} << QVector<int>{0, 255, 0};
        QTest::newRow("grow 1") << 1 << QVector<int>{0, 10, 0, 0, 30, 0} << QVector<int>{10, 10, 10, 30, 30, 30};
        QTest::newRow("shrink 1") << -1 << QVector<int>{90, 80, 200, 200, 70, 90}
                                  << QVector<int>{0, 80, 80, 70, 70, 0};
        QTest::newRow("none") << 0 << QVector<int>{1, 2, 3} << QVector<int>{1, 2, 3};
    }
    void shiftEdgeWrittenCases()
    {
        QFETCH(int, shift);
        QFETCH(QVector<int>, sourceAlphas);
        QFETCH(QVector<int>, expectedAlphas);
        const Line source = Alphas(sourceAlphas);
        const Line expected = Alphas(expectedAlphas);
        KLShiftEdge1D kernel(shift);
        const Line out = Run(kernel, source, 0, int(source.size()));
        for (size_t i = 0; i < source.size(); ++i)
            QCOMPARE(out[i].argb, expected[i].argb);
    }

    // Random alphas and colours against a naive dilation or erosion; the
    // colour always comes from the (clamped) centre.
    void shiftEdgeMatchesNaive_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("offset");
        // With 24 outputs over 20 elements, the centres run from -3 to 20, from 0 to 23 and from 5
        // to 28, so centres beyond either end are covered.
        for (int shift = -4; shift <= 4; ++shift)
            for (int offset : {-3, 0, 5})
                QTest::addRow("shift %d offset %d", shift, offset) << shift << offset;
    }
    void shiftEdgeMatchesNaive()
    {
        QFETCH(int, shift);
        QFETCH(int, offset);
        const int length = 20;
        // The additions make both parts non-negative before the conversion to unsigned: shift -4
        // with offset -3 gives 6 * 31 + 0 = 186.
        const Line source = RandomLine(length, quint32(shift + 10) * 31u + quint32(offset + 3));
        KLShiftEdge1D kernel(shift);
        QCOMPARE(kernel.Left(), std::abs(shift));
        QCOMPARE(kernel.Right(), std::abs(shift));
        const int count = 24;
        const Line out = Run(kernel, source, offset, count);
        for (int i = 0; i < count; ++i)
        {
            const int c = i + offset;
            const KLRGBA32i centre = source[size_t(qBound(0, c, length - 1))];
            // Starting from the clamped centre settles the cases the loop leaves alone. Shift 0
            // copies the centre, and a growing window wholly beyond the line, such as centre 28
            // with shift 4, keeps the alpha of element 19.
            int alpha = centre.a;
            for (int j = c - std::abs(shift); j <= c + std::abs(shift); ++j)
            {
                const bool inside = j >= 0 && j < length;
                // The ends are treated differently by direction: growing skips positions beyond
                // the line, while shrinking counts them as alpha 0. With shift -1, a centre on
                // element 19 reaches position 20 and so becomes transparent.
                if (shift > 0 && inside)
                    alpha = std::max<int>(alpha, source[size_t(j)].a);
                else if (shift < 0)
                    alpha = std::min<int>(alpha, inside ? source[size_t(j)].a : 0);
            }
            QCOMPARE(out[size_t(i)].argb, (centre.argb & 0x00FFFFFFu) | quint32(alpha) << 24);
        }
    }

    void shiftEdgeReachOfNegativeShift()
    {
        // The reach is a distance, so it is positive for a negative shift as well.
        QCOMPARE(KLShiftEdge1D(-3).Left(), 3);
        QCOMPARE(KLShiftEdge1D(-3).Right(), 3);
        // The most negative int has no absolute value; it erodes by INT_MAX.
        QCOMPARE(KLShiftEdge1D(std::numeric_limits<int>::min()).Left(), std::numeric_limits<int>::max());
    }

    // Without a source, with an empty one, or without a destination nothing is
    // written and nothing is read.
    void unsetLinesWriteNothing()
    {
        const KLRGBA32i fill(0x5A6B7C8D);
        const Line empty;
        const Line some = Grey({1, 2, 3});
        Line destination(3, fill);

        KLGaussian1D gaussian(1.0);
        KLGaussianAlpha1D alpha(1.0);
        KLShiftEdge1D shift(2);
        KLSimpleBoxKernel1D box(100);
        KLSimpleSharpenKernel1D sharp(100);
        // Each kernel is used again with new pointers, so a null one must replace the pointer set
        // before. Index 1 lies within the three-element destination, where an unwanted write would
        // show up in the comparison below.
        const auto tryAll = [&](const Line* source, Line* target) {
            const auto one = [&](auto& kernel) {
                kernel.SetSource(source);
                kernel.SetDestination(target);
                kernel(1);
            };
            one(gaussian);
            one(alpha);
            one(shift);
            one(box);
            one(sharp);
        };
        tryAll(nullptr, &destination);
        tryAll(&empty, &destination);
        // There is no destination to compare in this round; it passes when the calls return
        // without touching memory.
        tryAll(&some, nullptr);
        for (const KLRGBA32i& p : destination)
            QCOMPARE(p.argb, fill.argb);

        // A kernel built anew has no lines either.
        KLSimpleBoxKernel1D fresh(3);
        fresh(0);
    }

    // A copy points to the same lines and owns its own weights: it still works
    // after the original is gone.
    void copiesShareLinesAndOwnWeights()
    {
        const Line source = RandomLine(16, 9);
        Line expected(16), copied(16);
        std::unique_ptr<KLGaussian1D> original(new KLGaussian1D(1.2));
        original->SetSource(&source);
        original->SetDestination(&expected);
        for (int i = 0; i < 16; ++i)
            (*original)(i);

        // The copy is made while the original still has its source set, so only the destination
        // has to be replaced below. The offset was not set on either of them, so both work with
        // the one they were built with.
        KLGaussian1D copy(*original);
        KLGaussianAlpha1D assigned(0.3);
        // The assignment must replace the weights and the reach of sigma 0.3 by those of a
        // temporary that is gone after this line. The reach of 3 checked at the end belongs to
        // sigma 1.2; for 0.3 it would be 1.
        assigned = KLGaussianAlpha1D(1.2);
        // The original is destroyed before the copy is called, so weights shared without ownership
        // would be read after they were freed.
        original.reset();
        copy.SetDestination(&copied);
        for (int i = 0; i < 16; ++i)
            copy(i);
        for (size_t i = 0; i < 16; ++i)
            QCOMPARE(copied[i].argb, expected[i].argb);
        QCOMPARE(assigned.Left(), 3);
    }

    // The filter engine maps one kernel object over the destination indices on
    // the thread pool; the result is that of a sequential run.
    void concurrentMapEqualsSequential()
    {
        const int length = 4096;
        // Sigma 2 has a reach of 6, hence six extra elements on each side. Output 0 reads elements
        // 0 to 12 and output 4095 reads up to 4107, the last one, so no tap is clamped.
        const Line source = RandomLine(length + 2 * 6, 11);
        KLGaussian1D gaussian(2.0);
        const Line sequential = Run(gaussian, source, 6, length);

        Line parallel(static_cast<size_t>(length));
        // Run() has already set the source and the offset of 6; just the destination changes, so
        // both results come from the same input.
        gaussian.SetDestination(&parallel);
        std::vector<int> indices(static_cast<size_t>(length));
        std::iota(indices.begin(), indices.end(), 0);
        // blockingMap returns when all indices are done, so the comparison can follow directly.
        // Each index occurs once, so no two calls write the same pixel; this relies on the call
        // operator changing nothing but its own output.
        QtConcurrent::blockingMap(indices, gaussian);
        for (size_t i = 0; i < size_t(length); ++i)
            QCOMPARE(parallel[i].argb, sequential[i].argb);
    }
};

VARNEX_TEST_MAIN(TestBlurKernels)
#include "tst_blurkernels.moc"
