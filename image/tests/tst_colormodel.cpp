/*
 * Holds the colour transformations to yardsticks that do not depend on their own code: rules
 * computed through QColor, colours written out by hand, and equivalent settings. Op and Row wrap a
 * transformation into a function object, so that differently typed ones share a test table: a
 * _data slot fills the rows and the slot of the same name fetches and runs them. The helpers that
 * walk a range of colours stop at the first mismatch and return it as text, and an empty string
 * means agreement. Exact comparison is the norm; ModelRounding is allowed only where an expected
 * colour ignores the rounding of the colour model.
 */
#include "KLColorModelTransformations.h"
#include "KLHslConversion.h"
#include "KLParallelFor.h"
#include "PixelLoopCopyRows.h"
#include "ToneProbes.h"

#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <atomic>
#include <climits>
#include <cmath>

using ToneProbes::PixelOperation;

// QFETCH and addColumn need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(KLRGBA32i)

namespace
{
// The casts keep the low eight bits, so an out of range argument wraps instead of being clamped:
// 256 would become 0. Callers pass values already within 0..255 or mask them first.
KLRGBA32i Rgba(int r, int g, int b, int a = 255)
{
    KLRGBA32i pixel;
    pixel.r = quint8(r);
    pixel.g = quint8(g);
    pixel.b = quint8(b);
    pixel.a = quint8(a);
    return pixel;
}

// Takes the pixel by value, so the caller's pixel stays as it was and can still serve as the
// expected side of a comparison.
template <class T>
KLRGBA32i Applied(const T& transformation, KLRGBA32i pixel)
{
    transformation(pixel);
    return pixel;
}

// Captures a copy of the transformation: the temporaries built in the _data slots are gone by the
// time the test slot runs. The lambda is not mutable, so the transformation's call operator has to
// be const.
template <class T>
PixelOperation Op(const T& transformation)
{
    return [transformation](KLRGBA32i& pixel) { transformation(pixel); };
}

// Probe pixels plus the corners of the colour cube and a few greys.
QVector<KLRGBA32i> Samples()
{
    QVector<KLRGBA32i> pixels = ToneProbes::Pixels();
    // The added pixels are not opaque (alpha 200 here, 90 for the greys), so an operation that
    // resets alpha to 255 shows up.
    for (int r : {0, 255})
        for (int g : {0, 255})
            for (int b : {0, 255})
                pixels << Rgba(r, g, b, 200);
    for (int v : {1, 64, 128, 254})
        pixels << Rgba(v, v, v, 90);
    return pixels;
}

// The colour model keeps the hue in whole degrees and saturation and lightness
// in bytes: a round trip through it moves a channel by up to five units (the
// most over the whole colour cube).
const int ModelRounding = 5;

// Leaves alpha out. Tests that allow a rounding difference in colour compare alpha separately and
// exactly.
int MaxChannelDifference(const KLRGBA32i& a, const KLRGBA32i& b)
{
    return qMax(qAbs(a.r - b.r), qMax(qAbs(a.g - b.g), qAbs(a.b - b.b)));
}

// Halves are rounded up, as in the temperature reference. The grey of the colorize and desaturate
// checks is cut instead: for the extremes 0 and 255 this gives 128, the other 127.
int LightnessOf(const KLRGBA32i& pixel)
{
    return (qMax(pixel.r, qMax(pixel.g, pixel.b)) + qMin(pixel.r, qMin(pixel.g, pixel.b)) + 1) / 2;
}

// The per-pixel rules as they ran through QColor for every pixel, the
// reference that the integer colour model and the tables must match byte for
// byte.
PixelOperation HueSaturationThroughQColor(int hue, int saturation, int lightness, bool colorize)
{
    // The settings as the transformation takes them (see its constructor).
    const bool usable = colorize ? hue >= -1 : (hue >= 0 && hue <= 360);
    // The remainder takes the sign of the dividend, so a negative hue gives a remainder of
    // -359..0, which the next line lifts by a full turn.
    const int turn = hue % 360;
    // Hues in range pass unchanged; others end up in 1..360: -30 gives 330, 1000 gives 280 and 720
    // gives 360, not 0. In colorize mode any hue from -1 up passes, where -1 stands for no hue and
    // larger ones are left for setHsl to reduce.
    const int h0 = usable ? hue : (turn <= 0 ? turn + 360 : turn);
    // Bounding comes before the multiplication, which would overflow for INT_MAX. The percentage
    // becomes a shift in byte units, cut toward zero: 30 gives 76, -10 gives -25 and 100 gives
    // 255.
    const int s0 = qBound(-100, saturation, 100) * 255 / 100;
    const int l0 = qBound(-100, lightness, 100) * 255 / 100;
    // Without this the round trip through HSL would move channels even when no setting asks for a
    // change. A full turn of 360 counts as none; colorize always replaces the hue, so it never
    // qualifies.
    const bool keeps = !colorize && h0 % 360 == 0 && s0 == 0 && l0 == 0;
    return [=](KLRGBA32i& pixel) {
        if (keeps)
            return;
        QColor colour(pixel.r, pixel.g, pixel.b, pixel.a);
        int h = 0, s = 0, l = 0;
        // getHsl reports hue -1 for a grey pixel, and that -1 enters the sum below like any other
        // hue.
        colour.getHsl(&h, &s, &l);
        // The sum lies between -1 (h0 0, grey pixel) and 719 (360 + 359), and setHsl reduces it
        // modulo 360. A grey pixel under h0 120 gets hue 119, which becomes visible once
        // saturation is added; under h0 0 it keeps -1 and stays grey.
        colour.setHsl(colorize ? h0 : h0 + h, qBound(0, s + s0, 255), qBound(0, l + l0, 255), pixel.a);
        pixel = KLRGBA32i(colour.rgba());
    };
}

// Reduces the colour to its hue and saturation, puts these on the pixel's grey in colorize mode,
// then blends the result with the original pixel by the amount.
PixelOperation ColorizeThroughQColor(const KLRGBA32i& colour, int amount)
{
    int h = 0, s = 0, l = 0;
    QColor(colour.r, colour.g, colour.b).getHsl(&h, &s, &l);
    // Saturation goes from a byte to a percentage and back to a byte inside the call, and both
    // steps cut: 190 becomes 74 percent and returns as 188. The reference has to repeat this loss
    // to match byte for byte.
    const PixelOperation hueSaturation = HueSaturationThroughQColor(h, s * 100 / 255, 0, true);
    // The amount becomes a weight of 0..255: 37 gives 94, 50 gives 127, 100 gives 255.
    const int weight = qBound(0, amount, 100) * 255 / 100;
    return [=](KLRGBA32i& pixel) {
        const int grey = (qMax(pixel.r, qMax(pixel.g, pixel.b)) + qMin(pixel.r, qMin(pixel.g, pixel.b))) / 2;
        // Starting from a grey makes the pixel's own saturation zero, so the saturation added in
        // colorize mode is exactly that of the colour, while the grey supplies the lightness.
        KLRGBA32i colorized = Rgba(grey, grey, grey, pixel.a);
        hueSaturation(colorized);
        // The weights add up to 255, so weight 0 returns the channel exactly. With weight 127, a
        // channel of 100 and a colorized one of 200 give 38200 / 255 = 149. Alpha is not written.
        pixel.r = quint8((colorized.r * weight + (255 - weight) * pixel.r) / 255);
        pixel.g = quint8((colorized.g * weight + (255 - weight) * pixel.g) / 255);
        pixel.b = quint8((colorized.b * weight + (255 - weight) * pixel.b) / 255);
    };
}

// strength in the transformation's own units: 0..255000 for 0..200 percent.
PixelOperation TemperatureThroughQColor(int temperature, int strength, int tint)
{
    const int a = strength;
    const int t = qBound(-100, tint, 100);
    // White is the colour for 6500. The formulas below would give (255, 254, 250) there, a slight
    // cast, which is why that temperature bypasses them.
    int colour[3] = {255, 255, 255};
    if (temperature != 6500)
    {
        // Works in hundreds of kelvin, 10..400 after the bounds. For 3000, k is 30: red is 255,
        // green 177.2 and blue 109.9, which are cut to (255, 177, 109).
        const float k = float(qBound(1000, temperature, 40000)) / 100.0f;
        const float red = k <= 66 ? 255.0f : 329.69873f * float(std::pow(double(k - 60), -0.13320475816726685));
        const float green = k <= 66 ? 99.4708f * float(std::log(double(k))) - 161.11957f
                                    : 288.12216f * float(std::pow(double(k - 60), -0.07551484555006027));
        // Blue is set to 0 up to k = 19, which also keeps the logarithm away from k = 10, where
        // its argument would be zero.
        const float blue = k >= 66 ? 255.0f : (k <= 19 ? 0.0f : 138.51773f * float(std::log(double(k - 10))) - 305.0448f);
        const float values[3] = {red, green, blue};
        for (int c = 0; c < 3; ++c)
            colour[c] = int(qBound(0.0f, values[c], 255.0f));
    }
    return [=](KLRGBA32i& pixel) {
        const int maximum = qMax(pixel.r, qMax(pixel.g, pixel.b));
        const int minimum = qMin(pixel.r, qMin(pixel.g, pixel.b));
        // Taken from the pixel before mixing, because the result gets this lightness back at the
        // end.
        const int lightness = (maximum + minimum + 1) / 2;
        // The weights add up to 255000. The sum is at most 255 * 255000 = 65025000, so it fits an
        // int.
        const int red = (colour[0] * a + (255000 - a) * pixel.r) / 255000;
        // Not const because the tint changes it next. A positive tint moves green that percentage
        // of the way to 255, a negative one toward 0: with tint 40, 155 gains 40 * 100 / 100 and
        // becomes 195; with -100 nothing is left.
        int green = (colour[1] * a + (255000 - a) * pixel.g) / 255000;
        const int blue = (colour[2] * a + (255000 - a) * pixel.b) / 255000;
        if (t > 0)
            green += t * (255 - green) / 100;
        else
            green += t * green / 100;
        // Only hue and saturation of the mixed colour are used further. Its lightness l is dropped
        // in favour of the pixel's own, so neither strength nor tint is meant to brighten or
        // darken.
        int h = 0, s = 0, l = 0;
        QColor(red, green, blue, 255).getHsl(&h, &s, &l);
        const QColor result = QColor::fromHsl(h, s, lightness, 255);
        // The channels are written one by one to leave the pixel's alpha alone; result itself is
        // opaque.
        pixel.r = quint8(result.red());
        pixel.g = quint8(result.green());
        pixel.b = quint8(result.blue());
    };
}

// A lattice through the whole colour cube (every fifth level, 0 and 255
// included) at changing alphas; the first pixel on which the two operations
// differ, or an empty string.
QString FirstLatticeDifference(const PixelOperation& first, const PixelOperation& second)
{
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5)
            {
                // The alpha follows from the channels instead of a random source, so a reported
                // difference comes back on the next run.
                const KLRGBA32i probe = Rgba(r, g, b, (r + 3 * g + 7 * b) & 255);
                KLRGBA32i one = probe;
                KLRGBA32i other = probe;
                first(one);
                second(other);
                if (one != other)
                    return QStringLiteral("%1 gave %2, expected %3")
                        .arg(ToneProbes::Describe(probe), ToneProbes::Describe(one), ToneProbes::Describe(other));
            }
    return QString();
}
// The row form of a transformation over a run of pixels against its pixel
// form, one pixel at a time.
using RowOperation = std::function<void(KLRGBA32i* pixels, int count)>;

