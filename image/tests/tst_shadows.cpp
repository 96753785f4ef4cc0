/*
 * Checks the drop shadow and inner shadow processing against a slow, direct box blur computed
 * pixel by pixel. Each test builds a small grid, wraps it in the processing's data, runs it
 * through one shared helper and compares the resulting image, offset or inner mask with a grid
 * computed here. That helper can also record the progress values, which must count up by one to
 * the reported maximum. The tile manager is created before and released after each test run, so
 * the images a test makes live only inside its function.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingShadows.h"

#include <QtTest/QtTest>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

// The truncated mean of the alphas x - r .. x + r along rows (or columns),
// positions clamped to the image; the output's colour is 0.
Grid ShadowBoxAlpha(const Grid& in, int r, bool rows)
{
    Grid out = FilterTest::Uniform(in.width, in.height, 0);
    const int length = rows ? in.width : in.height;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            // Only the coordinate along the pass moves; the other stays fixed. Near an edge the
            // clamped pixel counts repeatedly: at position 0 with r = 20, 21 of the 41 samples
            // read pixel 0.
            const int at = rows ? x : y;
            int sum = 0;
            for (int t = at - r; t <= at + r; ++t)
            {
                const int p = std::clamp(t, 0, length - 1);
                sum += rows ? in.At(p, y).a : in.At(x, p).a;
            }
            // The divisor is the full window width even at the edges, since clamping always
            // supplies 2r + 1 samples. With r = 0 the alpha comes back unchanged.
            out.At(x, y).a = quint8(sum / (2 * r + 1));
        }
    return out;
}

// shape placed at offset on a transparent grid of size.
Grid ShadowPlaced(const Grid& shape, const QSize& size, const QPoint& at)
{
    // Nothing is clipped here, so the shape must fit inside size at the given offset.
    Grid out = FilterTest::Uniform(size.width(), size.height(), 0);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            out.At(x + at.x(), y + at.y()) = shape.At(x, y);
    return out;
}

// Replaces the colour and keeps each pixel's alpha, fully transparent pixels included. The alpha
// of color is dropped.
Grid ShadowColored(Grid grid, const QColor& color)
{
    for (KLRGBA32i& p : grid.pixels)
        p.argb = (p.argb & 0xFF000000u) | (color.rgba() & 0x00FFFFFFu);
    return grid;
}

// Inverts alpha only; the colour bits stay as they were.
Grid ShadowInverted(Grid grid)
{
    for (KLRGBA32i& p : grid.pixels)
        p.a = quint8(255 - p.a);
    return grid;
}

// Works for both data types because they share these field names. With maskType true and no mask
// set, the layer's own alpha is used as it is, so only tests that change these fields involve a
// mask.
template <class Data>
Data ShadowData(const Grid& source, int size, const QColor& color)
{
    Data data;
    data.source = FilterTest::ToImage(source);
    data.size = size;
    data.color = color;
    data.maskType = true;
    return data;
}

struct ShadowProgress
{
    int maximum = 0;
    QVector<int> values;
};

template <class Processing, class Data>
auto RunShadow(const Data& data, ShadowProgress* progress = nullptr)
{
    // The processing is constructed on the lock and the flag, so both are declared before it and
    // outlive it. The flag is never set, so no run is cancelled.
    QReadWriteLock guard;
    bool cancel = false;
    Processing processing(guard, cancel);
    QVector<int> values;
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged,
                     [&values](int value) { values.append(value); });
    auto result = processing.run(data);
    if (progress)
    {
        progress->maximum = processing.GetMaximumRange();
        progress->values = values;
    }
    return result;
}

// The exact progress expected: 1 to n, each once and in order. A skipped or repeated step fails
// the comparison.
QVector<int> ShadowSteps(int n)
{
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}

// A layer with a random alpha shape: opaque in a disc, random outside.
Grid ShadowLayer(quint32 variant)
{
    Grid grid = FilterTest::MakeGrid(300, 200, variant);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            // The disc around (140, 90) covers columns 81 to 199, so it never meets the cleared
            // strip from column 251 on. The layer thus has opaque, partial and empty areas.
            const int dx = x - 140;
            const int dy = y - 90;
            if (dx * dx + dy * dy < 60 * 60)
                grid.At(x, y).a = 255;
            else if (x > 250)
                grid.At(x, y).a = 0;
        }
    return grid;
}
} // namespace

class TestShadows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    // Runs once, after the last test.
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void dropShadowSizeZero();
    void dropShadowAgainstBox_data();
    void dropShadowAgainstBox();
    void innerShadowSizeZero();
    void innerShadowAgainstBox();
    void opaqueLayerInnerMask();
    void layerMask_data();
    void layerMask();
    void colorAlphaUnread();
};

void TestShadows::dropShadowSizeZero()
{
    const Grid layer = ShadowLayer(71);
    const QColor color(10, 20, 30);
    ShadowProgress progress;
    const auto data = ShadowData<KLDropShadowProcessing::DropShadowData>(layer, 0, color);
    const auto result = RunShadow<KLDropShadowProcessing>(data, &progress);
    QCOMPARE(result.offset, QPoint(0, 0));
    QVERIFY(FilterTest::FromImage(result.image) == ShadowColored(layer, color));
    QCOMPARE(progress.maximum, 6);
    QCOMPARE(progress.values, ShadowSteps(6));
    // The source must come through unchanged: the result may not be written into the input's
    // pixels.
    QVERIFY(FilterTest::FromImage(data.source) == layer);
}

void TestShadows::dropShadowAgainstBox_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("grownSize");
    QTest::addColumn<QPoint>("offset");
    // The rows fit one rule: the left and top margin is the size rounded up to a multiple of 128,
    // and margin + layer + size is rounded up likewise. For 129 the margin is 256 and the width
    // 256 + 300 + 129 = 685, which becomes 768.
    QTest::newRow("20") << 20 << QSize(512, 384) << QPoint(-128, -128);
    QTest::newRow("128") << 128 << QSize(640, 512) << QPoint(-128, -128);
    QTest::newRow("129") << 129 << QSize(768, 640) << QPoint(-256, -256);
}

void TestShadows::dropShadowAgainstBox()
{
    QFETCH(int, size);
    QFETCH(QSize, grownSize);
    QFETCH(QPoint, offset);
    const Grid layer = ShadowLayer(72);
    const QColor color(200, 40, 90);
    ShadowProgress progress;
    const auto data = ShadowData<KLDropShadowProcessing::DropShadowData>(layer, size, color);
    const auto result = RunShadow<KLDropShadowProcessing>(data, &progress);
    QCOMPARE(result.offset, offset);
    QCOMPARE(result.image.GetSize(), grownSize);
    // The offset places the shadow relative to the layer, so its negative places the layer inside
    // the shadow's image.
    const Grid placed = ShadowPlaced(layer, grownSize, -offset);
    // Rows go first and columns second, each pass truncating, so another order could differ by
    // rounding. The colour comes last because the blur leaves it at 0.
    const Grid expected = ShadowColored(ShadowBoxAlpha(ShadowBoxAlpha(placed, size, true), size, false), color);
    QVERIFY(FilterTest::FromImage(result.image) == expected);
    QCOMPARE(progress.maximum, grownSize.width() + grownSize.height());
    QCOMPARE(progress.values, ShadowSteps(progress.maximum));
    QVERIFY(FilterTest::FromImage(data.source) == layer);
}

void TestShadows::innerShadowSizeZero()
{
    const Grid layer = ShadowLayer(73);
    const QColor color(250, 128, 3);
    ShadowProgress progress;
    const auto data = ShadowData<KLInnerShadowProcessing::InnerShadowData>(layer, 0, color);
    const auto result = RunShadow<KLInnerShadowProcessing>(data, &progress);
    QCOMPARE(result.offset, QPoint(0, 0));
    QVERIFY(FilterTest::FromImage(result.image) == ShadowColored(layer, color));
    QVERIFY(FilterTest::FromImage(result.innerMask) == ShadowInverted(layer));
    QCOMPARE(progress.maximum, 12);
    QCOMPARE(progress.values, ShadowSteps(12));
    QVERIFY(FilterTest::FromImage(data.source) == layer);
}

void TestShadows::innerShadowAgainstBox()
{
    const Grid layer = ShadowLayer(74);
    const QColor color(0, 0, 255);
    ShadowProgress progress;
    const auto data = ShadowData<KLInnerShadowProcessing::InnerShadowData>(layer, 20, color);
    const auto result = RunShadow<KLInnerShadowProcessing>(data, &progress);
    // The offset belongs to the grown inner mask. The image itself stays at the layer's size and
    // is not blurred.
    QCOMPARE(result.offset, QPoint(-128, -128));
    QVERIFY(FilterTest::FromImage(result.image) == ShadowColored(layer, color));
    const Grid placed = ShadowPlaced(layer, QSize(512, 384), QPoint(128, 128));
    const Grid expected = ShadowInverted(ShadowBoxAlpha(ShadowBoxAlpha(placed, 20, true), 20, false));
    QVERIFY(FilterTest::FromImage(result.innerMask) == expected);
    // Six steps more than a drop shadow of the same size, as at size 0, where it is 12 against 6.
    QCOMPARE(progress.maximum, 512 + 384 + 6);
    QCOMPARE(progress.values, ShadowSteps(progress.maximum));
}

void TestShadows::opaqueLayerInnerMask()
{
    const Grid layer = FilterTest::Uniform(300, 200, 0xFF336699u);
    const auto data = ShadowData<KLInnerShadowProcessing::InnerShadowData>(layer, 10, Qt::black);
    const auto result = RunShadow<KLInnerShadowProcessing>(data);
    const Grid mask = FilterTest::FromImage(result.innerMask);
    // Layer pixel (x, y) is mask pixel (x + 128, y + 128).
    QCOMPARE(int(mask.At(128 + 150, 128 + 100).a), 0);
    // The window of 21 columns around layer column 10 covers 0 to 20, all opaque, so the mask is 0
    // from here inwards.
    QCOMPARE(int(mask.At(128 + 10, 128 + 100).a), 0);
    QVERIFY(mask.At(128 + 5, 128 + 100).a > 0);
    // At column 0, 11 of the 21 samples are opaque: 2805 / 21 truncates to 133, leaving 122.
    // Column 1 has 12 opaque samples and gives 110. Row 100 is far from the top and bottom, so the
    // column pass changes nothing.
    QCOMPARE(int(mask.At(128, 128 + 100).a), 255 - 11 * 255 / 21);
    QVERIFY(mask.At(128 + 1, 128 + 100).a < mask.At(128, 128 + 100).a);
}

void TestShadows::layerMask_data()
{
    QTest::addColumn<bool>("maskType");
    QTest::addColumn<bool>("withMask");
    QTest::addColumn<QPoint>("maskOffset");
    QTest::newRow("type false, mask at 0") << false << true << QPoint(0, 0);
    QTest::newRow("type false, mask moved") << false << true << QPoint(50, 30);
    // Layer pixel (0, 20) reads mask pixel (40, 0), so in the mask's rows columns 0 to 59 keep
    // their alpha, 60 to 159 are hidden, and those beyond the mask are kept.
    QTest::newRow("type true, mask moved") << true << true << QPoint(-40, 20);
    QTest::newRow("type false, no mask: hides all") << false << false << QPoint(0, 0);
    QTest::newRow("type true, no mask: the layer") << true << false << QPoint(0, 0);
}

void TestShadows::layerMask()
{
    QFETCH(bool, maskType);
    QFETCH(bool, withMask);
    QFETCH(QPoint, maskOffset);
    const Grid layer = ShadowLayer(75);
    // The mask: 200 x 150, alpha 255 on its left half and 0 on its right.
    Grid mask = FilterTest::Uniform(200, 150, 0x00000000u);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x)
            mask.At(x, y).a = 255;
    // Size 0 keeps shadow and layer pixels aligned, so the mask's effect can be read pixel by
    // pixel.
    auto data = ShadowData<KLDropShadowProcessing::DropShadowData>(layer, 0, QColor(1, 2, 3));
    data.maskType = maskType;
    data.maskOffset = maskOffset;
    if (withMask)
        data.mask = FilterTest::ToImage(mask);
    const auto result = RunShadow<KLDropShadowProcessing>(data);
    const Grid shadow = FilterTest::FromImage(result.image);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const QPoint m = QPoint(x, y) - maskOffset;
            const bool inMask = withMask && m.x() >= 0 && m.y() >= 0 && m.x() < 200 && m.y() < 150;
            // Inside the mask the alphas multiply; 65280 is 255 * 256, so a mask alpha of 255
            // returns the layer's alpha exactly. Outside it, or without one, maskType true keeps
            // the alpha and false hides the pixel.
            int alpha = layer.At(x, y).a;
            if (inMask)
                alpha = alpha * mask.At(m.x(), m.y()).a * 256 / 65280;
            else if (!maskType || !withMask)
                alpha = maskType && !withMask ? alpha : 0;
            QCOMPARE(int(shadow.At(x, y).a), alpha);
            if (alpha != 0)
                QCOMPARE(shadow.At(x, y).argb & 0x00FFFFFFu, 0x00010203u);
        }
}

void TestShadows::colorAlphaUnread()
{
    const Grid layer = ShadowLayer(76);
    // Size 0 covers the result without a blur and 7 the blurred one. Runs that differ only in the
    // colour's alpha are compared with each other.
    for (int size : {0, 7})
    {
        const auto opaque = RunShadow<KLDropShadowProcessing>(
            ShadowData<KLDropShadowProcessing::DropShadowData>(layer, size, QColor(9, 99, 199, 255)));
        const auto faint = RunShadow<KLDropShadowProcessing>(
            ShadowData<KLDropShadowProcessing::DropShadowData>(layer, size, QColor(9, 99, 199, 30)));
        QVERIFY(FilterTest::FromImage(opaque.image) == FilterTest::FromImage(faint.image));
        const auto innerOpaque = RunShadow<KLInnerShadowProcessing>(
            ShadowData<KLInnerShadowProcessing::InnerShadowData>(layer, size, QColor(9, 99, 199, 255)));
        const auto innerFaint = RunShadow<KLInnerShadowProcessing>(
            ShadowData<KLInnerShadowProcessing::InnerShadowData>(layer, size, QColor(9, 99, 199, 0)));
        QVERIFY(FilterTest::FromImage(innerOpaque.image) == FilterTest::FromImage(innerFaint.image));
        QVERIFY(FilterTest::FromImage(innerOpaque.innerMask) == FilterTest::FromImage(innerFaint.innerMask));
    }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
VARNEX_TEST_MAIN(TestShadows)
#include "tst_shadows.moc"
