/*
 * Checks the tone transformations against formulas worked out again here, mostly channel by
 * channel. The data slots wrap each transformation in a callable and pair it with a map from
 * channel and value to the expected value, or with a second transformation that must behave the
 * same; the test slots run the pair over the probe pixels from ToneProbes. The iterative twins are
 * mapped by index over a pixel buffer on the thread pool and must equal the plain results exactly.
 * Results are cut to whole numbers, not rounded, so the order of operations in the formulas
 * matters.
 */
#include "KLIterativeTransformations.h"
#include "KLLevelsTransformations.h"
#include "KLToneTransformations.h"
#include "ToneProbes.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numeric>

using ToneProbes::ChannelMap;
using ToneProbes::PixelOperation;

namespace
{
// Takes a long long so that a result far outside the channel range can be limited before it is
// narrowed to int.
int Clamp255(long long v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

// Linear levels map with gamma 1: below the input range the output low, above
// it the output high, in between the straight line between them.
int Linear(int v, int il, int ih, int ol, int oh)
{
    // il has to be below ih, since a value equal to both would reach the division with a divisor
    // of 0; the rows with equal limits therefore write out their own maps. The division drops the
    // fraction towards ol: 100 in 0..255 onto 30..220 gives 30 + 19000 / 255 = 104. A falling
    // output range works too, as oh - ol is then negative.
    if (v < il)
        return ol;
    if (v > ih)
        return oh;
    return ol + (v - il) * (oh - ol) / (ih - il);
}

// The first argument of a channel map is the channel, 0 red, 1 green and 2 blue, and the second
// its value.
int Identity(int, int v)
{
    return v;
}

// Parameters that leave the image unchanged, so a case sets only what it tests. Row 0 is the
// master range for all channels and rows 1 to 3 belong to red, green and blue, which means row c +
// 1 goes with channel c of a channel map. The first entry of a pair is the low limit, the second
// the high one.
struct Levels
{
    int input[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    int output[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    double gamma[4] = {1.0, 1.0, 1.0, 1.0};

    KLLevelsTransformation Make() const { return KLLevelsTransformation(input, output, gamma); }
};

// The lambda holds its own copy of the transformation, because the rows are run after the data
// slot and its local objects are gone. Changing or reusing the original afterwards does not alter
// a row already added.
template <class T>
PixelOperation Op(const T& transformation)
{
    return [transformation](KLRGBA32i& pixel) { transformation(pixel); };
}

KLRGBA32i Rgb(int r, int g, int b)
{
    KLRGBA32i pixel;
    pixel.r = quint8(r);
    pixel.g = quint8(g);
    pixel.b = quint8(b);
    pixel.a = 255;
    return pixel;
}

// The colour balance weight of one tonal range at level i, in single precision
// with the exponential in double precision.
float BellWeight(int i, float weight, float coefficient, float centre)
{
    // A bell curve that is highest at the centre, where d is 0 and the result is the weight
    // itself. At level 0 with centre 80 the exponent is -0.00055 x 6400 = -3.52, which leaves
    // about 0.013 of the 0.43. The casts are part of the expected result: another precision could
    // move a sum across a whole number and change the entry by one.
    const float d = float(i) - centre;
    return weight * float(std::exp(double(coefficient * (d * d))));
}

int BalanceEntry(int i, const int shifts[3])
{
    // Black and white stay fixed whatever the shifts are; the bells alone would still move them a
    // little, and by a great deal with extreme shifts.
    if (i == 0 || i == 255)
        return i;
    float shift = 0.0f;
    // The three shifts act around levels 80, 127.5 and 176, and their bells overlap, so a level
    // can be moved by all of them. With shifts 0, 50, 0, level 127 gets 50 x 0.7399 = 36.996, and
    // 163.996 is cut to 163.
    shift += float(shifts[0]) * BellWeight(i, 0.43f, -0.00055f, 80.0f);
    shift += float(shifts[1]) * BellWeight(i, 0.74f, -0.0004f, 127.5f);
    shift += float(shifts[2]) * BellWeight(i, 0.43f, -0.00055f, 176.0f);
    const float value = float(i) + shift;
    // The limits are tested while the value is still a float, since with shifts near INT_MAX it
    // can be too large for the conversion to int to be defined.
    if (value >= 255.0f)
        return 255;
    return value <= 0.0f ? 0 : int(value);
}

// Maps an iterative twin over a buffer of pixels on the pool.
using BufferOperation = std::function<void(QVector<KLRGBA32i>&)>;

// The twin works on an index, not on a pixel, so the map runs over a list of the indices 0 to size
// - 1. Each index occurs once, so no two calls are given the same pixel.
template <class Iterative>
BufferOperation RunIterative(Iterative twin)
{
    return [twin](QVector<KLRGBA32i>& buffer) mutable {
        QVector<int> indices(buffer.size());
        std::iota(indices.begin(), indices.end(), 0);
        // The buffer has to be set before the map starts, as the calls on the pool reach the
        // pixels through it. The non-const data() also detaches the vector, so another QVector
        // sharing its contents keeps the old pixels. The lambda is mutable because this call
        // changes the captured twin.
        twin.SetProcessingBuffer(buffer.data());
        // The blocking form returns only when all indices are done, so the caller can read the
        // buffer at once and neither the indices nor the pixels go away while they are in use.
        QtConcurrent::blockingMap(indices, twin);
    };
}
} // namespace

// addColumn and QFETCH need the type known to Qt's meta type system, and the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(BufferOperation)

class TestToneTransform : public QObject
{
    Q_OBJECT
private slots:
    void levels_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<ChannelMap>("expected");

        QTest::newRow("default") << Op(KLLevelsTransformation()) << ChannelMap(Identity);
        QTest::newRow("explicit identity") << Op(Levels().Make()) << ChannelMap(Identity);
        {
            Levels l;
            l.output[0][0] = 255;
            l.output[0][1] = 0;
            QTest::newRow("master output inverted") << Op(l.Make()) << ChannelMap([](int, int v) { return 255 - v; });
        }
        {
            // Each channel gets a different kind of range, so a mixed-up row or channel shows.
            // Blue falls while its input rises: 60 gives 250 + 30 x -240 / 60 = 130.
            Levels l;
            l.input[1][0] = 50;
            l.input[1][1] = 200;
            l.output[2][0] = 40;
            l.output[2][1] = 180;
            l.input[3][0] = 30;
            l.input[3][1] = 90;
            l.output[3][0] = 250;
            l.output[3][1] = 10;
            QTest::newRow("per channel ranges") << Op(l.Make()) << ChannelMap([](int c, int v) {
                if (c == 0)
                    return Linear(v, 50, 200, 0, 255);
                if (c == 1)
                    return Linear(v, 0, 255, 40, 180);
                return Linear(v, 30, 90, 250, 10);
            });
        }
        {
            // The order is visible at red 0: the channel's output range makes it 30, and the
            // master's input range turns that into 10 x 255 / 215 = 11. With the master first the
            // result would be 30.
            Levels l;
            l.input[0][0] = 20;
            l.input[0][1] = 235;
            l.output[1][0] = 30;
            l.output[1][1] = 220;
            QTest::newRow("channel then master") << Op(l.Make()) << ChannelMap([](int c, int v) {
                const int channel = c == 0 ? Linear(v, 0, 255, 30, 220) : v;
                return Linear(channel, 20, 235, 0, 255);
            });
        }
        // The exponent is 1 / gamma, so a gamma above 1 brightens: with 2.0, level 64 becomes
        // 127.75, cut to 127. The values 0.01 and 9.99 are the ends of the range that the levels
        // accept.
        const double gammas[] = {2.0, 0.45, 0.01, 9.99};
        for (double g : gammas)
        {
            Levels l;
            l.gamma[0] = g;
            QTest::newRow(qPrintable(QStringLiteral("master gamma %1").arg(g))) << Op(l.Make()) << ChannelMap([g](int, int v) {
                return Clamp255((long long)(std::pow(v / 255.0, 1.0 / g) * 255));
            });
        }
        {
            // The gamma acts on the index before the input range.
            Levels l;
            // Green 64 becomes 127 by the gamma and then 27 x 255 / 100 = 68 by the input range.
            // With the range first, 64 would lie below 100 and end as 0.
            l.gamma[2] = 2.0;
            l.input[2][0] = 100;
            l.input[2][1] = 200;
            QTest::newRow("gamma before input range") << Op(l.Make()) << ChannelMap([](int c, int v) {
                if (c != 1)
                    return v;
                return Linear(int(std::pow(v / 255.0, 0.5) * 255), 100, 200, 0, 255);
            });
        }
        {
            // Equal input limits make a step; the value at the limit starts the ramp.
            Levels l;
            l.input[0][0] = 100;
            l.input[0][1] = 100;
            l.output[0][0] = 20;
            l.output[0][1] = 230;
            QTest::newRow("equal input limits") << Op(l.Make()) << ChannelMap([](int, int v) { return v <= 100 ? 20 : 230; });
        }
        {
            Levels l;
            // No value lies above a limit of 255, so the upper side of the step is never reached
            // and the whole channel takes the output low, 0.
            l.input[0][0] = 255;
            l.input[0][1] = 255;
            QTest::newRow("equal input limits at 255") << Op(l.Make()) << ChannelMap([](int, int) { return 0; });
        }
        {
            // Limits from a damaged record are taken within 0..255.
            Levels l;
            // Each limit is brought to the nearest end by itself, -50 to 0 and 1000000 to 255,
            // which leaves the full range on both sides and so the identity.
            l.input[1][0] = -50;
            l.input[1][1] = 1000000;
            l.output[1][0] = std::numeric_limits<int>::min();
            l.output[1][1] = std::numeric_limits<int>::max();
            QTest::newRow("limits outside 0..255") << Op(l.Make()) << ChannelMap(Identity);
        }
    }
    void levels()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(ChannelMap, expected);
        QCOMPARE(ToneProbes::FirstMismatch(operation, expected), QString());
    }

    void levelsBuilt_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<ChannelMap>("expected");

        const int filters[][3] = {{200, 100, 50}, {0, 255, 0}, {255, 255, 255}, {0, 0, 0}};
        for (const auto& filterChannel : filters)
        {
            const KLRGBA32i filter = Rgb(filterChannel[0], filterChannel[1], filterChannel[2]);
            for (int density : {0, 30, 50, 100, INT_MIN, INT_MAX})
            {
                // The density is limited before it is multiplied, as INT_MAX x 255 would overflow.
                // The step to 0..255 is cut as well: density 30 gives 76, not 76.5.
                const int d = std::clamp(density, 0, 100) * 255 / 100;
                const int channel[3] = {filterChannel[0], filterChannel[1], filterChannel[2]};
                QTest::newRow(qPrintable(QStringLiteral("photo filter %1 %2 %3 density %4")
                                             .arg(channel[0]).arg(channel[1]).arg(channel[2]).arg(density)))
                    << Op(KLPhotoFilterTransformation(filter, density)) << ChannelMap([=](int c, int v) {
                           // Mixes the value with its filtered version, each product cut
                           // separately. With filter channel 200 and density 30, value 100 is
                           // filtered to 78 and becomes (179 x 100 + 76 x 78) / 255 = 93. The
                           // capture by value copies the channel array too, which the row needs
                           // after this loop has ended.
                           return ((255 - d) * v + d * (v * channel[c] / 255)) / 255;
                       });
            }
        }

        const KLRGBA32i dark = Rgb(10, 20, 30);
        const KLRGBA32i light = Rgb(250, 200, 100);
        const int darkChannel[3] = {10, 20, 30};
        const int lightChannel[3] = {250, 200, 100};
        for (int amount : {0, 40, 100})
        {
            QTest::newRow(qPrintable(QStringLiteral("tint amount %1").arg(amount)))
                << Op(KLTintRGB32(dark, light, amount)) << ChannelMap([=](int c, int v) {
                       // The amount moves both ends of the line: from goes from 0 to the dark tone
                       // and to goes from 255 to the light one. At amount 40 red runs from 4 to
                       // 253, so value 100 becomes 4 + 24900 / 255 = 101. Amount 0 leaves 0 and
                       // 255 and thus the identity.
                       const int from = amount * darkChannel[c] / 100;
                       const int to = amount * (lightChannel[c] - 255) / 100 + 255;
                       return from + v * (to - from) / 255;
                   });
        }

        Levels stretch;
        stretch.input[0][0] = 20;
        stretch.input[0][1] = 220;
        stretch.input[2][0] = 5;
        stretch.input[2][1] = 150;
        const KLLevelsTransformation stretchLevels = stretch.Make();
        QTest::newRow("colour enhancer default") << Op(KLColorEnhancerTransformation()) << ChannelMap(Identity);
        for (int amount : {0, 60, 100})
        {
            KLColorEnhancerTransformation enhancer;
            enhancer.SetLevels(stretchLevels);
            enhancer.SetAmountData(amount);
            QTest::newRow(qPrintable(QStringLiteral("colour enhancer amount %1").arg(amount)))
                << Op(enhancer) << ChannelMap([=](int c, int v) {
                       // Green passes its own range before the master range, and the stretched
                       // value is then mixed with the original by percent. At amount 60, green 100
                       // becomes 167, then 187, and the result is (40 x 100 + 60 x 187) / 100 =
                       // 152.
                       const int channel = c == 1 ? Linear(v, 5, 150, 0, 255) : v;
                       const int stretched = Clamp255(Linear(channel, 20, 220, 0, 255));
                       return ((100 - amount) * v + amount * stretched) / 100;
                   });
        }
    }
    void levelsBuilt()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(ChannelMap, expected);
        QCOMPARE(ToneProbes::FirstMismatch(operation, expected), QString());
    }

    void perChannelTables_data()
    {
        QTest::addColumn<PixelOperation>("operation");
        QTest::addColumn<ChannelMap>("expected");

        QTest::newRow("exposure identity") << Op(KLExposureTransformation(0, 0)) << ChannelMap(Identity);
        const double exposures[][2] = {{5, 0.1}, {-7.5, 0.3}, {20, -0.25}, {-19, 0.3}};
        for (const auto& e : exposures)
        {
            // Exposure is a straight line with slope k and offset s. For exposure 5 and offset
            // 0.1, k is about 1.25 and s is 25.5, so value 100 becomes 150.
            const double k = e[0] / 20.0001 + 1;
            const double s = e[1] * 255;
            QTest::newRow(qPrintable(QStringLiteral("exposure %1 offset %2").arg(e[0]).arg(e[1])))
                << Op(KLExposureTransformation(e[0], e[1])) << ChannelMap([=](int, int v) {
                       const double x = v * k + s;
                       return x <= 0 ? 0 : (x >= 255 ? 255 : int(x));
                   });
        }
        // The slope is exactly 0 here, so the input drops out and the values 0 to 254 all become
        // 0.2 x 255 = 51. Only 255 is expected to keep its value.
        QTest::newRow("exposure k = 0") << Op(KLExposureTransformation(-20.0001, 0.2))
                                        << ChannelMap([](int, int v) { return v == 255 ? 255 : 51; });

        // Each pair is the gamma given and the gamma it must act as. The accepted range is 0.01 to
        // 5, so 7 acts as 5, and 0 and -3 act as 0.01, which also keeps 1 / gamma finite.
        const double gammas[][2] = {{1.0, 1.0}, {2.2, 2.2}, {0.5, 0.5}, {7, 5}, {0, 0.01}, {-3, 0.01}};
        for (const auto& g : gammas)
        {
            const double effective = g[1];
            QTest::newRow(qPrintable(QStringLiteral("gamma %1").arg(g[0])))
                << Op(KLGammaCorrectionTransformation(g[0])) << ChannelMap([=](int, int v) {
                       return Clamp255((long long)(std::pow(v / 255.0, 1.0 / effective) * 255));
                   });
        }

        // Below k = 0 the table is a threshold at -s / k.
        QTest::newRow("exposure k < 0") << Op(KLExposureTransformation(-40, 0.5))
                                        << ChannelMap([](int, int v) { return v <= 127 ? 0 : 255; });

        const int contrasts[][2] = {{0, 0}, {50, 30}, {-80, 110}, {127, 127}, {-127, -127}, {20, -60}};
        for (const auto& bc : contrasts)
        {
            // Both settings are first turned into whole percents, with the fraction cut: 50
            // becomes 39 and 30 becomes 23. Doing this in floating point would give slightly
            // different tables.
            const int b = bc[0] * 100 / 127;
            const double k = (bc[1] * 100 / 127) * 255 / 100.0;
            const double factor = (k + 255) * 259 / ((259 - k) * 255);
            QTest::newRow(qPrintable(QStringLiteral("brightness %1 contrast %2").arg(bc[0]).arg(bc[1])))
                << Op(KLBrightnessContrastTransformation(bc[0], bc[1])) << ChannelMap([=](int, int v) {
                       // The brightness is added both before the scaling around 128 and after it,
                       // so without contrast it counts twice. For brightness 50 and contrast 30
                       // the factor is about 1.59, and value 100 becomes 11 x 1.59 + 167 = 184. At
                       // contrast -127 the factor is 0 and every value becomes 128 + b.
                       const double x = (v + b - 128) * factor + 128 + b;
                       return x <= 0 ? 0 : (x >= 255 ? 255 : int(x));
                   });
        }

        QTest::newRow("posterize 2") << Op(KLPosterizeTransformation(2)) << ChannelMap([](int, int v) { return v < 128 ? 0 : 255; });
        for (int n : {3, 4, 7, 255, 256})
        {
            QTest::newRow(qPrintable(QStringLiteral("posterize %1").arg(n)))
                << Op(KLPosterizeTransformation(n)) << ChannelMap([=](int, int v) {
                       // The minimum is needed for v = 255, where v * n / 255 is n, one past the
                       // last level. With four levels, 128 falls into level 2 and becomes 2 x 255
                       // / 3 = 170, while 255 is held at level 3 and stays 255.
                       const int level = std::min(n - 1, v * n / 255);
                       return level * 255 / (n - 1);
                   });
        }

        const int none[3] = {0, 0, 0};
        QTest::newRow("colour balance zero") << Op(KLColorBalanceTransformation(none, none, none)) << ChannelMap(Identity);
        const int red[3] = {30, -20, 10};
        const int green[3] = {0, 50, 0};
        const int blue[3] = {-100, 0, 100};
        QTest::newRow("colour balance shifts") << Op(KLColorBalanceTransformation(red, green, blue)) << ChannelMap([=](int c, int v) {
            return BalanceEntry(v, c == 0 ? red : (c == 1 ? green : blue));
        });
        // Even far from the centres the bells are above 0, and multiplied by such shifts they
        // outweigh any level. Each value between the ends therefore goes fully to 255 or to 0,
        // while the unshifted blue shows that the channels do not affect each other.
        const int most[3] = {INT_MAX, INT_MAX, INT_MAX};
        const int least[3] = {INT_MIN, INT_MIN, INT_MIN};
        QTest::newRow("colour balance extreme shifts") << Op(KLColorBalanceTransformation(most, least, none))
                                                       << ChannelMap([](int c, int v) {
                                                              if (v == 0 || v == 255 || c == 2)
                                                                  return v;
                                                              return c == 0 ? 255 : 0;
                                                          });
    }
    void perChannelTables()
    {
        QFETCH(PixelOperation, operation);
        QFETCH(ChannelMap, expected);
        QCOMPARE(ToneProbes::FirstMismatch(operation, expected), QString());
    }

    void blackAndWhite_data()
    {
        QTest::addColumn<bool>("lightness");
        QTest::addColumn<float>("red");
        QTest::addColumn<float>("green");
        QTest::addColumn<float>("blue");
        QTest::newRow("red only") << false << 1.0f << 0.0f << 0.0f;
        QTest::newRow("luma weights") << false << 0.299f << 0.587f << 0.114f;
        QTest::newRow("heavy weights") << false << 0.9f << 0.8f << 0.7f;
        QTest::newRow("negative weight") << false << 0.5f << -0.4f << 0.6f;
        QTest::newRow("lightness") << true << 0.333f << 0.333f << 0.333f;
        QTest::newRow("lightness green") << true << 0.0f << 1.0f << 0.0f;
        // A weight of 1e30 or infinity drives any channel value above 0 to 255. For value 0 the
        // infinite weight gives 0 x infinity, which is NaN and has to count as 0.
        QTest::newRow("weights beyond float range") << true << 1e30f << std::numeric_limits<float>::infinity() << 0.0f;
        QTest::newRow("NaN weight") << false << std::numeric_limits<float>::quiet_NaN() << 0.0f << 1.0f;
    }
    void blackAndWhite()
    {
        QFETCH(bool, lightness);
        QFETCH(float, red);
        QFETCH(float, green);
        QFETCH(float, blue);
        auto base = [&](int v) {
            if (!lightness)
                return float(v);
            // CIE lightness of the channel value, scaled to 0..255.
            const float x = float(v) / 255.0f;
            // Dark values use the straight part of the curve and the others the cube root. The
            // factor 2.55 takes lightness 0..100 to 0..255, so value 128 comes out at about 194.
            return (x > 0.008856f ? std::pow(x, 1.0f / 3.0f) * 116.0f - 16.0f : x * 903.3f) * 2.55f;
        };
        auto weighted = [&](int v, float weight) {
            const float x = base(v) * weight;
            // Each channel's share is limited and cut before the sum. Luma weights therefore turn
            // grey 100 into 29 + 58 + 11 = 98, and a negative weight adds 0 instead of darkening
            // the others. NaN fails both comparisons and gives 0, so it never reaches the
            // conversion to int.
            return x >= 255.0f ? 255 : (x > 0.0f ? int(x) : 0);
        };
        const KLBlackAndWhiteTransformation transformation(lightness, red, green, blue);
        for (const KLRGBA32i& probe : ToneProbes::Pixels())
        {
            KLRGBA32i pixel = probe;
            transformation(pixel);
            // The sum of three shares can be as high as 765, as with the heavy weights on a bright
            // pixel, so it is limited once more.
            const int grey = Clamp255(weighted(probe.r, red) + weighted(probe.g, green) + weighted(probe.b, blue));
            QCOMPARE(int(pixel.r), grey);
            QCOMPARE(int(pixel.g), grey);
            QCOMPARE(int(pixel.b), grey);
            QCOMPARE(pixel.a, probe.a);
        }
    }

    // Parameters from documents and batch files that the arithmetic cannot take
    // behave as the nearest parameter it can.
    void parametersTakenWithinRange_data()
    {
        QTest::addColumn<PixelOperation>("given");
        QTest::addColumn<PixelOperation>("behavesAs");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        QTest::newRow("exposure NaN") << Op(KLExposureTransformation(nan, 0.1)) << Op(KLExposureTransformation(0, 0.1));
        QTest::newRow("offset NaN") << Op(KLExposureTransformation(3, nan)) << Op(KLExposureTransformation(3, 0));
        // With slope 0 the offset alone sets the result, so a huge one must end at 255 or 0 and
        // not at whatever converting 1e300 to int would give.
        QTest::newRow("k = 0, huge offset") << Op(KLExposureTransformation(-20.0001, 1e300)) << Op(KLExposureTransformation(-20.0001, 1.0));
        QTest::newRow("k = 0, huge negative offset") << Op(KLExposureTransformation(-20.0001, -1e300)) << Op(KLExposureTransformation(-20.0001, 0.0));
        QTest::newRow("huge exposure") << Op(KLExposureTransformation(1e300, 0)) << Op(KLExposureTransformation(1e6, 0));
        QTest::newRow("infinite offset") << Op(KLExposureTransformation(0, inf)) << Op(KLExposureTransformation(0, 2));
        QTest::newRow("gamma NaN") << Op(KLGammaCorrectionTransformation(nan)) << Op(KLGammaCorrectionTransformation(0.01));
        QTest::newRow("gamma infinite") << Op(KLGammaCorrectionTransformation(inf)) << Op(KLGammaCorrectionTransformation(5));
        {
            Levels l;
            Levels n;
            l.gamma[3] = 10;
            n.gamma[3] = 9.99;
            QTest::newRow("levels gamma 10") << Op(l.Make()) << Op(n.Make());
            // The two sets are reused, since each row has its own copy of what Make returned. The
            // last row changes only l, so n still has gamma 0.01 there.
            l.gamma[3] = nan;
            n.gamma[3] = 0.01;
            QTest::newRow("levels gamma NaN") << Op(l.Make()) << Op(n.Make());
            l.gamma[3] = 0;
            QTest::newRow("levels gamma 0") << Op(l.Make()) << Op(n.Make());
        }
        QTest::newRow("brightness beyond 127") << Op(KLBrightnessContrastTransformation(INT_MAX, 10))
                                               << Op(KLBrightnessContrastTransformation(127, 10));
        // A scaled contrast of 102 would put the factor's pole (259) inside the
        // range and turn the image over.
        QTest::newRow("contrast 130") << Op(KLBrightnessContrastTransformation(0, 130)) << Op(KLBrightnessContrastTransformation(0, 127));
        QTest::newRow("contrast INT_MIN") << Op(KLBrightnessContrastTransformation(-5, INT_MIN))
                                          << Op(KLBrightnessContrastTransformation(-5, -127));
        QTest::newRow("posterize 1") << Op(KLPosterizeTransformation(1)) << Op(KLPosterizeTransformation(2));
        QTest::newRow("posterize 0") << Op(KLPosterizeTransformation(0)) << Op(KLPosterizeTransformation(2));
        QTest::newRow("posterize negative") << Op(KLPosterizeTransformation(-40)) << Op(KLPosterizeTransformation(2));
        QTest::newRow("posterize 1000") << Op(KLPosterizeTransformation(1000)) << Op(KLPosterizeTransformation(256));
        // With 256 levels each value is its own level: 254 x 256 / 255 is cut to 254, and 255 is
        // held at level 255.
        QTest::newRow("posterize 256 is identity") << Op(KLPosterizeTransformation(256)) << Op(KLLevelsTransformation());
        const KLRGBA32i filter = Rgb(90, 180, 250);
        QTest::newRow("photo filter density 250") << Op(KLPhotoFilterTransformation(filter, 250)) << Op(KLPhotoFilterTransformation(filter, 100));
        // Default levels serve as the identity in these rows: a negative density or tint amount
        // has to count as 0 and leave the image unchanged.
        QTest::newRow("photo filter density -10") << Op(KLPhotoFilterTransformation(filter, -10)) << Op(KLLevelsTransformation());
        QTest::newRow("tint amount INT_MAX") << Op(KLTintRGB32(filter, Rgb(255, 255, 0), INT_MAX))
                                             << Op(KLTintRGB32(filter, Rgb(255, 255, 0), 100));
        QTest::newRow("tint amount -1") << Op(KLTintRGB32(filter, Rgb(255, 255, 0), -1)) << Op(KLLevelsTransformation());
        {
            Levels stretch;
            // Halving the output makes the enhancer's effect plain, so an amount wrongly taken as
            // 0 could not pass for 100.
            stretch.output[0][1] = 128;
            KLColorEnhancerTransformation over;
            over.SetLevels(stretch.Make());
            over.SetAmountData(INT_MAX);
            KLColorEnhancerTransformation full;
            full.SetLevels(stretch.Make());
            full.SetAmountData(100);
            QTest::newRow("enhancer amount INT_MAX") << Op(over) << Op(full);
            // The row above keeps its copy with INT_MAX, so the object can be changed for the next
            // one. A negative amount must switch the levels off completely, which equals an
            // enhancer with no levels set.
            over.SetAmountData(-30);
            QTest::newRow("enhancer amount -30") << Op(over) << Op(KLColorEnhancerTransformation());
        }
    }
    void parametersTakenWithinRange()
    {
        QFETCH(PixelOperation, given);
        QFETCH(PixelOperation, behavesAs);
        QCOMPARE(ToneProbes::FirstDifference(given, behavesAs), QString());
    }

    void copiesKeepTheirTables()
    {
        Levels l;
        l.output[0][0] = 255;
        l.output[0][1] = 0;
        KLLevelsTransformation inverted = l.Make();
        KLLevelsTransformation copy(inverted);
        KLLevelsTransformation assigned;
        assigned = inverted;
        // The source is replaced after both copies are made. If a copy merely referred to the
        // source's table, it would now leave 10, 20, 30 unchanged instead of giving 245, 235, 225.
        inverted = KLLevelsTransformation();
        KLRGBA32i a = Rgb(10, 20, 30);
        KLRGBA32i b = a;
        copy(a);
        assigned(b);
        QCOMPARE(a, Rgb(245, 235, 225));
        QCOMPARE(b, Rgb(245, 235, 225));
    }

    // Every iterative twin, mapped over a buffer on the pool, gives exactly what
    // its plain transformation gives.
    void iterativeTwins_data()
    {
        // Both entries of a row are built from the same arguments, so any difference comes from
        // the twin or from the way it runs on the pool, not from the parameters.
        QTest::addColumn<PixelOperation>("plain");
        QTest::addColumn<BufferOperation>("iterative");

        QTest::newRow("black and white") << Op(KLBlackAndWhiteTransformation(true, 0.2f, 0.5f, 0.3f))
                                         << RunIterative(KLIterativeBlackAndWhiteTransformation(true, 0.2f, 0.5f, 0.3f));
        QTest::newRow("brightness contrast") << Op(KLBrightnessContrastTransformation(40, -70))
                                             << RunIterative(KLIterativeBrightnessContrastTransformation(40, -70));
        const int red[3] = {30, -20, 10};
        const int green[3] = {0, 50, 0};
        const int blue[3] = {-100, 0, 100};
        QTest::newRow("colour balance") << Op(KLColorBalanceTransformation(red, green, blue))
                                        << RunIterative(KLIterativeColorBalanceTransformation(red, green, blue));
        QTest::newRow("colorize") << Op(KLColorizeTransformation(Rgb(200, 60, 30), 70))
                                  << RunIterative(KLIterativeColorizeTransformation(Rgb(200, 60, 30), 70));
        // The four curves all differ, so a twin that took them in another order would give other
        // pixels than the plain transformation.
        const QVector<QPoint> curves[4] = {{QPoint(0, 0), QPoint(255, 255)},
                                           {QPoint(0, 20), QPoint(100, 160), QPoint(255, 230)},
                                           {QPoint(0, 255), QPoint(255, 0)},
                                           {QPoint(0, 0), QPoint(60, 30), QPoint(190, 220), QPoint(255, 255)}};
        QTest::newRow("curves") << Op(KLCurvesTransformation(curves)) << RunIterative(KLIterativeCurvesTransformation(curves));
        QTest::newRow("exposure") << Op(KLExposureTransformation(4.5, -0.1)) << RunIterative(KLIterativeExposureTransformation(4.5, -0.1));
        QTest::newRow("gamma") << Op(KLGammaCorrectionTransformation(1.8)) << RunIterative(KLIterativeGammaCorrectionTransformation(1.8));
        QTest::newRow("hue saturation") << Op(KLHueSaturationTransformation(75, 30, -10, false))
                                        << RunIterative(KLIterativeHueSaturationTransformation(75, 30, -10, false));
        Levels l;
        l.input[0][0] = 12;
        l.output[2][1] = 200;
        l.gamma[1] = 1.7;
        QTest::newRow("levels") << Op(l.Make()) << RunIterative(KLIterativeLevelsTransformation(l.input, l.output, l.gamma));
        QTest::newRow("photo filter") << Op(KLPhotoFilterTransformation(Rgb(236, 138, 0), 45))
                                      << RunIterative(KLIterativePhotoFilterTransformation(Rgb(236, 138, 0), 45));
        QTest::newRow("posterize") << Op(KLPosterizeTransformation(5)) << RunIterative(KLIterativePosterizeTransformation(5));
        QTest::newRow("replace colour") << Op(KLReplaceColorTransformation(Rgb(128, 128, 128), Rgb(1, 2, 3), 100))
                                        << RunIterative(KLIterativeReplaceColorTransformation(Rgb(128, 128, 128), Rgb(1, 2, 3), 100));
    }
    void iterativeTwins()
    {
        QFETCH(PixelOperation, plain);
        QFETCH(BufferOperation, iterative);
        const QVector<KLRGBA32i> probes = ToneProbes::Pixels();
        // The buffer starts with the same contents as the probes and is changed in place, while
        // probes keeps the inputs from which the plain results are worked out below.
        QVector<KLRGBA32i> buffer = probes;
        iterative(buffer);
        for (int i = 0; i < probes.size(); ++i)
        {
            KLRGBA32i expected = probes.at(i);
            plain(expected);
            QCOMPARE(buffer.at(i), expected);
        }
    }

    void iterativeCopySharesBuffer()
    {
        KLIterativeGammaCorrectionTransformation twin(2.0);
        KLRGBA32i buffer[2] = {Rgb(64, 64, 64), Rgb(0, 255, 100)};
        twin.SetProcessingBuffer(buffer);
        // The copy is made after the buffer is set and has to work on that same buffer, as the
        // pool calls a copy of the function object it is given. It is const, so applying it must
        // not need a change to the twin itself.
        const KLIterativeGammaCorrectionTransformation copy(twin);
        copy(1);
        KLRGBA32i expected = Rgb(0, 255, 100);
        // For gamma 2.0 the ends 0 and 255 stay and 100 becomes 159, so the pixel does change and
        // a copy that wrote elsewhere would be noticed. The first pixel must stay as it was, since
        // only index 1 was called.
        KLGammaCorrectionTransformation(2.0)(expected);
        QCOMPARE(buffer[1], expected);
        QCOMPARE(buffer[0], Rgb(64, 64, 64));
    }
};

VARNEX_TEST_MAIN(TestToneTransform)
#include "tst_tonetransform.moc"
