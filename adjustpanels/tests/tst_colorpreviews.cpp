// The previews of the seven colour widgets on a 130 x 129 picture whose alpha
// varies: the worked examples pixel by pixel (tint weightings, photo filter,
// colorize, black and white modes, threshold levels, the enhancer's flat
// colour, temperature's argument order), values from records beyond the
// controls, amount 0 leaving the picture as it is, and for every widget a
// soft selection placed off the origin, outside which nothing changes.
#include "ColorWidgetHandles.h"
#include "KLAverageTintRGB32.h"
#include "KLColorModelTransformations.h"
#include "KLHistogrammCalculator.h"
#include "KLLevelsTransformations.h"
#include "KLThresholdRGB32.h"
#include "KLToneTransformations.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>

#include <climits>

namespace
{
using namespace ColorAdjustmentTest;
using ToneWidgetTest::Image;

// With these sizes x + 3y runs from 0 to 129 + 384 = 513 without gaps, so the flat pictures
// contain every alpha value from 0 to 255.
constexpr int PreviewWidth = 130;
constexpr int PreviewHeight = 129;

// Packs to 0xAARRGGBB without masking, so each component must lie in 0..255; a larger one would
// spill into its neighbour.
quint32 PreviewRgb(int r, int g, int b, int a = 255)
{
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// Every pixel the colour, alpha (x + 3y) % 256.
Image PreviewFlat(quint32 rgb)
{
    // The top byte of the colour passed in is dropped and replaced by the varying alpha: at (10,
    // 100) it is 310 % 256 = 54. flat() uses the same formula for its expected pixels.
    Image image{unsigned(PreviewWidth), unsigned(PreviewHeight)};
    QVector<quint32> row(PreviewWidth);
    for (int y = 0; y < PreviewHeight; ++y)
    {
        for (int x = 0; x < PreviewWidth; ++x)
            row[x] = (rgb & 0xFFFFFFu) | quint32((x + 3 * y) % 256) << 24;
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(PreviewWidth) * 4);
    }
    return image;
}

// Previews with an empty selection image and rectangle, so the adjustment covers the whole
// picture.
Image PreviewRun(KLAdjustmentWidget& widget, const Image& source)
{
    return ToneWidgetTest::PreviewOf(widget, source, Image(), QPoint(), QRect());
}

// Starts from the default Params, lets the caller change some fields and returns the bytes, so one
// QByteArray column can carry the records of all the widgets. Params has to be named at the call,
// as it cannot be deduced from a lambda.
template <class Params>
QByteArray PreviewRecord(const std::function<void(Params&)>& edit)
{
    Params params;
    edit(params);
    return BytesOf(params);
}

using TintP = KLTintWidget::Params;
using PhotoP = KLPhotoFilterWidget::Params;
using ColorizeP = KLColorizeWidget::Params;
using BwP = KLBlackAndWhiteWidget::Params;
using ThresholdP = KLThresholdWidget::Params;
using EnhancerP = KLColorEnhancerWidget::Params;
using TemperatureP = KLTemperatureWidget::Params;

// Black and white tones make the result the plain weighted grey, easy to check by hand; the
// default tones show the tinting itself. The type is cast without a check, so the rows with 9 and
// -1 reach the widget as they are.
QByteArray PreviewTint(int type, int amount, bool defaultTones = false)
{
    return PreviewRecord<TintP>([=](TintP& p) {
        p.type = KLTintWidget::Type(type);
        p.amount = amount;
        if (!defaultTones)
        {
            p.blackTone = Qt::black;
            p.whiteTone = Qt::white;
        }
    });
}

// The weights go into the record for every mode, but the rows only vary them for modes 5 and 7,
// where they decide the result.
QByteArray PreviewBw(int mode, float r = 0.333f, float g = 0.333f, float b = 0.333f)
{
    return PreviewRecord<BwP>([=](BwP& p) {
        p.mode = mode;
        p.red = r;
        p.green = g;
        p.blue = b;
    });
}

QByteArray PreviewThreshold(int level)
{
    return PreviewRecord<ThresholdP>([=](ThresholdP& p) { p.level = level; });
}

// What a widget's defaults do to one pixel, from the transformations
// themselves; the enhancer's levels come from the whole source.
std::function<quint32(quint32)> PreviewDefaultsByHand(const QString& kind, const Image& source)
{
    // Turns a transformation that changes a pixel in place into a function from word to word. It
    // is captured by value, so the returned function stays valid after the locals here are gone.
    auto byHand = [](auto transformation) {
        return [transformation](quint32 word) {
            KLRGBA32i pixel(word);
            transformation(pixel);
            return pixel.argb;
        };
    };
    // The numbers in these branches repeat the widgets' defaults, because selection() never sets a
    // record. A changed default has to be changed here too. The tint weights add up to 1000, and
    // the last argument is the amount.
    if (kind == "tint")
        return byHand(KLAverageTintRGB32<333, 334, 333>(KLRGBA32i(QColor(5, 6, 8).rgba()),
                                                        KLRGBA32i(QColor(170, 209, 255).rgba()), 75));
    if (kind == "photo filter")
        return byHand(KLPhotoFilterTransformation(KLRGBA32i(QColor("#EBB113").rgba()), 50));
    if (kind == "colorize")
        return byHand(KLColorizeTransformation(KLRGBA32i(QColor(255, 210, 255).rgba()), 25));
    if (kind == "black and white")
        return byHand(KLBlackAndWhiteTransformation(false, 0.333f, 0.333f, 0.333f));
    if (kind == "threshold")
        return byHand(KLThresholdRGB32<30, 59, 11>(128));
    // The arguments are temperature, strength and tint, in the order that temperature() checks.
    if (kind == "temperature")
        return byHand(KLTemperatureCorrection(6500, 50, 0));
    // The enhancer: one calculator over every source pixel, then the levels
    // of the common and the channels' ranges (affected 100: the channels').
    std::vector<int> red(256), green(256), blue(256), all(256);
    KLHistogrammCalculator calculator;
    calculator.SetOutput(red.data(), green.data(), blue.data(), all.data());
    for (int y = 0; y < int(source.GetHeight()); ++y)
        for (int x = 0; x < int(source.GetWidth()); ++x)
            calculator(KLRGBA32i(ToneWidgetTest::PixelAt(source, x, y)));
    // Row 0 is the common range, rows 1 to 3 are red, green and blue, hence the c + 1 below. The
    // common range stays at 0..255, so only the channels' ranges stretch the picture.
    int input[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const std::vector<int>* histograms[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c)
    {
        // The first two entries are the low and the high end of the channel's range.
        const std::vector<int> range = KLHistogrammCalculator::Threshold(histograms[c]->data());
        input[c + 1][0] = range[0];
        input[c + 1][1] = range[1];
    }
    // Full output range and gamma 1 leave the stretching of the input ranges as the only effect.
    const int output[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gamma[4] = {1, 1, 1, 1};
    KLColorEnhancerTransformation enhancer;
    enhancer.SetLevels(KLLevelsTransformation(input, output, gamma));
    // At amount 100 the pixel takes the full result of the levels.
    enhancer.SetAmountData(100);
    return byHand(enhancer);
}
} // namespace

// flat() and temperature() check records against worked numbers or a directly built
// transformation, the enhancer test checks a property of greys, and selection() runs every widget
// on its defaults. The expected pixels are computed here and compared one by one with the preview.
class TestColorPreviews : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each row of a data table, so every row gets a new
    // fixture. The widget handles are locals of the test functions and are gone before cleanup
    // drops it.
    void init() { m_fixture.reset(new AdjustmentWidgetFixture); }
    void cleanup() { m_fixture.reset(); }

    // Each row gives a widget kind, its record, the colour of the whole source and the colour
    // expected everywhere. The alpha of both colours does not count; flat() puts its own pattern
    // there.
    void flat_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<quint32>("in");
        QTest::addColumn<quint32>("out");

        // Weights of 30, 59 and 11 percent give 60 + 59 + 5.5 = 124.5. Between the default tones,
        // 5 and 170 in red, that lies at 5 + 165 * 124.5 / 255 = 85.6, expected as 85.
        QTest::newRow("tint NTSC, default tones: (200, 100, 50) red 85")
            << "tint" << PreviewTint(1, 100, true) << PreviewRgb(200, 100, 50) << PreviewRgb(85, 105, 128);
        // (30 + 60 + 90) / 3 = 60, and between black and white the grey itself is the result.
        QTest::newRow("tint Average (30, 60, 90): 60") << "tint" << PreviewTint(0, 100) << PreviewRgb(30, 60, 90)
                                                       << PreviewRgb(60, 60, 60);
        // 9 + 35.4 + 9.9 = 54.3, cut to 54.
        QTest::newRow("tint NTSC (30, 60, 90): 54") << "tint" << PreviewTint(1, 100) << PreviewRgb(30, 60, 90)
                                                    << PreviewRgb(54, 54, 54);
        QTest::newRow("tint LUMA (30, 60, 90): 55") << "tint" << PreviewTint(2, 100) << PreviewRgb(30, 60, 90)
                                                    << PreviewRgb(55, 55, 55);
        // Here each channel is placed between the tones by its own value: red 0 takes the black
        // tone's 5, green 255 the white tone's 209 and blue 0 the black tone's 8.
        QTest::newRow("tint RGB, default tones: ends to the tones")
            << "tint" << PreviewTint(3, 100, true) << PreviewRgb(0, 255, 0) << PreviewRgb(5, 209, 8);
        // Uses the default tones, so that any leftover tint would change the colour.
        for (int type = 0; type < 4; ++type)
            QTest::addRow("tint type %d amount 0", type) << "tint" << PreviewTint(type, 0, true)
                                                         << PreviewRgb(200, 100, 50) << PreviewRgb(200, 100, 50);
        // A type outside 0..3 leaves the picture alone even at amount 100.
        QTest::newRow("tint type 9 unchanged") << "tint" << PreviewTint(9, 100, true) << PreviewRgb(200, 100, 50)
                                               << PreviewRgb(200, 100, 50);
        QTest::newRow("tint type -1 unchanged") << "tint" << PreviewTint(-1, 100, true) << PreviewRgb(1, 2, 3)
                                                << PreviewRgb(1, 2, 3);
        // Expects the same colour as the first row, which has amount 100.
        QTest::newRow("tint amount INT_MAX as 100")
            << "tint" << PreviewTint(1, INT_MAX, true) << PreviewRgb(200, 100, 50) << PreviewRgb(85, 105, 128);
        // The same black and white stored as HSL must still give the grey 60, so the tones'
        // components may not be read as if they were RGB. The type stays at its default, which
        // averages.
        QTest::newRow("tint tones in the HSL colour model")
            << "tint" << PreviewRecord<TintP>([](TintP& p) {
                   p.amount = 100;
                   p.blackTone = QColor(Qt::black).toHsl();
                   p.whiteTone = QColor(Qt::white).toHsl();
               })
            << PreviewRgb(30, 60, 90) << PreviewRgb(60, 60, 60);
        // An invalid QColor reads as black, so both ends are black and every pixel becomes black.
        QTest::newRow("tint tones of the Invalid colour model")
            << "tint" << PreviewRecord<TintP>([](TintP& p) {
                   p.amount = 100;
                   p.blackTone = QColor();
                   p.whiteTone = QColor();
               })
            << PreviewRgb(30, 60, 90) << PreviewRgb(0, 0, 0);
        QTest::newRow("tint amount INT_MIN as 0")
            << "tint" << PreviewTint(1, INT_MIN, true) << PreviewRgb(200, 100, 50) << PreviewRgb(200, 100, 50);

        // At full density the filter multiplies: 200 * 255 / 255 = 200, 100 * 128 / 255 = 50.2,
        // cut to 50, and 50 * 0 = 0.
        QTest::newRow("photo filter density 100")
            << "photo filter" << PreviewRecord<PhotoP>([](PhotoP& p) {
                   p.color = QColor(255, 128, 0);
                   p.density = 100;
               })
            << PreviewRgb(200, 100, 50) << PreviewRgb(200, 50, 0);
        QTest::newRow("photo filter density 0")
            << "photo filter" << PreviewRecord<PhotoP>([](PhotoP& p) { p.density = 0; }) << PreviewRgb(200, 100, 50)
            << PreviewRgb(200, 100, 50);

        QTest::newRow("colorize amount 0") << "colorize" << PreviewRecord<ColorizeP>([](ColorizeP& p) { p.amount = 0; })
                                           << PreviewRgb(200, 100, 50) << PreviewRgb(200, 100, 50);
        // A grey colour brings no saturation, so only the pixel's lightness is left, halfway
        // between its highest and lowest channel: (200 + 50) / 2 = 125. A plain average would be
        // 116.
        QTest::newRow("colorize grey colour, amount 100: the pixel's grey")
            << "colorize" << PreviewRecord<ColorizeP>([](ColorizeP& p) {
                   p.color = QColor(128, 128, 128);
                   p.amount = 100;
               })
            << PreviewRgb(200, 100, 50) << PreviewRgb(125, 125, 125);
        // An amount above 100 has to match the row before exactly, not push the colour past it.
        QTest::newRow("colorize 150 as 100")
            << "colorize" << PreviewRecord<ColorizeP>([](ColorizeP& p) {
                   p.color = QColor(128, 128, 128);
                   p.amount = 150;
               })
            << PreviewRgb(200, 100, 50) << PreviewRgb(125, 125, 125);
        QTest::newRow("colorize invalid colour as grey")
            << "colorize" << PreviewRecord<ColorizeP>([](ColorizeP& p) {
                   p.color = QColor();
                   p.amount = 100;
               })
            << PreviewRgb(200, 100, 50) << PreviewRgb(125, 125, 125);

        // White does not stay at 255 here: 252 is 3 * 84, which is what three weights of 0.333
        // give when each 84.9 is cut to 84 before adding.
        QTest::newRow("black and white mode 0: white 252") << "black and white" << PreviewBw(0)
                                                           << PreviewRgb(255, 255, 255) << PreviewRgb(252, 252, 252);
        QTest::newRow("black and white mode 1: white 254") << "black and white" << PreviewBw(1)
                                                           << PreviewRgb(255, 255, 255) << PreviewRgb(254, 254, 254);
        QTest::newRow("black and white mode 2: white 254") << "black and white" << PreviewBw(2)
                                                           << PreviewRgb(255, 255, 255) << PreviewRgb(254, 254, 254);
        // Each product is cut on its own: 9 + 35 + 9 = 53. The tint's NTSC row gets 54 from the
        // same pixel, so the two greys must not be exchanged.
        QTest::newRow("black and white NTSC (30, 60, 90): 53") << "black and white" << PreviewBw(3)
                                                               << PreviewRgb(30, 60, 90) << PreviewRgb(53, 53, 53);
        QTest::newRow("black and white custom 1, 1, 1: a channel at 255 gives white")
            << "black and white" << PreviewBw(5, 1, 1, 1) << PreviewRgb(255, 0, 0) << PreviewRgb(255, 255, 255);
        // 200 * 0.5 + 100 * 0.25 + 50 * 0.125 is 100 + 25 + 6.25, giving 131. A mode above 5 thus
        // behaves like the custom one.
        QTest::newRow("black and white mode 7 uses the custom weights")
            << "black and white" << PreviewBw(7, 0.5f, 0.25f, 0.125f) << PreviewRgb(200, 100, 50)
            << PreviewRgb(131, 131, 131);
        // Converting NaN or a float beyond the range of int to an integer is undefined in C++, so
        // these records pin the result down: the huge weights end at white.
        QTest::newRow("black and white NaN, Inf, 1e30")
            << "black and white"
            << PreviewBw(5, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f)
            << PreviewRgb(200, 100, 50) << PreviewRgb(255, 255, 255);
        // With no positive weight left, NaN and minus infinity end at black.
        QTest::newRow("black and white NaN weights give black")
            << "black and white"
            << PreviewBw(5, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::infinity())
            << PreviewRgb(200, 100, 50) << PreviewRgb(0, 0, 0);

        // A grey equal to the level counts as white: the comparison includes the level itself.
        QTest::newRow("threshold 128: grey 128 white") << "threshold" << PreviewThreshold(128)
                                                       << PreviewRgb(128, 128, 128) << PreviewRgb(255, 255, 255);
        // Pure red weighs only 0.30 * 255 = 76.5, well below 128.
        QTest::newRow("threshold 128: red black") << "threshold" << PreviewThreshold(128) << PreviewRgb(255, 0, 0)
                                                  << PreviewRgb(0, 0, 0);
        // The weighted grey is 30 + 118 + 5.5 = 153.5, so level 153 still gives white and 154, in
        // the next row, gives black.
        QTest::newRow("threshold 153: (100, 200, 50) white") << "threshold" << PreviewThreshold(153)
                                                             << PreviewRgb(100, 200, 50) << PreviewRgb(255, 255, 255);
        QTest::newRow("threshold 154: (100, 200, 50) black") << "threshold" << PreviewThreshold(154)
                                                             << PreviewRgb(100, 200, 50) << PreviewRgb(0, 0, 0);
        // One step less in blue makes 254.89, which misses 255; at this level only pure white
        // passes.
        QTest::newRow("threshold 255: (255, 255, 254) black") << "threshold" << PreviewThreshold(255)
                                                              << PreviewRgb(255, 255, 254) << PreviewRgb(0, 0, 0);
        // Black has grey 0 and still reaches level 0, so the whole picture turns white. The lowest
        // possible level below must behave the same way.
        QTest::newRow("threshold 0: black white") << "threshold" << PreviewThreshold(0) << PreviewRgb(0, 0, 0)
                                                  << PreviewRgb(255, 255, 255);
        QTest::newRow("threshold INT_MIN: black white") << "threshold" << PreviewThreshold(INT_MIN)
                                                        << PreviewRgb(0, 0, 0) << PreviewRgb(255, 255, 255);
        QTest::newRow("threshold INT_MAX: white black") << "threshold" << PreviewThreshold(INT_MAX)
                                                        << PreviewRgb(255, 255, 255) << PreviewRgb(0, 0, 0);
        // The limit of 100 gives the same colour as the first photo filter row.
        QTest::newRow("photo filter density INT_MAX as 100")
            << "photo filter" << PreviewRecord<PhotoP>([](PhotoP& p) {
                   p.color = QColor(255, 128, 0);
                   p.density = INT_MAX;
               })
            << PreviewRgb(200, 100, 50) << PreviewRgb(200, 50, 0);
        // The level is not held at 255 as amounts are held at 100: at 255 white would pass the
        // inclusive comparison, at 256 nothing does.
        QTest::newRow("threshold 256: white black") << "threshold" << PreviewThreshold(256)
                                                    << PreviewRgb(255, 255, 255) << PreviewRgb(0, 0, 0);

        // A flat picture leaves a single value in each channel's histogram, so each channel is
        // stretched by a range around that one value, and three different values all end at 127.
        QTest::newRow("colour enhancer flat (128, 64, 32): 127")
            << "colour enhancer" << BytesOf(EnhancerP()) << PreviewRgb(128, 64, 32) << PreviewRgb(127, 127, 127);
        // The flat picture would turn grey at full amount, so keeping (128, 64, 32) shows that
        // amount 0 really switches the levels off.
        QTest::newRow("colour enhancer amount 0")
            << "colour enhancer" << PreviewRecord<EnhancerP>([](EnhancerP& p) { p.amount = 0; })
            << PreviewRgb(128, 64, 32) << PreviewRgb(128, 64, 32);
        // The levels land far beyond 0..255 (computed in 64 bits, no
        // overflow): red's and green's low above the value, blue's high below it.
        QTest::newRow("colour enhancer affected INT_MAX, amount 100")
            << "colour enhancer" << PreviewRecord<EnhancerP>([](EnhancerP& p) { p.affected = INT_MAX; })
            << PreviewRgb(128, 64, 32) << PreviewRgb(0, 0, 255);
    }