// Selects the overload that takes a pointer and a count. Like Op, it keeps its own copy of the
// transformation.
template <class T>
RowOperation Row(const T& transformation)
{
    return [transformation](KLRGBA32i* pixels, int count) { transformation(pixels, count); };
}

// Every colour whose channels each take one of the levels (all 256 when
// every is set), at changing alphas, laid out in a row that the row form
// takes in uneven runs (one pixel, part of a block, blocks and a rest); the
// first pixel on which it differs from the pixel form, or an empty string.
QString FirstRowDifference(const RowOperation& row, const PixelOperation& pixel, bool every)
{
    // Without every there are 52 levels: the six lowest, the six highest, six around the middle
    // and the multiples of 7, less three that coincide (0, 126, 252). That makes 140608 pixels,
    // against 16777216 for the whole cube.
    QVector<int> levels;
    for (int v = 0; v < 256; ++v)
        if (every || v < 6 || v > 249 || (v >= 125 && v <= 130) || v % 7 == 0)
            levels << v;
    QVector<KLRGBA32i> pixels;
    pixels.reserve(levels.size() * levels.size() * levels.size());
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                pixels << Rgba(r, g, b, (r + 3 * g + 7 * b) & 255);
    // The row form overwrites its input, so pixels keeps the originals, from which the expected
    // values are computed and the message is built.
    QVector<KLRGBA32i> rowed = pixels;
    const int count = rowed.size();
    // The runs are 1, 104, 413, 1340 pixels and so on, starting at offsets 0, 1, 105 and 518, so
    // both length and starting position vary. The last run is cut to the pixels left.
    for (int first = 0, run = 1; first < count; first += run, run = run * 3 + 101)
        row(rowed.data() + first, qMin(run, count - first));
    // The pixel form, one pixel at a time, is most of the work over the
    // whole cube: it runs in slices over the pool, and the first difference
    // in the row's order is the one reported.
    constexpr int Slice = 1 << 14;
    // Holds the lowest differing index found so far. The value count, one past the last index,
    // means none.
    std::atomic<int> first{count};
    // The number of slices is rounded up, so the last may be partial: 140608 pixels make nine
    // slices. Several slices may call the same pixel operation at once, so it must not change
    // state of its own.
    KLParallelFor((count + Slice - 1) / Slice, [&](int slice) {
        const int end = qMin((slice + 1) * Slice, count);
        // A slice gives up once it reaches an index at or beyond a known difference. Relaxed order
        // is enough because first only goes down: a stale value costs extra pixels but cannot hide
        // an earlier difference.
        for (int i = slice * Slice; i < end && i < first.load(std::memory_order_relaxed); ++i)
        {
            // The call of rowed.data() above has already separated the two vectors. Were they
            // still sharing storage, these subscripts on non-const vectors would detach inside the
            // pool.
            KLRGBA32i expected = pixels[i];
            pixel(expected);
            if (rowed[i] != expected)
            {
                // Lowers first to i unless a smaller index is already there. A failed exchange
                // reloads seen, so the loop ends when the store succeeds or another slice has
                // stored an earlier difference.
                int seen = first.load();
                while (i < seen && !first.compare_exchange_weak(seen, i))
                {
                }
                // Later pixels of this slice have larger indices and cannot be the first
                // difference.
                return;
            }
        }
    });
    if (first.load() == count)
        return QString();
    const int i = first.load();
    // The slices record only the index, so the expected pixel is computed again for the message.
    KLRGBA32i expected = pixels[i];
    pixel(expected);
    return QStringLiteral("%1 gave %2, expected %3")
        .arg(ToneProbes::Describe(pixels[i]), ToneProbes::Describe(rowed[i]), ToneProbes::Describe(expected));
}
} // namespace

