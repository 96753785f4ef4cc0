#include "KLColorModelTransformations.h"
#include "ToneProbes.h"

#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <climits>

using ToneProbes::PixelOperation;

Q_DECLARE_METATYPE(KLRGBA32i)

namespace
{
KLRGBA32i Rgba(int r, int g, int b, int a = 255)
{
    KLRGBA32i pixel;
    pixel.r = quint8(r);
    pixel.g = quint8(g);
    pixel.b = quint8(b);
    pixel.a = quint8(a);
    return pixel;
}

template <class T>
KLRGBA32i Applied(const T& transformation, KLRGBA32i pixel)
{
    transformation(pixel);
    return pixel;
}

template <class T>
PixelOperation Op(const T& transformation)
{
    return [transformation](KLRGBA32i& pixel) { transformation(pixel); };
}

// Probe pixels plus the corners of the colour cube and a few greys.
QVector<KLRGBA32i> Samples()
{
    QVector<KLRGBA32i> pixels = ToneProbes::Pixels();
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

int MaxChannelDifference(const KLRGBA32i& a, const KLRGBA32i& b)
{
    return qMax(qAbs(a.r - b.r), qMax(qAbs(a.g - b.g), qAbs(a.b - b.b)));
}

int LightnessOf(const KLRGBA32i& pixel)
{
    return (qMax(pixel.r, qMax(pixel.g, pixel.b)) + qMin(pixel.r, qMin(pixel.g, pixel.b)) + 1) / 2;
}
} // namespace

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
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 7)
                    pixels << Rgba(r, g, b, (r + g + b) & 0xFF);
        for (const KLRGBA32i& pixel : pixels)
        {
            KLRGBA32i result = pixel;
            identity(result);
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
        QTest::newRow("blue turned 480") << Op(KLHueSaturationTransformation(480, 0, 0, false)) << Rgba(0, 0, 255) << Rgba(255, 0, 0);
        QTest::newRow("lightness -100") << Op(KLHueSaturationTransformation(0, 0, -100, false)) << Rgba(12, 200, 99, 5) << Rgba(0, 0, 0, 5);
        QTest::newRow("lightness +100") << Op(KLHueSaturationTransformation(0, 0, 100, false)) << Rgba(12, 200, 99) << Rgba(255, 255, 255);
        QTest::newRow("saturation -100") << Op(KLHueSaturationTransformation(0, -100, 0, false)) << Rgba(255, 0, 0) << Rgba(128, 128, 128);
        // In colorize mode a grey pixel takes the stored hue once saturation is added.
        QTest::newRow("colorize grey") << Op(KLHueSaturationTransformation(240, 100, 0, true)) << Rgba(128, 128, 128, 30) << Rgba(0, 0, 255, 30);
        QTest::newRow("colorize red to green") << Op(KLHueSaturationTransformation(120, 0, 0, true)) << Rgba(255, 0, 0) << Rgba(0, 255, 0);
    }
    void hueSaturationRules()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(KLRGBA32i, pixel);
        QFETCH(KLRGBA32i, expected);
        KLRGBA32i result = pixel;
        operation(result);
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
        QTest::newRow("hue 720") << Op(KLHueSaturationTransformation(720, 40, 0, false)) << Op(KLHueSaturationTransformation(360, 40, 0, false));
        QTest::newRow("hue INT_MAX") << Op(KLHueSaturationTransformation(INT_MAX, 0, 0, false))
                                     << Op(KLHueSaturationTransformation(INT_MAX % 360, 0, 0, false));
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

    // A grey pixel under a negative shift stays a valid colour: the sum with
    // the pixel's hue (-1) never falls below -1.
    void greyUnderNegativeHueStaysGrey()
    {
        const KLHueSaturationTransformation shift(-30, 0, 0, false);
        QCOMPARE(Applied(shift, Rgba(128, 128, 128, 40)), Rgba(128, 128, 128, 40));
    }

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
            if (grey > 20 && grey < 235)
            {
                QVERIFY2(qAbs(result.hslHue() - colourHue) <= 3, qPrintable(ToneProbes::Describe(pixel)));
                QVERIFY2(qAbs(result.hslSaturation() - colourSaturation) <= 6, qPrintable(ToneProbes::Describe(pixel)));
            }

            // Any other amount a mixes: ((255 - a) c + a coloured) / 255, a = 127.
            KLRGBA32i mixed = pixel;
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
        const KLRGBA32i source = Rgba(100, 150, 200, 250);
        QTest::newRow("exact match") << 0 << source << true;
        QTest::newRow("red off by one") << 0 << Rgba(101, 150, 200, 250) << false;
        QTest::newRow("alpha off by one") << 0 << Rgba(100, 150, 200, 249) << false;
        QTest::newRow("within tolerance") << 10 << Rgba(90, 160, 195, 255) << true;
        QTest::newRow("blue beyond tolerance") << 10 << Rgba(90, 160, 189, 255) << false;
        QTest::newRow("alpha beyond tolerance") << 10 << Rgba(100, 150, 200, 239) << false;
        QTest::newRow("negative tolerance") << -1 << source << false;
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
        const KLTemperatureCorrection full(temperature, 200, 0);
        const KLRGBA32i result = Applied(full, Rgba(lightness, lightness, lightness, 33));
        QVERIFY2(MaxChannelDifference(result, colour) <= ModelRounding, qPrintable(ToneProbes::Describe(result)));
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
            QVERIFY2(MaxChannelDifference(unchanged, pixel) <= ModelRounding, qPrintable(ToneProbes::Describe(pixel)));
            QCOMPARE(unchanged.a, pixel.a);
            QVERIFY(qAbs(LightnessOf(Applied(warm, pixel)) - LightnessOf(pixel)) <= 1);
            QVERIFY(qAbs(LightnessOf(Applied(defaults, pixel)) - LightnessOf(pixel)) <= 1);
        }
    }

    void temperatureParametersTaken_data()
    {
        QTest::addColumn<PixelOperation>("given");
        QTest::addColumn<PixelOperation>("behavesAs");
        QTest::newRow("amount INT_MAX") << Op(KLTemperatureCorrection(2500, INT_MAX, 0)) << Op(KLTemperatureCorrection(2500, 200, 0));
        QTest::newRow("amount -50") << Op(KLTemperatureCorrection(2500, -50, 0)) << Op(KLTemperatureCorrection(2500, 0, 0));
        QTest::newRow("tint 1000") << Op(KLTemperatureCorrection(9000, 50, 1000)) << Op(KLTemperatureCorrection(9000, 50, 100));
        QTest::newRow("tint INT_MIN") << Op(KLTemperatureCorrection(9000, 50, INT_MIN)) << Op(KLTemperatureCorrection(9000, 50, -100));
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

VARNEX_TEST_MAIN(TestColorModel)
#include "tst_colormodel.moc"
