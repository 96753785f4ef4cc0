// The selection modifiers and their row runner: the three pixel operations
// of the layers panel on one pixel, the position a pixel modifier hands on,
// and the runner over rectangles that are null, of unequal sizes, partly
// outside either image or disjoint, against a pixel-by-pixel reference
// across tile edges.
#include "../src/layerswidget/KLSelectionModifier.h"
#include "DocumentFixture.h"
#include "LayersWidget.h"

#include <QtTest/QtTest>

namespace
{
using RunnerImage = KLImage<KLRGBA32i, 128, 128>;
using RunnerDeleteModifier = KLBlend::KLSelectionPixelModifier<KLRGBA32i, LayersWidget::DeleteLayerPixel, KLRGBA32i>;
using RunnerMaskModifier = KLBlend::KLSelectionPixelModifier<KLRGBA32i, LayersWidget::DeleteMaskPixel, KLRGBA32i>;
using RunnerCopyModifier = KLBlend::KLSelectionModifier<KLRGBA32i, LayersWidget::SelectedLayerPixels, KLRGBA32i>;

// Writes the pixel's own place into its colour bytes.
struct RunnerPositionOp
{
    void operator()(KLRGBA32i& pixel, const KLRGBA32i&, int column, int row) const
    {
        // A byte holds only 0 to 255, so the column is split: 259 is stored as 3 in r and 1 in b.
        // The row fits in one byte for the images used here. Alpha is left alone.
        pixel.r = quint8(column);
        pixel.g = quint8(row);
        pixel.b = quint8(column >> 8);
    }
};
using RunnerPositionModifier = KLBlend::KLSelectionPixelModifier<KLRGBA32i, RunnerPositionOp, KLRGBA32i>;

// Pixels that differ from their neighbours in every byte.
RunnerImage RunnerPattern(int width, int height, quint32 seed)
{
    RunnerImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    std::vector<KLRGBA32i> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        // The unsigned factors make the products wrap modulo 2^32, which is well defined. The bit
        // set at the end keeps alpha at 1 or more, so no pixel starts out fully transparent.
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = KLRGBA32i(quint32(x * 2654435761u ^ y * 40503u ^ seed) | 0x01000000u);
        // The last argument is the row's size in bytes, at four bytes per pixel.
        image.SetRow(unsigned(y), row.data(), unsigned(width * 4));
    }
    return image;
}

// Flattens the tiled image row by row, so pixel (x, y) is at y * width + x. The reference in
// geometry() indexes its vectors the same way, with widths 300 and 260.
QVector<quint32> RunnerPixels(const RunnerImage& image)
{
    QVector<quint32> pixels(image.GetWidth() * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        image.GetRow(unsigned(y), pixels.data() + y * image.GetWidth(), unsigned(image.GetWidth() * 4));
    return pixels;
}

// Runs the modifier over the rectangles with one Step() for each row that KLSelectionRowCount
// announces, and returns that count for the caller to check. Both calls must get the same images
// and rectangles, or the steps would not match the rows.
template <class Modifier>
int RunnerRun(RunnerImage& modified, const RunnerImage& selection, const QRect& modifiedRect, const QRect& selectionRect)
{
    Modifier modifier;
    const int rows = KLBlend::KLSelectionRowCount<Modifier>(modified, selection, modifiedRect, selectionRect);
    // The runner is given a pointer to the modifier, so the modifier is declared first and
    // outlives it.
    KLBlend::KLSelectionRowRunner<Modifier> runner(&modifier, modified, selection, modifiedRect, selectionRect);
    for (int row = 0; row < rows; ++row)
        runner.Step();
    // A step past the last row changes nothing.
    runner.Step();
    return rows;
}
} // namespace