// The unnamed namespace is closed for this line and reopened below, since the macro must be used
// at global scope while RowOperation is declared inside.
Q_DECLARE_METATYPE(RowOperation)

namespace
{
// The settings of the row form comparison, each row in the given copy of
// the block loops.
void RowFormRows(KLPixelLoopCopy copy)
{
    // Both forms are wrapped from the same object, so a difference can only come from the form and
    // not from the settings. The values go in as row, pixel, every, the order in which
    // rowFormsAsPixelForms_data declares its columns.
    const auto hueSaturation = [copy](const char* name, int hue, int saturation, int lightness, bool colorize,
                                      bool every) {
        const KLHueSaturationTransformation transformation(hue, saturation, lightness, colorize);
        PixelLoopCopyRows::NewRow(copy, QLatin1String(name)) << Row(transformation) << Op(transformation) << every;
    };
    hueSaturation("hue/saturation, nothing changes", 0, 0, 0, false, false);
    hueSaturation("hue/saturation, a full turn", 360, 0, 0, false, false);
    // One of two settings run over the whole cube; the others use the 52 level lattice to keep the
    // run short.
    hueSaturation("hue/saturation, the bench's", 120, 30, -10, false, true);
    hueSaturation("hue/saturation, hue 359", 359, 100, 100, false, false);
    hueSaturation("hue/saturation, hue 1, least", 1, -100, -100, false, false);
    hueSaturation("hue/saturation, hue 180, full saturation", 180, 100, 0, false, false);
    // Outside colorize mode -1 is an ordinary hue one degree below zero and becomes 359. The
    // colorize row with -1 further down covers its other meaning, no hue.
    hueSaturation("hue/saturation, hue -1 brought into range", -1, 40, 20, false, false);
    hueSaturation("hue/saturation, INT_MAX", INT_MAX, INT_MAX, INT_MAX, false, false);
    hueSaturation("hue/saturation, INT_MIN", INT_MIN, INT_MIN, INT_MIN, false, false);
    hueSaturation("colorize, no hue", -1, 50, 0, true, false);
    hueSaturation("colorize, hue 0", 0, 100, -30, true, false);
    hueSaturation("colorize, hue 360", 360, 25, 60, true, false);
    // In range for colorize mode, so the value is kept and only reduced when converted, to 280.
    hueSaturation("colorize, hue 1000", 1000, 80, 0, true, false);
    hueSaturation("colorize, INT_MAX", INT_MAX, 100, 100, true, false);
    hueSaturation("colorize, INT_MIN", INT_MIN, 0, -100, true, false);
    const auto temperature = [copy](const char* name, int kelvin, int amount, int tint, bool every) {
        const KLTemperatureCorrection transformation(kelvin, amount, tint);
        PixelLoopCopyRows::NewRow(copy, QLatin1String(name)) << Row(transformation) << Op(transformation) << every;
    };
    temperature("temperature, the bench's", 3000, 100, 20, true);
    temperature("temperature, defaults", 6500, 50, 0, false);
    temperature("temperature, 1000 full, tint 100", 1000, 200, 100, false);
    temperature("temperature, 40000 full, tint -100", 40000, 200, -100, false);
    // Amount 0 is no shortcut to the unchanged pixel: temperatureKeepsLightness allows it the
    // rounding of the colour model.
    temperature("temperature, none", 4200, 0, 0, false);
    temperature("temperature, INT_MIN", INT_MIN, INT_MIN, INT_MIN, false);
    temperature("temperature, INT_MAX", INT_MAX, INT_MAX, INT_MAX, false);
}
} // namespace

