/*
 * Runs the two in-place tile passes over a 300 x 200 image whose pixels hold their own positions,
 * and compares the outcome with plain grids computed directly. The functors set a pixel's top
 * byte, so a visited pixel can be told from one left alone while its position stays readable. One
 * test checks step count and visiting order, the other checks the coordinates handed to the
 * functor with one and with eight pool threads. Both also check that a copy of the image taken
 * beforehand keeps its pixels.
 */
#include "FilterTestSupport.h"
#include "KLFilterProcessingPasses.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <memory>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

// Each pixel holds its own position, x + 1000 y.
Grid TilePassPositions(int width, int height)
{
    Grid grid = FilterTest::Uniform(width, height, 0);
    // Values are unique only while x stays below 1000. The largest used here, 299 + 1000 * 199 =
    // 199299, leaves the top byte clear for the mark.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grid.At(x, y) = KLRGBA32i(quint32(x + 1000 * y));
    return grid;
}

// Records the pixels it is given, in order, and marks them.
struct TilePassRecorder
{
    // Shared, so that copies of the recorder append to the one list the test reads. Nothing locks
    // it, so calls must not overlap.
    std::shared_ptr<std::vector<quint32>> visited = std::make_shared<std::vector<quint32>>();

    void operator()(KLRGBA32i& pixel)
    {
        visited->push_back(pixel.argb);
        pixel.argb |= 0xFF000000u;
    }
};

// Marks the pixel and counts those whose content does not match (x, y).
struct TilePassPositional
{
    // Atomic because pool threads may count at once; it must outlive the pass.
    QAtomicInt* mismatches;

    void operator()(int x, int y, KLRGBA32i& pixel) const
    {
        // Compared before marking: a second visit would find the top byte set and count as a
        // mismatch, which the final grid alone would not reveal.
        if (pixel.argb != quint32(x + 1000 * y))
            mismatches->ref();
        pixel.argb |= 0xFF000000u;
    }
};

// The positions in rect, tiles row by row from the top and each row from the
// left, inside a tile row by row.
std::vector<quint32> TilePassExpectedOrder(const QRect& rect, const QSize& size)
{
    std::vector<quint32> order;
    const QRect cut = rect & QRect(QPoint(0, 0), size);
    if (cut.isEmpty())
        return order;
    // The cut leaves no negative coordinates, so division gives tile indices. QRect(100, 90, 60,
    // 50) ends at 159, 139 inclusive, hence tiles 0 to 1 both ways.
    for (int ty = cut.top() / 128; ty <= cut.bottom() / 128; ++ty)
        for (int tx = cut.left() / 128; tx <= cut.right() / 128; ++tx)
        {
            const QRect tile = cut & QRect(tx * 128, ty * 128, 128, 128);
            for (int y = tile.top(); y <= tile.bottom(); ++y)
                for (int x = tile.left(); x <= tile.right(); ++x)
                    order.push_back(quint32(x + 1000 * y));
        }
    return order;
}

Grid TilePassMarked(Grid grid, const QRect& rect)
{
    const QRect cut = rect & QRect(0, 0, grid.width, grid.height);
    for (int y = cut.top(); y <= cut.bottom(); ++y)
        for (int x = cut.left(); x <= cut.right(); ++x)
            grid.At(x, y).argb |= 0xFF000000u;
    return grid;
}

// The global pool's thread count while it lives.
struct TilePassPoolThreads
{
    explicit TilePassPoolThreads(int count) : previous(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
    // Also runs when a failed QCOMPARE returns early, so later tests get the old count back.
    ~TilePassPoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(previous); }
    int previous;
};

// Steps pass until it reports the end; the steps that did work.
template <class Pass>
int TilePassSteps(Pass& pass)
{
    int steps = 0;
    // The call that returns true is not counted: six tiles mean six false results, then true.
    while (!pass.Step())
        ++steps;
    return steps;
}
} // namespace

class TestInPlaceTilePass : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void rectangles_data();
    void rectangles();
    void positionalOverPool_data();
    void positionalOverPool();
};

void TestInPlaceTilePass::rectangles_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("tiles");
    QTest::newRow("whole") << QRect(0, 0, 300, 200) << 6;
    QTest::newRow("inner across a tile corner") << QRect(100, 90, 60, 50) << 4;
    QTest::newRow("inside one tile") << QRect(3, 5, 7, 9) << 1;
    // Cut to x 250 to 299 and y 0 to 79, which touches tile columns 1 and 2 in row 0.
    QTest::newRow("partly outside") << QRect(250, -20, 100, 100) << 2;
    QTest::newRow("empty") << QRect() << 0;
    QTest::newRow("off the image") << QRect(400, 10, 20, 20) << 0;
}

void TestInPlaceTilePass::rectangles()
{
    QFETCH(QRect, rect);
    QFETCH(int, tiles);
    const Grid grid = TilePassPositions(300, 200);
    Image image = FilterTest::ToImage(grid);
    // Taken before the pass, so writing through image must not reach it.
    const Image sharing = image;

    QCOMPARE(KLInPlaceTilePass<TilePassRecorder>::StepCount(&image, rect), tiles);
    TilePassRecorder recorder;
    KLInPlaceTilePass<TilePassRecorder> pass(&image, rect, recorder);
    QCOMPARE(TilePassSteps(pass), tiles);
    QVERIFY(pass.Step()); // past the end: nothing more
    QVERIFY(*recorder.visited == TilePassExpectedOrder(rect, QSize(grid.width, grid.height)));
    QVERIFY(FilterTest::FromImage(image) == TilePassMarked(grid, rect));
    QVERIFY(FilterTest::FromImage(sharing) == grid);
}

void TestInPlaceTilePass::positionalOverPool_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::newRow("whole") << QRect(0, 0, 300, 200);
    QTest::newRow("inner") << QRect(100, 90, 60, 50);
    // Starts left of the image, so coordinates counted from the rectangle's corner would show up
    // as mismatches.
    QTest::newRow("partly outside") << QRect(-5, 150, 400, 100);
}

void TestInPlaceTilePass::positionalOverPool()
{
    QFETCH(QRect, rect);
    const Grid grid = TilePassPositions(300, 200);
    for (int count : {1, 8})
    {
        const TilePassPoolThreads threads(count);
        Image image = FilterTest::ToImage(grid);
        const Image sharing = image;
        QAtomicInt mismatches;
        using Pass = KLInPlacePositionalTilePass<TilePassPositional>;
        Pass pass(&image, rect, TilePassPositional{&mismatches});
        QCOMPARE(TilePassSteps(pass), Pass::StepCount(&image, rect));
        QCOMPARE(mismatches.loadRelaxed(), 0);
        QVERIFY(FilterTest::FromImage(image) == TilePassMarked(grid, rect));
        QVERIFY(FilterTest::FromImage(sharing) == grid);
    }
}

VARNEX_TEST_MAIN(TestInPlaceTilePass)
#include "tst_inplacetilepass.moc"