class tst_SelectionRunner : public QObject
{
    Q_OBJECT
private slots:
    // The deleted and kept columns are the alpha left by the delete operations and by the copy
    // operation for the same selection and alpha.
    void pixelOperations_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("kept");
        QTest::newRow("fully selected") << 255 << 200 << 0 << 200;
        QTest::newRow("not selected") << 0 << 200 << 200 << 0;
        // Each result is truncated on its own: 200 * 127 / 255 = 99.6 gives 99 and 200 * 128 / 255
        // = 100.4 gives 100. The two add up to 199, not 200, so neither may be computed as the
        // rest of the other.
        QTest::newRow("half over 200, truncated") << 128 << 200 << 99 << 100;
        QTest::newRow("opaque, 1") << 1 << 255 << 254 << 1;
        QTest::newRow("transparent") << 200 << 0 << 0 << 0;
    }
    void pixelOperations()
    {
        QFETCH(int, selection);
        QFETCH(int, alpha);
        QFETCH(int, deleted);
        QFETCH(int, kept);
        // The selection has colour bits of its own, which must not reach the result: only its
        // alpha counts.
        const KLRGBA32i mask(quint32(selection) << 24 | 0x00123456u);
        const KLRGBA32i original(quint32(alpha) << 24 | 0x00a0b0c0u);

        KLRGBA32i layer = original;
        // The place (5, 7) differs from the (0, 0) given to the mask operation below, and the two
        // results must still be equal, so neither may depend on the place.
        LayersWidget::DeleteLayerPixel()(layer, mask, 5, 7);
        QCOMPARE(int(layer.a), deleted);
        // Only alpha may change; the three colour bytes stay as they were.
        QCOMPARE(layer.argb & 0xffffffu, 0xa0b0c0u);

        KLRGBA32i maskPixel = original;
        LayersWidget::DeleteMaskPixel()(maskPixel, mask, 0, 0);
        QCOMPARE(maskPixel, layer);

        KLRGBA32i copy = original;
        LayersWidget::SelectedLayerPixels()(copy, mask);
        QCOMPARE(int(copy.a), kept);
        QCOMPARE(copy.argb & 0xffffffu, 0xa0b0c0u);
    }

    void pixelModifierHandsOnItsPlace()
    {
        DocumentFixture fixture;
        RunnerImage modified(300, 140);
        modified.Fill(KLRGBA32i(0xff000000u));
        const RunnerImage selection = DocumentFixture::Filled(QSize(300, 140), 0xff000000u);
        // The rectangle covers columns 120 to 259 and rows 126 to 129, so it crosses the 128-pixel
        // tile edges both ways. The selection starts at (0, 0), which makes the two images'
        // coordinates differ.
        QCOMPARE(RunnerRun<RunnerPositionModifier>(modified, selection, QRect(120, 126, 140, 4), QRect(0, 0, 140, 4)), 4);
        const KLRGBA32i corner = modified.GetColor(120, 126);
        // The place handed on is that in the whole modified image, not one counted from the
        // rectangle, the selection or a tile; any of the first two would give 0 here.
        QCOMPARE(int(corner.r), 120);
        QCOMPARE(int(corner.g), 126);
        const KLRGBA32i far = modified.GetColor(259, 129);
        // Joins the two halves of the column again: 3 | 1 << 8 = 259.
        QCOMPARE(int(far.r) | int(far.b) << 8, 259);
        QCOMPARE(int(far.g), 129);
        // The pixels just left and right of the rectangle keep the fill colour.
        QCOMPARE(modified.GetColor(119, 126), KLRGBA32i(0xff000000u));
        QCOMPARE(modified.GetColor(260, 126), KLRGBA32i(0xff000000u));
    }

    // The expected rows are those where both partners lie inside their images, with a null
    // rectangle standing for the whole image.
    void geometry_data()
    {
        QTest::addColumn<QRect>("modifiedRect");
        QTest::addColumn<QRect>("selectionRect");
        QTest::addColumn<int>("rows");
        // The modified image is 300 x 200, the selection 260 x 150.
        QTest::newRow("both null") << QRect() << QRect() << 150;
        QTest::newRow("null selection") << QRect(20, 30, 280, 170) << QRect() << 150;
        QTest::newRow("unequal, across tile edges") << QRect(100, 90, 100, 80) << QRect(10, 20, 200, 40) << 40;
        // The first 40 of the 100 selection rows are above its image, which leaves 60.
        QTest::newRow("selection partly outside") << QRect(0, 0, 300, 200) << QRect(-30, -40, 100, 100) << 60;
        QTest::newRow("modified partly outside") << QRect(250, 170, 100, 100) << QRect(100, 30, 100, 100) << 30;
        // The modified side allows only rows 0 to 19 of the rectangle (180 to 199 in the image),
        // the selection side only those from 10 on, so 10 to 19 remain.
        QTest::newRow("both partly outside") << QRect(-20, 180, 90, 60) << QRect(200, -10, 90, 60) << 10;
        QTest::newRow("selection disjoint") << QRect(0, 0, 50, 50) << QRect(400, 0, 50, 50) << 0;
        QTest::newRow("modified disjoint") << QRect(-100, 0, 60, 50) << QRect(0, 0, 60, 50) << 0;
        // A QRect is null only if width and height are both 0, so this one does not stand for the
        // whole image; its negative width leaves nothing to do.
        QTest::newRow("inverted") << QRect(10, 10, -5, 20) << QRect(0, 0, 20, 20) << 0;
    }
    void geometry()
    {
        QFETCH(QRect, modifiedRect);
        QFETCH(QRect, selectionRect);
        QFETCH(int, rows);
        DocumentFixture fixture;
        RunnerImage modified = RunnerPattern(300, 200, 0x5a5a5a5au);
        const RunnerImage selection = RunnerPattern(260, 150, 0x13572468u);
        // Copied before the run, so that a write into storage shared by the two images would show
        // up here.
        const RunnerImage untouched = modified;
        const QVector<quint32> before = RunnerPixels(modified);
        const QVector<quint32> mask = RunnerPixels(selection);

        QCOMPARE(RunnerRun<RunnerDeleteModifier>(modified, selection, modifiedRect, selectionRect), rows);

        // The reference: each pixel of the modified rectangle whose partner
        // lies in both images.
        const QRect m = modifiedRect.isNull() ? QRect(0, 0, 300, 200) : modifiedRect;
        const QRect s = selectionRect.isNull() ? QRect(0, 0, 260, 150) : selectionRect;
        QSet<int> rowsTouched;
        // Builds the expected pixels for a given operation, always starting from the values before
        // the run, and notes the rows it reaches. Repeated calls add the same rows to the set, so
        // it does not grow.
        const auto reference = [&](auto apply) {
            QVector<quint32> expected = before;
            for (int v = 0; v < std::min(m.height(), s.height()); ++v)
                for (int u = 0; u < std::min(m.width(), s.width()); ++u)
                {
                    // Partners have the same distance from the top left corner of their own
                    // unclipped rectangles. In the row with the selection at (-30, -40), its first
                    // pixel inside the image, (0, 0), therefore belongs to (30, 40) of the
                    // modified image. Clipping each rectangle first and pairing afterwards would
                    // shift them.
                    const QPoint pm = m.topLeft() + QPoint(u, v);
                    const QPoint ps = s.topLeft() + QPoint(u, v);
                    if (!QRect(0, 0, 300, 200).contains(pm) || !QRect(0, 0, 260, 150).contains(ps))
                        continue;
                    KLRGBA32i pixel(expected[pm.y() * 300 + pm.x()]);
                    apply(pixel, KLRGBA32i(mask[ps.y() * 260 + ps.x()]));
                    expected[pm.y() * 300 + pm.x()] = pixel.argb;
                    rowsTouched.insert(pm.y());
                }
            return expected;
        };
        const QVector<quint32> deleted =
            reference([](KLRGBA32i& pixel, const KLRGBA32i& sel) { LayersWidget::DeleteLayerPixel()(pixel, sel, 0, 0); });
        // The announced row count must match the rows that really have a pixel pair, worked out
        // here independently of the runner.
        QCOMPARE(rowsTouched.size(), rows);
        // Makes sure the reference itself changes something whenever there are rows; otherwise a
        // runner that did nothing would pass.
        QVERIFY(rows == 0 || deleted != before);
        QCOMPARE(RunnerPixels(modified), deleted);
        // The copy the runner wrote to kept its own tiles.
        QCOMPARE(RunnerPixels(untouched), before);

        // The mask operation and the plain modifier take the same pixels.
        RunnerImage maskImage = RunnerPattern(300, 200, 0x5a5a5a5au);
        QCOMPARE(RunnerRun<RunnerMaskModifier>(maskImage, selection, modifiedRect, selectionRect), rows);
        // The mask operation has the same effect as the layer one, so the layer's reference serves
        // again. The image is made anew from the same seed because the first run changed its own.
        QCOMPARE(RunnerPixels(maskImage), deleted);
        RunnerImage copied = RunnerPattern(300, 200, 0x5a5a5a5au);
        QCOMPARE(RunnerRun<RunnerCopyModifier>(copied, selection, modifiedRect, selectionRect), rows);
        QCOMPARE(RunnerPixels(copied),
                 reference([](KLRGBA32i& pixel, const KLRGBA32i& sel) { LayersWidget::SelectedLayerPixels()(pixel, sel); }));
    }
};

VARNEX_TEST_MAIN(tst_SelectionRunner)
#include "tst_selectionrunner.moc"