    // Runs one row on a new widget: the record is set before the source is previewed, and the size
    // is checked before any pixel is read.
    void flat()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        QFETCH(quint32, in);
        QFETCH(quint32, out);
        WidgetHandle handle = HandleOf(kind);
        handle.set(record);
        const Image result = PreviewRun(*handle.widget, PreviewFlat(in));
        QCOMPARE(int(result.GetWidth()), PreviewWidth);
        QCOMPARE(int(result.GetHeight()), PreviewHeight);
        for (int y = 0; y < PreviewHeight; ++y)
            for (int x = 0; x < PreviewWidth; ++x)
            {
                // Only the colour may change: the alpha must be the source's own at this position,
                // which a transformation that touches the top byte would break.
                const quint32 expected = (out & 0xFFFFFFu) | quint32((x + 3 * y) % 256) << 24;
                const quint32 got = ToneWidgetTest::PixelAt(result, x, y);
                // QFAIL leaves the test at the first wrong pixel and names its position and both
                // words in hexadecimal, which a plain comparison in this loop would not show.
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                         .arg(x).arg(y).arg(got, 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
            }
    }

    // Temperature previews its spin boxes: 150 as 100, 500 K as 1000 K; and
    // passes strength and tint in their order.
    void temperature_data()
    {
        // The record holds the raw values given to the widget; the three numbers are what the
        // preview is expected to work with.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("temperature");
        QTest::addColumn<int>("strength");
        QTest::addColumn<int>("tint");
        // This row and the next one use 0 and 100 in opposite places, so strength and tint passed
        // in the wrong order would give the wrong picture.
        QTest::newRow("strength 0, tint 100")
            << PreviewRecord<TemperatureP>([](TemperatureP& p) {
                   p.strength = 0;
                   p.tint = 100;
               })
            << 6500 << 0 << 100;
        QTest::newRow("strength 100, tint 0") << PreviewRecord<TemperatureP>([](TemperatureP& p) {
            p.strength = 100;
            p.tint = 0;
        }) << 6500 << 100 << 0;
        // 500 rises to 1000 and 150 falls to 100, while -30 lies within the tint's range and
        // stays.
        QTest::newRow("500 K and strength 150 as the spin boxes show them")
            << PreviewRecord<TemperatureP>([](TemperatureP& p) {
                   p.temperature = 500;
                   p.strength = 150;
                   p.tint = -30;
               })
            << 1000 << 100 << -30;
    }

