/*
 * Compares KLDiffuseGlowProcessing with a plain reference written out pixel by pixel. The
 * reference turns bright pixels into opaque glow colour, blurs, thresholds the alpha, blurs again
 * and composes the result over or under the image, optionally mixed through a selection. The two
 * threshold functors are also checked alone, and further tests cover cases where the image or its
 * alpha must survive. Source grids are turned into images for the run, and the results are turned
 * back for comparison.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingGlow.h"

#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;
using Glow = KLDiffuseGlowProcessing;

// The glow pixel s over (order 0) or under the image pixel d, with the
// opacity in 1/256.
KLRGBA32i GlowComposed(const KLRGBA32i& s, const KLRGBA32i& d, int order, unsigned opacity)
{
    // An opacity of 256 leaves the glow alpha unchanged. 70% arrives as 179, so alpha 255 becomes
    // 255 * 179 / 256 = 178.
    const int sa = int((s.a * opacity) >> 8);
    KLRGBA32i out = d;
    if (order == 0)
    {
        // b is the share of the image that shows through, scaled by 255. With sa = 100, an opaque
        // image pixel, and channel values 200 for the glow and 50 for the image, a is 255 and the
        // channel is (100 * 200 + 155 * 50) / 255 = 108.
        const int b = d.a * (255 - sa);
        const int a = (sa * 255 + b) / 255;
        // Both alphas are 0 here. The division below would fail, and the pixel loses its colour as
        // well. Otherwise out keeps the alpha of d, since the loop sets only the colours.
        if (a == 0)
            return KLRGBA32i(0u);
        for (int c = 0; c < 3; ++c)
            FilterTest::SetChannel(out, c, std::min(255, (sa * FilterTest::Channel(s, c) * 255 + FilterTest::Channel(d, c) * b)
                                                             / (std::min(a, 255) * 255)));
        return out;
    }
    // Under an opaque pixel the glow has no effect: with da = 255 the terms add up to dc * 65025.
    // The alpha is sa + da - sa * da / 255, so da = 100 and sa = 51 give 131.
    const int da = d.a;
    for (int c = 0; c < 3; ++c)
    {
        const int sc = FilterTest::Channel(s, c);
        const int dc = FilterTest::Channel(d, c);
        FilterTest::SetChannel(out, c, std::min(255, ((sc * (255 - da) + dc * (255 - sa)) * 255 + dc * da * sa) / 65025));
    }
    out.a = quint8(std::min(255, ((255 - da) * sa + da * (255 - sa) + da * sa) * 255 / 65025));
    return out;
}

Grid GlowThresholded(Grid grid, const QRect& work, int level, const KLRGBA32i* color)
{
    // grid is a copy, so pixels outside work keep their source values in the returned grid.
    for (int y = work.top(); y <= work.bottom(); ++y)
        for (int x = work.left(); x <= work.right(); ++x)
        {
            KLRGBA32i& p = grid.At(x, y);
            if (color)
            {
                // Must be read before the next line replaces the whole pixel, alpha included. The
                // division cuts off: green 255 gives 15045 / 100 = 150.
                const int luminance = (30 * p.r + 59 * p.g + 11 * p.b) / 100;
                p = *color;
                p.a = luminance >= level ? 255 : 0;
            }
            else
            {
                // Without a colour, only the alpha is cut to 0 or 255. This is the second
                // threshold, on glow that is already coloured.
                p.a = p.a < level ? 0 : 255;
            }
        }
    return grid;
}

Grid GlowBlurred(const Grid& grid, const QRect& work, int radius)
{
    const FilterTest::LineRule rule = FilterTest::GaussianRule(radius, true);
    // The inner pass runs first, and the outer one works on its result with the direction flag
    // turned round.
    return FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, work, true, rule), work, false, rule);
}

struct GlowCase
{
    int order;
    int level;
    int radius;
    int opacity;
};

// The filter on grid, over the whole image or (with a selection) over the
// placed area with its selection alpha.
Grid GlowReference(const Grid& grid, const GlowCase& glow, const QColor& color, const Grid* selection,
                   const QRect& selectionRect, const QPoint& offset)
{
    const QRect image(0, 0, grid.width, grid.height);
    const int reach = std::max(1, int(3.0 * glow.radius));
    const QRect area = selection ? selectionRect.translated(offset) : image;
    // Two blurs follow each other, so pixels up to twice the reach outside the area can still
    // affect it. With radius 2 the margin is 12: the area 170..319 by 70..169 grows to 158..331 by
    // 58..181, and the image cuts x at 299.
    const QRect work = selection ? area.adjusted(-2 * reach, -2 * reach, 2 * reach, 2 * reach) & image : image;
    const KLRGBA32i glowColor(color.rgba());
    // The order matters: the first blur spreads the hard mask, the alpha threshold makes the
    // spread mask hard again, and the second blur gives the final soft edge.
    Grid g = GlowThresholded(grid, work, glow.level, &glowColor);
    g = GlowBlurred(g, work, glow.radius);
    g = GlowThresholded(g, work, glow.level, nullptr);
    g = GlowBlurred(g, work, glow.radius);
    const unsigned opacity = unsigned(glow.opacity * 256 / 100);
    Grid out = grid;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
        {
            if (!area.contains(x, y))
                continue;
            const KLRGBA32i composed = GlowComposed(g.At(x, y), grid.At(x, y), glow.order, opacity);
            if (!selection)
            {
                out.At(x, y) = composed;
                continue;
            }
            // The selection is read at the image position minus the offset, not relative to
            // selectionRect: image pixel (170, 70) with offset (170, 60) reads (0, 10). Positions
            // outside the selection keep the source pixel.
            const QPoint s = QPoint(x, y) - offset;
            if (s.x() < 0 || s.y() < 0 || s.x() >= selection->width || s.y() >= selection->height)
                continue;
            out.At(x, y) = FilterTest::SelectionMix(composed, grid.At(x, y), selection->At(s.x(), s.y()).a);
        }
    return out;
}

// The outcome of one run: the image, the progress range and the progress values in the order they
// were reported.
struct GlowRun
{
    Image result;
    int maximum = 0;
    QVector<int> values;
};

GlowRun RunGlow(const Glow::DiffuseGlowData& data)
{
    QReadWriteLock guard;
    bool cancel = false;
    Glow processing(guard, cancel);
    GlowRun run;
    // The lambda appends to run directly, so the connection has to be made before the processing
    // starts.
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged,
                     [&run](int value) { run.values.append(value); });
    run.result = processing.run(data);
    run.maximum = processing.GetMaximumRange();
    return run;
}

// Leaves the selection fields unset, which means the whole image; a test with a selection fills
// them in afterwards.
Glow::DiffuseGlowData GlowData(const Grid& source, const GlowCase& glow, const QColor& color)
{
    Glow::DiffuseGlowData data;
    data.source = FilterTest::ToImage(source);
    data.order = Glow::Params::GlowOrder(glow.order);
    data.level = glow.level;
    data.radius = glow.radius;
    data.opacity = glow.opacity;
    data.glowColor = color;
    return data;
}

// The expected progress: 1 to n, with no value skipped, repeated or out of order.
QVector<int> GlowSteps(int n)
{
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}

Grid GlowSelection()
{
    Grid selection = FilterTest::Uniform(150, 120, 0x00FFFFFFu);
    // Three zones exercise the mix: the left half takes the full result, the upper right about
    // half of it, and the lower right keeps the image.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 150; ++x)
            selection.At(x, y).a = quint8(x < 75 ? 255 : (y < 60 ? 128 : 0));
    return selection;
}
} // namespace

// QFETCH and addColumn need the type known to Qt's meta-type system. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(GlowCase)

class TestDiffuseGlow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, but the _data slots run before init.
    // Those slots therefore hold plain values and create no images.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void colorizeThreshold_data();
    void colorizeThreshold();
    void alphaThreshold();
    void againstReference_data();
    void againstReference();
    void darkImageOrOpacityZeroKeepsImage_data();
    void darkImageOrOpacityZeroKeepsImage();
    void orderAboveKeepsAlpha();
};

void TestDiffuseGlow::colorizeThreshold_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("luminance");
    // The alphas differ on purpose, since they must not influence the luminance. Blue 99 gives
    // 1089 / 100 = 10.
    QTest::newRow("grey 128") << 0x40808080u << 128;
    QTest::newRow("red 100") << 0xFF640000u << 30;
    QTest::newRow("green 255") << 0x0000FF00u << 150;
    QTest::newRow("blue 99") << 0x12000063u << 10;
    QTest::newRow("white") << 0xFFFFFFFFu << 255;
    QTest::newRow("black") << 0xFF000000u << 0;
}

void TestDiffuseGlow::colorizeThreshold()
{
    QFETCH(quint32, pixel);
    QFETCH(int, luminance);
    const KLRGBA32i color(0x10AABBCCu);
    // One step to either side of the luminance pins the comparison: a pixel exactly at the level
    // still glows. The alpha 0x10 of the colour must not come through.
    for (int level : {luminance - 1, luminance, luminance + 1})
    {
        KLRGBA32i p(pixel);
        const Glow::KLColorizeThreshold threshold(level, color);
        threshold(p);
        QCOMPARE(p.argb & 0x00FFFFFFu, 0x00AABBCCu);
        QCOMPARE(int(p.a), luminance >= level ? 255 : 0);
    }
}

void TestDiffuseGlow::alphaThreshold()
{
    // The ends of the range matter: level 0 makes even alpha 0 opaque, and level 256 clears even
    // 255.
    for (int level : {0, 1, 64, 128, 255, 256})
        for (int alpha : {0, 1, 63, 64, 127, 128, 254, 255})
        {
            KLRGBA32i p(0x00123456u | (quint32(alpha) << 24));
            const Glow::KLAlphaThreshold threshold(level);
            threshold(p);
            QCOMPARE(p.argb & 0x00FFFFFFu, 0x00123456u);
            QCOMPARE(int(p.a), alpha < level ? 0 : 255);
        }
}

void TestDiffuseGlow::againstReference_data()
{
    QTest::addColumn<GlowCase>("glow");
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("above, 128, r 3") << GlowCase{0, 128, 3, 100} << false;
    QTest::newRow("below, 64, r 2, 70%") << GlowCase{1, 64, 2, 70} << false;
    QTest::newRow("above, 192, r 2, selection") << GlowCase{0, 192, 2, 100} << true;
    QTest::newRow("below, 128, r 1, 50%, selection") << GlowCase{1, 128, 1, 50} << true;
}

void TestDiffuseGlow::againstReference()
{
    QFETCH(GlowCase, glow);
    QFETCH(bool, withSelection);
    const Grid grid = FilterTest::MakeGrid(300, 200, 81);
    const QColor color(255, 240, 200);
    const Grid selection = GlowSelection();
    const QRect selectionRect(0, 10, 150, 100);
    const QPoint offset(170, 60);
    Glow::DiffuseGlowData data = GlowData(grid, glow, color);
    if (withSelection)
    {
        data.selection = FilterTest::ToImage(selection);
        data.selectionRect = selectionRect;
        data.selectionOffset = offset;
    }
    const Grid expected =
        GlowReference(grid, glow, color, withSelection ? &selection : nullptr, selectionRect, offset);
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (int count : {1, 8})
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
        const GlowRun run = RunGlow(data);
        // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the
        // function at once and would leave the global pool changed for later tests.
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        QVERIFY(FilterTest::FromImage(run.result) == expected);
        QCOMPARE(run.values, GlowSteps(run.maximum));
        if (!withSelection)
            QCOMPARE(run.maximum, 2 * (6 + 200 + 300) + 200);
    }
    // The run must not write into the image it was given.
    QVERIFY(FilterTest::FromImage(data.source) == grid);
}

void TestDiffuseGlow::darkImageOrOpacityZeroKeepsImage_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("opacity");
    QTest::newRow("dark image") << true << 100;
    QTest::newRow("opacity 0") << false << 0;
}

void TestDiffuseGlow::darkImageOrOpacityZeroKeepsImage()
{
    QFETCH(bool, dark);
    QFETCH(int, opacity);
    Grid grid = FilterTest::MakeGrid(300, 200, 82);
    for (KLRGBA32i& p : grid.pixels)
    {
        // A pixel with alpha 0 and no glow comes out as 0 and loses its colour, so the image could
        // not be kept exactly. Any alpha from 1 up restores the channels without loss.
        p.a = quint8(std::max<int>(1, p.a));
        // Limits each colour channel to 63 and keeps the alpha. The luminance is then at most 63,
        // below the level of 128, so no pixel glows.
        if (dark)
            p.argb &= 0xFF3F3F3Fu;
    }
    const GlowRun run = RunGlow(GlowData(grid, GlowCase{0, 128, 4, opacity}, Qt::white));
    QVERIFY(FilterTest::FromImage(run.result) == grid);
}

void TestDiffuseGlow::orderAboveKeepsAlpha()
{
    const Grid grid = FilterTest::MakeGrid(300, 200, 83);
    const Grid above = FilterTest::FromImage(RunGlow(GlowData(grid, GlowCase{0, 100, 3, 100}, Qt::white)).result);
    const Grid below = FilterTest::FromImage(RunGlow(GlowData(grid, GlowCase{1, 100, 3, 100}, Qt::white)).result);
    bool alphaGrew = false;
    for (size_t i = 0; i < grid.pixels.size(); ++i)
    {
        QCOMPARE(above.pixels[i].a, grid.pixels[i].a);
        QVERIFY(below.pixels[i].a >= grid.pixels[i].a);
        // Without at least one pixel that gained alpha, the comparison above would also pass for a
        // filter that did nothing.
        alphaGrew = alphaGrew || below.pixels[i].a > grid.pixels[i].a;
    }
    QVERIFY(alphaGrew);
}

VARNEX_TEST_MAIN(TestDiffuseGlow)
#include "tst_diffuseglow.moc"
