/*
 * Runs the refine-selection processing on small masks and checks the resulting image, its canvas
 * offset, its maximum range and the progress values it emits. RefineData packs a mask with its
 * canvas position and settings, and RunRefine runs the processing on it and returns everything
 * observed as a RefineRun. Edge shifts are compared with hand-worked rectangles. Feathering is
 * compared pixel for pixel with line passes from FilterTest, applied along both axes in the same
 * order: three box rounds, then the shift. The tile manager is set up and released around each
 * test row, since the images live in tiles.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingRefineSelection.h"

#include <QtTest/QtTest>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;
using Refine = VNRefineSelectionProcessing;

// A mask of size with alpha 255 inside selected and 0 elsewhere (white).
Grid RefineMask(const QSize& size, const QRect& selected)
{
    // The loops take the inclusive edges of the rectangle, so an empty one selects nothing, and a
    // non-empty one must lie within the size.
    Grid mask = FilterTest::Uniform(size.width(), size.height(), 0x00FFFFFFu);
    for (int y = selected.top(); y <= selected.bottom(); ++y)
        for (int x = selected.left(); x <= selected.right(); ++x)
            mask.At(x, y).a = 255;
    return mask;
}

// The bounding box of the pixels with alpha 255.
QRect RefineSelectedBox(const Grid& grid)
{
    // A null QRect united with a pixel gives that pixel. With no alpha of 255 the box stays
    // QRect(), which is what the INT_MIN row expects.
    QRect box;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            if (grid.At(x, y).a == 255)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Dilation (n > 0, outside ignored) or erosion (n < 0, outside transparent)
// of the alpha along a line; colour from the centre.
FilterTest::LineRule RefineShiftRule(int n)
{
    // With n = 2 the window at x covers x - 2 to x + 2. Near a line's end, dilation skips the
    // missing pixels, while erosion counts them as alpha 0 and so eats inwards from the border.
    // With n = 0 neither branch applies and the pixel is returned as it is.
    return [n](const FilterTest::Line& line, int x) {
        KLRGBA32i out = line[size_t(x)];
        const int reach = std::abs(n);
        int alpha = out.a;
        for (int t = x - reach; t <= x + reach; ++t)
        {
            const bool outside = t < 0 || t >= int(line.size());
            if (n > 0 && !outside)
                alpha = std::max<int>(alpha, line[size_t(t)].a);
            if (n < 0)
                alpha = std::min<int>(alpha, outside ? 0 : line[size_t(t)].a);
        }
        out.a = quint8(alpha);
        return out;
    };
}

Grid RefineBothWays(const Grid& grid, const FilterTest::LineRule& rule)
{
    // The second pass reads the first one's output, which makes the window square: a shift of 3
    // turns one selected pixel into 7 x 7.
    const QRect all(0, 0, grid.width, grid.height);
    return FilterTest::ReferenceLinePass(FilterTest::ReferenceLinePass(grid, all, true, rule), all, false, rule);
}

struct RefineRun
{
    Refine::VNRefineSelectionResult result;
    int maximum = 0;
    QVector<int> values;
};

RefineRun RunRefine(const Refine::RefineSelectionData& data)
{
    QReadWriteLock guard;
    bool cancel = false;
    Refine processing(guard, cancel);
    RefineRun run;
    // Connected before run(), so the first progress value is recorded too. The maximum is read
    // after the run, once the processing has seen its data.
    QObject::connect(&processing, &KLAdjustmentProcessing::ProgressChanged,
                     [&run](int value) { run.values.append(value); });
    run.result = processing.run(data);
    run.maximum = processing.GetMaximumRange();
    return run;
}

Refine::RefineSelectionData RefineData(const Grid& mask, const QPoint& offset, double feather, int shift,
                                       const QSize& canvas = QSize(300, 200))
{
    // Source and selection are the same image, and the selection rectangle covers all of it. The
    // offset places the mask's top left pixel on the canvas.
    Refine::RefineSelectionData data;
    data.source = FilterTest::ToImage(mask);
    data.selection = data.source;
    data.selectionRect = QRect(0, 0, mask.width, mask.height);
    data.selectionOffset = offset;
    data.canvasSize = canvas;
    data.feather = feather;
    data.shiftEdge = shift;
    return data;
}

QVector<int> RefineSteps(int n)
{
    // Progress has to arrive as 1, 2, ... n without gaps or repeats; n = 0 gives an empty list, so
    // no signal at all.
    QVector<int> steps;
    for (int i = 1; i <= n; ++i)
        steps.append(i);
    return steps;
}
} // namespace

class TestRefineSelection : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, so every row starts with a fresh tile
    // manager. The file manager is stopped once, after the last test.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void shiftEdge_data();
    void shiftEdge();
    void featherAgainstReference_data();
    void featherAgainstReference();
    void nothingToRefine();
};

void TestRefineSelection::shiftEdge_data()
{
    QTest::addColumn<QSize>("maskSize");
    QTest::addColumn<QRect>("selected");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QSize>("resultSize");
    QTest::addColumn<QPoint>("resultOffset");
    QTest::addColumn<QRect>("resultSelected");
    QTest::addColumn<int>("steps");
    QTest::newRow("0 keeps the mask") << QSize(20, 20) << QRect(5, 5, 10, 10) << QPoint(50, 40) << 0 << QSize(20, 20)
                                      << QPoint(50, 40) << QRect(5, 5, 10, 10) << 0;
    // Erosion keeps the image size: 5 .. 14 shrinks to 8 .. 11 on both axes. The 40 steps are 20 +
    // 20 for the two directions.
    QTest::newRow("-3 gives 4 x 4") << QSize(20, 20) << QRect(5, 5, 10, 10) << QPoint(50, 40) << -3 << QSize(20, 20)
                                    << QPoint(50, 40) << QRect(8, 8, 4, 4) << 40;
    // Dilation grows the image by 3 on each side, so the offset moves from (50, 40) to (47, 37).
    // The steps are the mask's 20 rows plus 26 + 26 for the grown image.
    QTest::newRow("3 gives 16 x 16") << QSize(20, 20) << QRect(5, 5, 10, 10) << QPoint(50, 40) << 3 << QSize(26, 26)
                                     << QPoint(47, 37) << QRect(5, 5, 16, 16) << 20 + 52;
    // Rows 195 .. 199 of the mask lie on the 300 x 200 canvas, hence 5 steps. Growing by 3 and
    // cutting gives x 0 .. 12 and y 192 .. 199, so 13 x 8 and 21 more steps.
    QTest::newRow("3 cut by the canvas") << QSize(10, 10) << QRect(0, 0, 10, 10) << QPoint(0, 195) << 3
                                         << QSize(13, 8) << QPoint(0, 192) << QRect(0, 0, 13, 8) << 5 + 21;
    // INT_MIN has no positive counterpart in an int, so negating it would overflow. The row
    // expects the same 40 steps as any other erosion.
    QTest::newRow("shift INT_MIN erodes everything") << QSize(20, 20) << QRect(5, 5, 10, 10) << QPoint(50, 40)
                                                     << INT_MIN << QSize(20, 20) << QPoint(50, 40) << QRect() << 40;
}

void TestRefineSelection::shiftEdge()
{
    QFETCH(QSize, maskSize);
    QFETCH(QRect, selected);
    QFETCH(QPoint, offset);
    QFETCH(int, shift);
    QFETCH(QSize, resultSize);
    QFETCH(QPoint, resultOffset);
    QFETCH(QRect, resultSelected);
    QFETCH(int, steps);
    const Grid mask = RefineMask(maskSize, selected);
    const Refine::RefineSelectionData data = RefineData(mask, offset, 0.0, shift);
    const RefineRun run = RunRefine(data);
    QCOMPARE(run.result.offset, resultOffset);
    QCOMPARE(run.result.image.GetSize(), resultSize);
    QCOMPARE(RefineSelectedBox(FilterTest::FromImage(run.result.image)), resultSelected);
    QCOMPARE(run.maximum, steps);
    QCOMPARE(run.values, RefineSteps(steps));
    // The processing must leave its input image untouched.
    QVERIFY(FilterTest::FromImage(data.source) == mask);
}

void TestRefineSelection::featherAgainstReference_data()
{
    QTest::addColumn<double>("feather");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("margin");
    // The margins in these rows equal the whole part of 3 * feather, plus 1, plus a positive
    // shift. For 2.9 that is 8 + 1 = 9; for 1.5 with shift 2 it is 4 + 1 + 2 = 7. A negative shift
    // adds nothing.
    QTest::newRow("2.9: radius 2, margin 9") << 2.9 << 0 << QPoint(50, 40) << 9;
    QTest::newRow("feather 1.5 then shift 2") << 1.5 << 2 << QPoint(50, 40) << 7;
    QTest::newRow("feather 1 then shift -2") << 1.0 << -2 << QPoint(50, 40) << 4;
    QTest::newRow("at the canvas border") << 2.0 << 0 << QPoint(0, 0) << 7;
    QTest::newRow("0.5: radius 0, margin 2") << 0.5 << 0 << QPoint(10, 10) << 2;
}

void TestRefineSelection::featherAgainstReference()
{
    QFETCH(double, feather);
    QFETCH(int, shift);
    QFETCH(QPoint, offset);
    QFETCH(int, margin);
    Grid mask = FilterTest::MakeGrid(30, 25, 101);
    const RefineRun run = RunRefine(RefineData(mask, offset, feather, shift));

    // The result covers the mask grown by the margin and cut to the canvas. At offset (0, 0) with
    // margin 7 it is 37 x 32, because nothing can grow to the left or above.
    const QRect grown = QRect(offset, QSize(30, 25)).adjusted(-margin, -margin, margin, margin) & QRect(0, 0, 300, 200);
    QCOMPARE(run.result.offset, grown.topLeft());
    Grid expected = FilterTest::Uniform(grown.width(), grown.height(), 0);
    // The mask is laid into a transparent black area before filtering, so the box passes blend its
    // edge pixels with zeros.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 30; ++x)
            expected.At(offset.x() - grown.left() + x, offset.y() - grown.top() + y) = mask.At(x, y);
    const FilterTest::LineRule box = FilterTest::BoxRule(int(feather), true, true);
    // The feather comes before the shift; swapping them would give other alphas.
    for (int round = 0; round < 3; ++round)
        expected = RefineBothWays(expected, box);
    if (shift != 0)
        expected = RefineBothWays(expected, RefineShiftRule(shift));
    QVERIFY(FilterTest::FromImage(run.result.image) == expected);
    // For 2.9 the grown area is 48 x 43, so 25 + 3 * 91 = 298 steps. The three rounds count even
    // at radius 0.
    const int steps = 25 + 3 * (grown.width() + grown.height()) + (shift != 0 ? grown.width() + grown.height() : 0);
    QCOMPARE(run.maximum, steps);
    QCOMPARE(run.values, RefineSteps(steps));
}

void TestRefineSelection::nothingToRefine()
{
    const Grid mask = RefineMask(QSize(20, 20), QRect(5, 5, 10, 10));
    Refine::RefineSelectionData empty = RefineData(mask, QPoint(5, 5), 3.0, 2);
    // An empty selection, an invalid canvas and a mask lying wholly beyond the canvas each have to
    // end in an empty image, although feather or shift asks for work.
    empty.selectionRect = QRect();
    RefineRun run = RunRefine(empty);
    QVERIFY(run.result.image.IsEmpty());
    QCOMPARE(run.result.offset, QPoint(0, 0));

    run = RunRefine(RefineData(mask, QPoint(5, 5), 3.0, 2, QSize(-1, -1)));
    QVERIFY(run.result.image.IsEmpty());
    QCOMPARE(run.result.offset, QPoint(0, 0));

    run = RunRefine(RefineData(mask, QPoint(5000, 5), 0.0, 4));
    QVERIFY(run.result.image.IsEmpty());
}

VARNEX_TEST_MAIN(TestRefineSelection)
#include "tst_refineselection.moc"