    void temperature()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, temperature);
        QFETCH(int, strength);
        QFETCH(int, tint);
        WidgetHandle handle = HandleOf("temperature");
        handle.set(record);
        const Image source = ToneWidgetTest::Pattern(PreviewWidth, PreviewHeight);
        const Image result = PreviewRun(*handle.widget, source);
        const KLTemperatureCorrection correction(temperature, strength, tint);
        // The same correction with strength and tint exchanged, used only to prove that the
        // picture can tell the two orders apart.
        const KLTemperatureCorrection swapped(temperature, tint, strength);
        int differing = 0;
        for (int y = 0; y < PreviewHeight; ++y)
            for (int x = 0; x < PreviewWidth; ++x)
            {
                KLRGBA32i expected(ToneWidgetTest::PixelAt(source, x, y));
                KLRGBA32i other = expected;
                // Both corrections change their pixel in place, so each works on its own copy of
                // the source pixel.
                correction(expected);
                swapped(other);
                differing += other.argb != expected.argb;
                QCOMPARE(ToneWidgetTest::PixelAt(result, x, y), expected.argb);
            }
        // If the exchanged order gave the same picture, the comparisons above would say nothing
        // about the argument order, so at least one pixel has to differ.
        QVERIFY(differing > 0);
    }

    // With affected 0 every channel takes the common range: grey stays grey.
    void enhancerAffectedZeroKeepsGreys()
    {
        // The coloured bands are there to pull the channels' ranges apart: red covers 0..128,
        // green 40..100 and blue 32..200. Stretched by those separate ranges, the greys would pick
        // up a tint.
        WidgetHandle handle = HandleOf("colour enhancer");
        handle.set(PreviewRecord<EnhancerP>([](EnhancerP& p) { p.affected = 0; }));
        const Image source = HistogramWidgetTest::Bands(
            PreviewWidth, PreviewHeight,
            {PreviewRgb(100, 100, 100), PreviewRgb(128, 64, 32), PreviewRgb(40, 40, 40), PreviewRgb(0, 90, 200)});
        const Image result = PreviewRun(*handle.widget, source);
        for (int x = 0; x < 4; ++x)
        {
            const KLRGBA32i before(ToneWidgetTest::PixelAt(source, x, 5));
            const KLRGBA32i after(ToneWidgetTest::PixelAt(result, x, 5));
            // Coloured pixels are skipped; they only feed the histograms.
            if (before.r == before.g && before.g == before.b)
            {
                QCOMPARE(after.r, after.g);
                QCOMPARE(after.g, after.b);
                // An enhancer that did nothing would keep greys grey as well, so the grey must
                // also have moved.
                QVERIFY(after.r != before.r);
            }
        }
    }

    // The names must be ones that HandleOf knows and that PreviewDefaultsByHand compares with;
    // there, a name it does not recognise is treated as the enhancer.
    void selection_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"tint", "photo filter", "colorize", "black and white", "threshold",
                                 "colour enhancer", "temperature"})
            QTest::newRow(kind) << kind;
    }

    // A soft selection of 60 x 40 at (37, 50): outside it the pixels stay,
    // inside they move toward the adjusted pixel by the selection's weight.
    void selection()
    {
        QFETCH(QString, kind);
        // No record is set, so the widget works with its defaults, the same ones that
        // PreviewDefaultsByHand spells out.
        WidgetHandle handle = HandleOf(kind);
        const Image source = ToneWidgetTest::Pattern(PreviewWidth, PreviewHeight);
        const Image selection = ToneWidgetTest::SoftSelection(60, 40);
        const QPoint offset(37, 50);
        const Image result =
            ToneWidgetTest::PreviewOf(*handle.widget, source, selection, offset, QRect(0, 0, 60, 40));
        // Built once from the whole source, not from the selected part: the enhancer's ranges
        // count the pixels outside the selection too.
        const auto byHand = PreviewDefaultsByHand(kind, source);
        QCOMPARE(int(result.GetWidth()), PreviewWidth);
        for (int y = 0; y < PreviewHeight; ++y)
            for (int x = 0; x < PreviewWidth; ++x)
            {
                const quint32 before = ToneWidgetTest::PixelAt(source, x, y);
                // Moves the picture's coordinates into the selection's: (37, 50) becomes (0, 0),
                // and (96, 89) becomes (59, 39), the last pixel inside.
                const QPoint inSelection = QPoint(x, y) - offset;
                quint32 expected = before;
                // Outside the rectangle the expected value stays the source pixel, and the
                // selection image is not read there, as it is only 60 x 40.
                if (QRect(0, 0, 60, 40).contains(inSelection))
                {
                    // The weight is the alpha of the selection pixel, 0 to 255; it decides how far
                    // the source pixel moves toward the adjusted one.
                    const int weight = int(ToneWidgetTest::PixelAt(selection, inSelection.x(), inSelection.y()) >> 24);
                    expected = ToneWidgetTest::Mixed(before, byHand(before), weight);
                }
                const quint32 got = ToneWidgetTest::PixelAt(result, x, y);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                         .arg(x).arg(y).arg(got, 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
            }
    }

private:
    // Held by pointer so that init and cleanup can build and destroy it around each row.
    std::unique_ptr<AdjustmentWidgetFixture> m_fixture;
};

// As the test class is defined in this .cpp, its moc output is included below it.
VARNEX_TEST_MAIN(TestColorPreviews)
#include "tst_colorpreviews.moc"