// QtTest runs each private slot as a test, except that one ending in _data supplies the rows for
// the slot it is named after. A new test therefore needs only a slot, plus a _data slot when it
// uses QFETCH.
class TestColorModel : public QObject
{
    Q_OBJECT
private slots:
    // Settings that change nothing give the same pixels back byte for byte,
    // over a lattice through the whole colour cube at several alphas.
    void hueSaturationIdentityKeepsPixels_data()
    {
        QTest::addColumn<PixelOperation>("identity");
        QTest::newRow("defaults") << Op(KLHueSaturationTransformation());
        QTest::newRow("all zero") << Op(KLHueSaturationTransformation(0, 0, 0, false));
        QTest::newRow("whole turn") << Op(KLHueSaturationTransformation(360, 0, 0, false));
    }
    void hueSaturationIdentityKeepsPixels()
    {
        QFETCH(PixelOperation, identity);
        QVector<KLRGBA32i> pixels = Samples();
        // The steps 5, 3 and 7 stop at 255, 255 and 252; full blue comes from the cube corners in
        // Samples.
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 7)
                    pixels << Rgba(r, g, b, (r + g + b) & 0xFF);
        for (const KLRGBA32i& pixel : pixels)
        {
            KLRGBA32i result = pixel;
            identity(result);
            // Compares the packed value, so alpha is included and no rounding is allowed.
            if (result.argb != pixel.argb)
                QFAIL(qPrintable(ToneProbes::Describe(pixel) + QStringLiteral(" became ")
                                 + ToneProbes::Describe(result)));
        }
    }

    void hueSaturationRules_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<KLRGBA32i>("pixel");
        QTest::addColumn<KLRGBA32i>("expected");
        QTest::newRow("red turned 120") << Op(KLHueSaturationTransformation(120, 0, 0, false)) << Rgba(255, 0, 0, 77) << Rgba(0, 255, 0, 77);
        QTest::newRow("red turned 180") << Op(KLHueSaturationTransformation(180, 0, 0, false)) << Rgba(255, 0, 0) << Rgba(0, 255, 255);
        // 480 is taken as 120, and blue's hue of 240 plus 120 makes a full turn, which is red.
        QTest::newRow("blue turned 480") << Op(KLHueSaturationTransformation(480, 0, 0, false)) << Rgba(0, 0, 255) << Rgba(255, 0, 0);
        QTest::newRow("lightness -100") << Op(KLHueSaturationTransformation(0, 0, -100, false)) << Rgba(12, 200, 99, 5) << Rgba(0, 0, 0, 5);
        QTest::newRow("lightness +100") << Op(KLHueSaturationTransformation(0, 0, 100, false)) << Rgba(12, 200, 99) << Rgba(255, 255, 255);
        QTest::newRow("saturation -100") << Op(KLHueSaturationTransformation(0, -100, 0, false)) << Rgba(255, 0, 0) << Rgba(128, 128, 128);
        // In colorize mode a grey pixel takes the stored hue once saturation is added.
        QTest::newRow("colorize grey") << Op(KLHueSaturationTransformation(240, 100, 0, true)) << Rgba(128, 128, 128, 30) << Rgba(0, 0, 255, 30);
        // Colorize replaces the hue but adds to the saturation: red keeps its full saturation with
        // a change of 0 and comes out as pure green.
        QTest::newRow("colorize red to green") << Op(KLHueSaturationTransformation(120, 0, 0, true)) << Rgba(255, 0, 0) << Rgba(0, 255, 0);
    }
    void hueSaturationRules()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(KLRGBA32i, pixel);
        QFETCH(KLRGBA32i, expected);
        KLRGBA32i result = pixel;
        operation(result);
        // The expected colours are ideal ones, so they are met only within the model's rounding.
        // Alpha does not pass through hue, saturation or lightness and must be exact.
        QVERIFY2(MaxChannelDifference(result, expected) <= ModelRounding, qPrintable(ToneProbes::Describe(result)));
        QCOMPARE(result.a, expected.a);
    }

    // Hues and changes that the colour model cannot take behave as the same
    // hue in whole turns, or as the nearest change it can.
    void hueSaturationParametersTaken_data()
    {
        QTest::addColumn<PixelOperation>("given");
        QTest::addColumn<PixelOperation>("behavesAs");
        QTest::newRow("hue -30") << Op(KLHueSaturationTransformation(-30, 20, 0, false)) << Op(KLHueSaturationTransformation(330, 20, 0, false));
        QTest::newRow("hue -1") << Op(KLHueSaturationTransformation(-1, 20, 0, false)) << Op(KLHueSaturationTransformation(359, 20, 0, false));
        QTest::newRow("hue 1000") << Op(KLHueSaturationTransformation(1000, 0, 0, false)) << Op(KLHueSaturationTransformation(280, 0, 0, false));
        // 360 and 0 are not interchangeable once saturation is added. By the reference rule a grey
        // pixel gets hue 360 - 1 = 359 and takes on colour, while with 0 it keeps hue -1 and stays
        // grey.
        QTest::newRow("hue 720") << Op(KLHueSaturationTransformation(720, 40, 0, false)) << Op(KLHueSaturationTransformation(360, 40, 0, false));
        QTest::newRow("hue INT_MAX") << Op(KLHueSaturationTransformation(INT_MAX, 0, 0, false))
                                     << Op(KLHueSaturationTransformation(INT_MAX % 360, 0, 0, false));
        // INT_MIN % 360 is -128, so the equivalent hue is 232.
        QTest::newRow("hue INT_MIN") << Op(KLHueSaturationTransformation(INT_MIN, 0, 0, false))
                                     << Op(KLHueSaturationTransformation(INT_MIN % 360 + 360, 0, 0, false));
        QTest::newRow("colorize hue -400") << Op(KLHueSaturationTransformation(-400, 50, 0, true)) << Op(KLHueSaturationTransformation(320, 50, 0, true));
        QTest::newRow("saturation INT_MAX") << Op(KLHueSaturationTransformation(10, INT_MAX, 0, false)) << Op(KLHueSaturationTransformation(10, 100, 0, false));
        QTest::newRow("lightness INT_MIN") << Op(KLHueSaturationTransformation(10, 0, INT_MIN, false)) << Op(KLHueSaturationTransformation(10, 0, -100, false));
        QTest::newRow("colorize amount 500") << Op(KLColorizeTransformation(Rgba(20, 90, 200), 500)) << Op(KLColorizeTransformation(Rgba(20, 90, 200), 100));
        QTest::newRow("colorize amount -5") << Op(KLColorizeTransformation(Rgba(20, 90, 200), -5)) << Op(KLColorizeTransformation(Rgba(20, 90, 200), 0));
    }
    void hueSaturationParametersTaken()
    {
        QFETCH(PixelOperation, given);
        QFETCH(PixelOperation, behavesAs);
        QCOMPARE(ToneProbes::FirstDifference(given, behavesAs), QString());
    }

    // The integer colour model gives what QColor gives for every colour of
    // the cube and every hue, saturation and lightness it takes.
    void hslFromEveryColour()
    {
        const KLHslConversion model;
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b)
                {
                    int h = 0, s = 0, l = 0;
                    QColor(r, g, b).getHsl(&h, &s, &l);
                    const KLHslConversion::Hsl hsl = model.FromRgb(r, g, b);
                    // Greys must give hue -1 here too, because that is what getHsl reports.
                    if (hsl.hue != h || hsl.saturation != s || hsl.lightness != l)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2, %3) gave %4 %5 %6, QColor %7 %8 %9")
                                             .arg(r).arg(g).arg(b)
                                             .arg(hsl.hue).arg(hsl.saturation).arg(hsl.lightness)
                                             .arg(h).arg(s).arg(l)));
                }
    }

    void rgbFromEveryHsl_data()
    {
        QTest::addColumn<int>("firstHue");
        QTest::addColumn<int>("endHue");
        // endHue is exclusive. The range starts at -1 to include the hue of greys.
        QTest::newRow("-1..359") << -1 << 360;
        // Sums of a shift and a pixel's hue, reduced modulo 360.
        QTest::newRow("360..719") << 360 << 720;
    }
    void rgbFromEveryHsl()
    {
        QFETCH(int, firstHue);
        QFETCH(int, endHue);
        const KLHslConversion model;
        for (int h = firstHue; h < endHue; ++h)
            for (int s = 0; s < 256; ++s)
                for (int l = 0; l < 256; ++l)
                {
                    QColor colour;
                    colour.setHsl(h, s, l, 77);
                    const KLRGBA32i expected(colour.rgba());
                    // The channels start from 1, 2, 3 so that one left unwritten is noticed. Alpha
                    // is preset to 77 because ToRgb is not given one, and the same 77 goes to
                    // QColor.
                    KLRGBA32i pixel = Rgba(1, 2, 3, 77);
                    model.ToRgb(h, s, l, pixel);
                    if (pixel != expected)
                        QFAIL(qPrintable(QStringLiteral("hsl (%1, %2, %3) gave %4, QColor %5")
                                             .arg(h).arg(s).arg(l)
                                             .arg(ToneProbes::Describe(pixel), ToneProbes::Describe(expected))));
                }
    }

    // Hue/saturation, colorize and temperature give byte for byte what their
    // rules gave through QColor per pixel, over the whole cube's lattice.
    void sameAsThroughQColor_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<PixelOperation>("reference");
        const int hueSaturation[][3] = {{120, 30, -10}, {0, 0, 0}, {360, 0, 0}, {-30, 20, 0}, {359, -100, 0},
                                        {180, 100, 100}, {1, 0, -100}, {720, 55, 45}, {INT_MIN, INT_MAX, INT_MIN}};
        for (const auto& v : hueSaturation)
            for (bool colorize : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("hue/saturation %1 %2 %3%4").arg(v[0]).arg(v[1]).arg(v[2])
                                             .arg(colorize ? " colorize" : "")))
                    << Op(KLHueSaturationTransformation(v[0], v[1], v[2], colorize))
                    << HueSaturationThroughQColor(v[0], v[1], v[2], colorize);
        // Kept apart from the list above, which runs each setting in both modes: here -1 has to
        // survive as no hue instead of turning into 359.
        QTest::newRow("hue/saturation colorize hue -1") << Op(KLHueSaturationTransformation(-1, 60, 10, true))
                                                        << HueSaturationThroughQColor(-1, 60, 10, true);
        // Black and white have no hue of their own, so they carry -1 and zero saturation into the
        // colorize rule.
        const KLRGBA32i colours[] = {Rgba(200, 60, 30), Rgba(0, 0, 0), Rgba(255, 255, 255), Rgba(10, 250, 128)};
        for (const KLRGBA32i& colour : colours)
            for (int amount : {0, 37, 100, INT_MAX})
                QTest::newRow(qPrintable(QStringLiteral("colorize %1 amount %2").arg(ToneProbes::Describe(colour)).arg(amount)))
                    << Op(KLColorizeTransformation(colour, amount)) << ColorizeThroughQColor(colour, amount);
        const int temperatures[][3] = {{6500, 50, 0}, {3000, 100, 40}, {1000, 200, 100}, {40000, 200, -100},
                                       {2500, 0, 0}, {9000, 73, -20}, {INT_MIN, INT_MAX, INT_MAX}};
        // The reference takes strength in its own units, 1275 for each percent: 200 becomes 255000
        // and 73 becomes 93075. Bounding first keeps INT_MAX from overflowing.
        for (const auto& v : temperatures)
            QTest::newRow(qPrintable(QStringLiteral("temperature %1 amount %2 tint %3").arg(v[0]).arg(v[1]).arg(v[2])))
                << Op(KLTemperatureCorrection(v[0], v[1], v[2]))
                << TemperatureThroughQColor(v[0], qBound(0, v[1], 200) * 2550 / 2, v[2]);
        QTest::newRow("temperature defaults") << Op(KLTemperatureCorrection()) << TemperatureThroughQColor(6500, 50, 0);
    }
    void sameAsThroughQColor()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(PixelOperation, reference);
        QCOMPARE(FirstLatticeDifference(operation, reference), QString());
    }

    // A grey pixel under a negative shift stays a valid colour: the sum with
    // the pixel's hue (-1) never falls below -1.
    void greyUnderNegativeHueStaysGrey()
    {
        // -30 is taken as 330, so the sum for a grey pixel is 329. Adding -30 directly would give
        // -31, which setHsl does not accept.
        const KLHueSaturationTransformation shift(-30, 0, 0, false);
        QCOMPARE(Applied(shift, Rgba(128, 128, 128, 40)), Rgba(128, 128, 128, 40));
    }

    // Checks amounts 0, 100 and 50 against the rule itself, without the QColor reference: the
    // untouched pixel, the colour's hue and saturation on the pixel's grey, and the blend of the
    // two.
    void colorize()
    {
        const KLRGBA32i colour = Rgba(200, 60, 30);
        int colourHue = 0, colourSaturation = 0, colourLightness = 0;
        QColor(colour.r, colour.g, colour.b).getHsl(&colourHue, &colourSaturation, &colourLightness);
        const KLColorizeTransformation none(colour, 0);
        const KLColorizeTransformation full(colour, 100);
        const KLColorizeTransformation half(colour, 50);
        for (const KLRGBA32i& pixel : Samples())
        {
            QCOMPARE(Applied(none, pixel), pixel);

            // Full amount: the colour's hue and saturation at the pixel's own grey.
            const KLRGBA32i coloured = Applied(full, pixel);
            QCOMPARE(coloured.a, pixel.a);
            const QColor result(coloured.r, coloured.g, coloured.b);
            const int grey = (qMax(pixel.r, qMax(pixel.g, pixel.b)) + qMin(pixel.r, qMin(pixel.g, pixel.b))) / 2;
            QVERIFY(qAbs(result.lightness() - grey) <= 1);
            // Near black and white the channels lie so close together that one unit of rounding
            // moves hue and saturation a long way, so these are checked only in between.
            if (grey > 20 && grey < 235)
            {
                // A plain difference is enough because this colour's hue is about 10. A colour
                // closer to red's hue of 0 would need the wrap at 360 handled.
                QVERIFY2(qAbs(result.hslHue() - colourHue) <= 3, qPrintable(ToneProbes::Describe(pixel)));
                // Wider than the hue's limit, since the saturation also passes through whole
                // percents on its way.
                QVERIFY2(qAbs(result.hslSaturation() - colourSaturation) <= 6, qPrintable(ToneProbes::Describe(pixel)));
            }

            // Any other amount a mixes: ((255 - a) c + a coloured) / 255, a = 127.
            KLRGBA32i mixed = pixel;
            // The products are added before the single division. Dividing each one separately
            // would cut twice and could end one unit lower.
            mixed.r = quint8(((255 - 127) * pixel.r + 127 * coloured.r) / 255);
            mixed.g = quint8(((255 - 127) * pixel.g + 127 * coloured.g) / 255);
            mixed.b = quint8(((255 - 127) * pixel.b + 127 * coloured.b) / 255);
            QCOMPARE(Applied(half, pixel), mixed);
        }
    }

    void rules()
    {
        const KLDesaturateTransformation desaturate;
        const KLInvertTransformation invert;
        const KLInvertAlphaTransformation invertAlpha;
        for (const KLRGBA32i& pixel : Samples())
        {
            // The half is cut, so the extremes 0 and 255 give 127. Desaturating must match this
            // exactly.
            const int grey = (qMax(pixel.r, qMax(pixel.g, pixel.b)) + qMin(pixel.r, qMin(pixel.g, pixel.b))) / 2;
            QCOMPARE(Applied(desaturate, pixel), Rgba(grey, grey, grey, pixel.a));
            QCOMPARE(Applied(invert, pixel), Rgba(255 - pixel.r, 255 - pixel.g, 255 - pixel.b, pixel.a));
            QCOMPARE(Applied(invertAlpha, pixel), Rgba(pixel.r, pixel.g, pixel.b, 255 - pixel.a));
            QCOMPARE(Applied(invert, Applied(invert, pixel)), pixel);
            QCOMPARE(Applied(invertAlpha, Applied(invertAlpha, pixel)), pixel);
        }
    }

    void replaceColor_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<KLRGBA32i>("pixel");
        QTest::addColumn<bool>("replaced");
        // Has to stay equal to the source colour that replaceColor passes to the transformation,
        // or the rows lose their meaning.
        const KLRGBA32i source = Rgba(100, 150, 200, 250);
        QTest::newRow("exact match") << 0 << source << true;
        QTest::newRow("red off by one") << 0 << Rgba(101, 150, 200, 250) << false;
        QTest::newRow("alpha off by one") << 0 << Rgba(100, 150, 200, 249) << false;
        // The channels differ by 10, 10, 5 and 5: the limit counts for each channel alone, alpha
        // included, and is itself still within tolerance. The next two rows exceed it by one, with
        // a difference of 11.
        QTest::newRow("within tolerance") << 10 << Rgba(90, 160, 195, 255) << true;
        QTest::newRow("blue beyond tolerance") << 10 << Rgba(90, 160, 189, 255) << false;
        QTest::newRow("alpha beyond tolerance") << 10 << Rgba(100, 150, 200, 239) << false;
        // Not even an exact match has a difference below zero, so nothing is replaced.
        QTest::newRow("negative tolerance") << -1 << source << false;
        // Guards against arithmetic that adds the tolerance to a channel, which would overflow
        // here.
        QTest::newRow("huge tolerance") << INT_MAX << Rgba(0, 0, 0, 0) << true;
    }
    void replaceColor()
    {
        QFETCH(int, tolerance);
        QFETCH(KLRGBA32i, pixel);
        QFETCH(bool, replaced);
        const KLRGBA32i target = Rgba(1, 2, 3, 4);
        const KLReplaceColorTransformation replace(Rgba(100, 150, 200, 250), target, tolerance);
        QCOMPARE(Applied(replace, pixel), replaced ? target : pixel);
    }

    // The temperature colour shows at full amount on a grey of its own
    // lightness.
    void temperatureColour_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<KLRGBA32i>("colour");
        QTest::newRow("6500 is white") << 6500 << Rgba(255, 255, 255);
        // At k = 10 the green formula gives 67.9, cut to 67, and blue is still 0. Lower
        // temperatures are bounded to 1000 and share this colour.
        QTest::newRow("1000") << 1000 << Rgba(255, 67, 0);
        QTest::newRow("below 1000") << 200 << Rgba(255, 67, 0);
        QTest::newRow("INT_MIN") << INT_MIN << Rgba(255, 67, 0);
        QTest::newRow("40000") << 40000 << Rgba(151, 185, 255);
        QTest::newRow("above 40000") << INT_MAX << Rgba(151, 185, 255);
        QTest::newRow("3000") << 3000 << Rgba(255, 177, 109);
    }
    void temperatureColour()
    {
        QFETCH(int, temperature);
        QFETCH(KLRGBA32i, colour);
        const int lightness = LightnessOf(colour);
        // An amount of 200 replaces the pixel's colour completely, but the lightness still comes
        // from the pixel. The grey therefore needs the colour's own lightness, 182 for (255, 177,
        // 109), to bring the colour out.
        const KLTemperatureCorrection full(temperature, 200, 0);
        const KLRGBA32i result = Applied(full, Rgba(lightness, lightness, lightness, 33));
        QVERIFY2(MaxChannelDifference(result, colour) <= ModelRounding, qPrintable(ToneProbes::Describe(result)));
        // The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(result.a, quint8(33));
    }

    void temperatureKeepsLightness()
    {
        const KLTemperatureCorrection none(3000, 0, 0);
        const KLTemperatureCorrection warm(3000, 100, 40);
        const KLTemperatureCorrection defaults;
        for (const KLRGBA32i& pixel : Samples())
        {
            const KLRGBA32i unchanged = Applied(none, pixel);
            // Even amount 0 converts to hue, saturation and lightness and back, so the pixel is
            // only met within rounding.
            QVERIFY2(MaxChannelDifference(unchanged, pixel) <= ModelRounding, qPrintable(ToneProbes::Describe(pixel)));
            QCOMPARE(unchanged.a, pixel.a);
            QVERIFY(qAbs(LightnessOf(Applied(warm, pixel)) - LightnessOf(pixel)) <= 1);
            QVERIFY(qAbs(LightnessOf(Applied(defaults, pixel)) - LightnessOf(pixel)) <= 1);
        }
    }

    // The row forms give byte for byte what the pixel forms give, over the
    // extremes of every setting and every colour of a lattice dense at the
    // ends and the middle of the channel range (the whole cube for some).
    void rowFormsAsPixelForms_data()
    {
        // Comes before the other columns because NewRow has put in the block loop copy by the time
        // RowFormRows streams its own values, and values are matched to columns in order.
        PixelLoopCopyRows::AddColumn();
        QTest::addColumn<RowOperation>("row");
        QTest::addColumn<PixelOperation>("pixel");
        QTest::addColumn<bool>("every");
        for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
            RowFormRows(copy);
    }
    void rowFormsAsPixelForms()
    {
        // Nothing refers to this object again; it works through its lifetime. It needs a name to
        // last until the comparison is over, since an unnamed temporary would end on this line.
        const PixelLoopCopyRows::Running running;
        QFETCH(RowOperation, row);
        QFETCH(PixelOperation, pixel);
        QFETCH(bool, every);
        QCOMPARE(FirstRowDifference(row, pixel, every), QString());
    }

    void temperatureParametersTaken_data()
    {
        QTest::addColumn<PixelOperation>("given");
        QTest::addColumn<PixelOperation>("behavesAs");
        QTest::newRow("amount INT_MAX") << Op(KLTemperatureCorrection(2500, INT_MAX, 0)) << Op(KLTemperatureCorrection(2500, 200, 0));
        QTest::newRow("amount -50") << Op(KLTemperatureCorrection(2500, -50, 0)) << Op(KLTemperatureCorrection(2500, 0, 0));
        QTest::newRow("tint 1000") << Op(KLTemperatureCorrection(9000, 50, 1000)) << Op(KLTemperatureCorrection(9000, 50, 100));
        QTest::newRow("tint INT_MIN") << Op(KLTemperatureCorrection(9000, 50, INT_MIN)) << Op(KLTemperatureCorrection(9000, 50, -100));
        // Starts from the defaults, so the row shows that SetData replaces temperature, amount and
        // tint together and applies the same limits of meaning as the constructor.
        KLTemperatureCorrection set;
        set.SetData(4200, 70, -20);
        QTest::newRow("SetData") << Op(set) << Op(KLTemperatureCorrection(4200, 70, -20));
    }
    void temperatureParametersTaken()
    {
        QFETCH(PixelOperation, given);
        QFETCH(PixelOperation, behavesAs);
        QCOMPARE(ToneProbes::FirstDifference(given, behavesAs), QString());
    }
};

// The include that follows brings in the generated meta-object code. It is needed because the
// Q_OBJECT class is defined in this source and not in a header, and it must come after the class.
VARNEX_TEST_MAIN(TestColorModel)
#include "tst_colormodel.moc"
