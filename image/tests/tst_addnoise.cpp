/*
 * Checks the add-noise processing against a naive model: one helper redraws the expected noise
 * from the same random start, another composes it with a pixel in integer arithmetic. A test fills
 * or leaves empty the two noise caches, runs the processing on a 300 x 200 image or a smaller one,
 * then compares the result, the caches and the reported progress. The progress range tells whether
 * noise was drawn, since drawing adds one step per 128 x 128 tile to one step per row. Images live
 * in the tile store, which is created before and released after each test function.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingNoise.h"

#include <QtTest/QtTest>

#include <random>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;
using NoiseProcessing = KLAddNoiseProcessing;

// The noise grid of width x height drawn from a random start: four draws a pixel, red,
// green, blue, alpha, pixels visited tile by tile (rows of tiles from the
// top, tiles from the left) and row by row inside a tile.
Grid NoiseExpectedDraws(int width, int height, quint32 start, bool gaussian)
{
    std::mt19937 engine(start);
    std::uniform_int_distribution<int> uniform[4];
    for (auto& u : uniform)
        u = std::uniform_int_distribution<int>(0, 255);
    // Each channel has a distribution of its own because a normal distribution may keep state
    // between calls; one shared by the channels could give other values from the same engine.
    std::normal_distribution<double> normal[4];
    for (auto& n : normal)
        n = std::normal_distribution<double>(255.0, 255.0);
    const auto draw = [&](int c) {
        if (!gaussian)
            return uniform[c](engine);
        // Truncated toward zero first, then clamped, so draws below 1 become 0 and draws from 255
        // up become 255.
        return std::clamp(int(normal[c](engine)), 0, 255);
    };
    Grid grid = FilterTest::Uniform(width, height, 0);
    for (int ty = 0; ty * 128 < height; ++ty)
        for (int tx = 0; tx * 128 < width; ++tx)
            for (int y = ty * 128; y < std::min(height, ty * 128 + 128); ++y)
                for (int x = tx * 128; x < std::min(width, tx * 128 + 128); ++x)
                {
                    KLRGBA32i& p = grid.At(x, y);
                    // The four channels share one engine, so the order of these statements is part
                    // of the expected sequence.
                    p.r = quint8(draw(0));
                    p.g = quint8(draw(1));
                    p.b = quint8(draw(2));
                    p.a = quint8(draw(3));
                }
    return grid;
}

// Source-over of noise s onto pixel d at amount percent.
KLRGBA32i NoiseComposed(const KLRGBA32i& s, const KLRGBA32i& d, int amount, bool keepAlpha)
{
    // The percentage becomes a fraction of 256 first: amount 50 gives 128, and noise alpha 192
    // then gives sa = 96.
    const int sa = (s.a * (amount * 256 / 100)) >> 8;
    const int b = d.a * (255 - sa);
    const int a = (sa * 255 + b) / 255;
    // Also taken when alpha is to be kept: a fully transparent result loses its colour as well,
    // and the division by a below is avoided.
    if (a == 0)
        return KLRGBA32i(0u);
    KLRGBA32i out = d;
    // The minimum is needed because a was truncated. With sa = 96 and d.a = 64, b is 10176 and a
    // is 135; a channel of 255 in both noise and pixel then gives 256 before the limit, while
    // noise 0 over 255 gives 75.
    for (int c = 0; c < 3; ++c)
        FilterTest::SetChannel(out, c,
                               std::min(255, (sa * FilterTest::Channel(s, c) * 255 + FilterTest::Channel(d, c) * b)
                                                 / (std::min(a, 255) * 255)));
    // The colours above are weighted with the composed alpha in both cases; keepAlpha only decides
    // whether that alpha is stored.
    if (!keepAlpha)
        out.a = quint8(std::min(a, 255));
    return out;
}

// Owned by the test rather than by the processing, so that a cache can be preset before a run and
// carried from one run to the next.
struct NoiseCaches
{
    QReadWriteLock lock;
    Image uniform;
    Image gaussian;
};

struct NoiseRun
{
    Image result;
    int maximum = 0;
    QVector<int> values;
};

// cancelAt > 0: the cancel flag is set when the progress reaches it.
NoiseRun RunNoise(const NoiseProcessing::AddNoiseData& data, NoiseCaches& caches, int cancelAt = 0)
{
    QReadWriteLock guard;
    bool cancel = false;
    NoiseProcessing processing(guard, cancel, caches.lock, caches.uniform, caches.gaussian);
    NoiseRun run;
    // Connected without a context object, so the lambda runs inside the emit and the flag is set
    // before the processing goes on.
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged, [&](int value) {
        run.values.append(value);
        if (value == cancelAt)
        {
            // The flag is shared with the processing, which was given the same guard, so it is
            // written under the write lock.
            QWriteLocker locker(&guard);
            cancel = true;
        }
    });
    run.result = processing.run(data);
    run.maximum = processing.GetMaximumRange();
    return run;
}

NoiseProcessing::AddNoiseData NoiseData(const Grid& source, int amount, int distribution, bool keepAlpha)
{
    NoiseProcessing::AddNoiseData data;
    data.source = FilterTest::ToImage(source);
    data.amount = amount;
    data.distribution = distribution;
    data.keepAlpha = keepAlpha;
    return data;
}

// The steps 1 to n; comparing the recorded values with them shows a skipped, repeated or late
// step.
QVector<int> NoiseSteps(int n)
{
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}
} // namespace

class TestAddNoise : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLTileManager::InitInstance(true); }
    void cleanup()
    {
        // The start is static and would otherwise carry over into the next test. The test's own
        // images are gone by now, as its locals end before cleanup runs.
        NoiseProcessing::SetTestRandomStart(-1);
        KLTileManager::ReleaseInstance();
    }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void drawsInTileOrderFromOneStart_data();
    void drawsInTileOrderFromOneStart();
    void distributionStatistics();
    void composition_data();
    void composition();
    void cachesReusedAndRedrawn();
    void cancelledDrawingNotCached();
    void throughSelection_data();
    void throughSelection();
};

void TestAddNoise::drawsInTileOrderFromOneStart_data()
{
    QTest::addColumn<int>("distribution");
    QTest::newRow("uniform") << 0;
    QTest::newRow("gaussian") << 1;
    QTest::newRow("any other value is gaussian") << 7;
}

void TestAddNoise::drawsInTileOrderFromOneStart()
{
    QFETCH(int, distribution);
    NoiseProcessing::SetTestRandomStart(4242);
    NoiseCaches caches;
    const Grid grid = FilterTest::MakeGrid(300, 200, 91);
    const NoiseRun run = RunNoise(NoiseData(grid, 50, distribution, true), caches);
    const Image& cache = distribution == 0 ? caches.uniform : caches.gaussian;
    QVERIFY(FilterTest::FromImage(cache) == NoiseExpectedDraws(300, 200, 4242, distribution != 0));
    // The cache of the distribution not asked for must stay untouched.
    QVERIFY((distribution == 0 ? caches.gaussian : caches.uniform).IsEmpty());
    // 300 x 200 pixels take 3 x 2 tiles, hence six drawing steps before the 200 rows.
    QCOMPARE(run.maximum, 6 + 200);
    QCOMPARE(run.values, NoiseSteps(206));
}

void TestAddNoise::distributionStatistics()
{
    NoiseCaches caches;
    const Grid grid = FilterTest::Uniform(300, 200, 0xFF808080u);
    RunNoise(NoiseData(grid, 50, 1, true), caches);
    RunNoise(NoiseData(grid, 50, 0, true), caches);
    const Grid gaussian = FilterTest::FromImage(caches.gaussian);
    const Grid uniform = FilterTest::FromImage(caches.uniform);
    double full = 0;
    double zero = 0;
    double sum = 0;
    for (size_t i = 0; i < gaussian.pixels.size(); ++i)
        for (int c = 0; c < 4; ++c)
        {
            const int g = FilterTest::Channel(gaussian.pixels[i], c);
            full += g == 255;
            zero += g == 0;
            sum += FilterTest::Channel(uniform.pixels[i], c);
        }
    // 240000 draws put the standard error of the first share near 0.001 and that of the uniform
    // mean near 0.15, so the limits leave ample room for a random start.
    const double draws = 4.0 * gaussian.pixels.size();
    // Mean and deviation 255: half the draws at or above 255; below 1
    // (truncated to 0) with the probability of z < -254 / 255, about 0.16.
    QVERIFY2(std::abs(full / draws - 0.5) < 0.01, qPrintable(QString::number(full / draws)));
    QVERIFY2(std::abs(zero / draws - 0.1596) < 0.01, qPrintable(QString::number(zero / draws)));
    QVERIFY2(std::abs(sum / draws - 127.5) < 1.0, qPrintable(QString::number(sum / draws)));
}

void TestAddNoise::composition_data()
{
    QTest::addColumn<quint32>("noise");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("keepAlpha");
    QTest::newRow("amount 0 keeps the pixel") << 0xFFFFFFFFu << 0x80102030u << 0 << true;
    // Noise and pixel alpha are both 0 here, so the whole word becomes 0, colour included.
    QTest::newRow("amount 0 clears a transparent pixel") << 0xFFFFFFFFu << 0x00102030u << 0 << false;
    QTest::newRow("amount 100, opaque noise") << 0xFF4080C0u << 0xFF102030u << 100 << true;
    QTest::newRow("amount 100, half noise") << 0x804080C0u << 0xFF102030u << 100 << false;
    QTest::newRow("amount 50, keep alpha") << 0xC0FF0000u << 0x40FFFFFFu << 50 << true;
    QTest::newRow("amount 50, alpha written") << 0xC0FF0000u << 0x40FFFFFFu << 50 << false;
    QTest::newRow("transparent image gains alpha") << 0xFF336699u << 0x00000000u << 100 << false;
    QTest::newRow("amount -5 is 0") << 0xFFFFFFFFu << 0x80102030u << -5 << true;
    QTest::newRow("amount INT_MAX is 100") << 0x804080C0u << 0xFF102030u << INT_MAX << false;
}

void TestAddNoise::composition()
{
    QFETCH(quint32, noise);
    QFETCH(quint32, pixel);
    QFETCH(int, amount);
    QFETCH(bool, keepAlpha);
    NoiseCaches caches;
    // A preset cache of the image's size replaces the random noise, so one composed pixel predicts
    // the entire result.
    caches.uniform = FilterTest::ToImage(FilterTest::Uniform(300, 200, noise));
    const NoiseRun run = RunNoise(NoiseData(FilterTest::Uniform(300, 200, pixel), amount, 0, keepAlpha), caches);
    // Bounded before the percentage is scaled, which would overflow for INT_MAX.
    const int bounded = std::clamp(amount, 0, 100);
    QVERIFY(FilterTest::FromImage(run.result)
            == FilterTest::Uniform(300, 200, NoiseComposed(noise, pixel, bounded, keepAlpha).argb));
    QCOMPARE(run.maximum, 200); // the cache fits: nothing drawn
}

void TestAddNoise::cachesReusedAndRedrawn()
{
    NoiseCaches caches;
    const Grid grid = FilterTest::MakeGrid(300, 200, 92);
    NoiseProcessing::SetTestRandomStart(1);
    RunNoise(NoiseData(grid, 30, 0, true), caches);
    const Grid first = FilterTest::FromImage(caches.uniform);

    // Same size, other amount: the cached noise at the new strength.
    NoiseProcessing::SetTestRandomStart(2);
    const NoiseRun again = RunNoise(NoiseData(grid, 80, 0, false), caches);
    QCOMPARE(again.maximum, 200);
    QVERIFY(FilterTest::FromImage(caches.uniform) == first);
    Grid expected = grid;
    for (size_t i = 0; i < grid.pixels.size(); ++i)
        expected.pixels[i] = NoiseComposed(first.pixels[i], grid.pixels[i], 80, false);
    QVERIFY(FilterTest::FromImage(again.result) == expected);

    // The other distribution draws into its own cache.
    const NoiseRun gaussian = RunNoise(NoiseData(grid, 80, 1, false), caches);
    QCOMPARE(gaussian.maximum, 206);
    QVERIFY(FilterTest::FromImage(caches.uniform) == first);
    QCOMPARE(caches.gaussian.GetSize(), QSize(300, 200));

    // Another size: drawn again and cached at that size.
    const NoiseRun resized = RunNoise(NoiseData(FilterTest::MakeGrid(130, 20, 93), 80, 0, false), caches);
    QCOMPARE(resized.maximum, 2 + 20);
    // Start 2 still applies, and the gaussian drawing in between does not shift the sequence: each
    // drawing begins again from the start.
    QVERIFY(FilterTest::FromImage(caches.uniform) == NoiseExpectedDraws(130, 20, 2, false));
}

void TestAddNoise::cancelledDrawingNotCached()
{
    NoiseCaches caches;
    const Image before = FilterTest::ToImage(FilterTest::MakeGrid(10, 10, 94));
    caches.uniform = before;
    const Grid grid = FilterTest::MakeGrid(300, 200, 95);
    // Step 2 falls within the six drawing steps, so the noise is still incomplete when the run is
    // cancelled; the old cache and the source pixels must come back unchanged.
    const NoiseRun run = RunNoise(NoiseData(grid, 50, 0, true), caches, 2);
    QCOMPARE(run.values, NoiseSteps(2));
    QCOMPARE(caches.uniform.GetSize(), QSize(10, 10));
    QVERIFY(FilterTest::FromImage(caches.uniform) == FilterTest::FromImage(before));
    QVERIFY(FilterTest::FromImage(run.result) == grid);
}

void TestAddNoise::throughSelection_data()
{
    QTest::addColumn<int>("alpha");
    QTest::newRow("0") << 0;
    QTest::newRow("128") << 128;
    QTest::newRow("255") << 255;
}

void TestAddNoise::throughSelection()
{
    QFETCH(int, alpha);
    const Grid grid = FilterTest::MakeGrid(300, 200, 96);
    const Grid noise = FilterTest::MakeGrid(100, 90, 97);
    NoiseCaches caches;
    // The cache has the size of the selection rectangle, not of the image, so it fits and only the
    // 90 rows count as progress.
    caches.gaussian = FilterTest::ToImage(noise);
    NoiseProcessing::AddNoiseData data = NoiseData(grid, 70, 1, false);
    data.selection = FilterTest::ToImage(FilterTest::Uniform(120, 100, 0x00FFFFFFu | (quint32(alpha) << 24)));
    data.selectionRect = QRect(10, 5, 100, 90);
    data.selectionOffset = QPoint(150, 100);
    const NoiseRun run = RunNoise(data, caches);
    Grid expected = grid;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // The rectangle's corner (10, 5) moved by the offset (150, 100) lands at (160, 105),
            // and the noise is indexed from that corner.
            KLRGBA32i& d = expected.At(160 + x, 105 + y);
            d = FilterTest::SelectionMix(NoiseComposed(noise.At(x, y), d, 70, false), d, alpha);
        }
    QVERIFY(FilterTest::FromImage(run.result) == expected);
    QCOMPARE(run.maximum, 90);
    // The run must leave the source image it was given unchanged.
    QVERIFY(FilterTest::FromImage(data.source) == grid);
}

VARNEX_TEST_MAIN(TestAddNoise)
#include "tst_addnoise.moc"
