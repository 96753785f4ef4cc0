#include "FilterTestSupport.h"
#include "KLFilterProcessingLines.h"

#include <QtTest/QtTest>

namespace
{
using FilterTest::Grid;
using FilterTest::Image;

KLRGBA32i TileWindowChanged(const KLRGBA32i& pixel)
{
    return KLRGBA32i(pixel.argb ^ 0x5A00FF0Fu);
}

// grid with the pixels inside rect changed.
Grid TileWindowExpected(Grid grid, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            grid.At(x, y) = TileWindowChanged(grid.At(x, y));
    return grid;
}
} // namespace

class TestTileWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { KLTileManager::InitInstance(true); }
    void cleanup() { KLTileManager::ReleaseInstance(); }
    void cleanupTestCase() { KLFileIOManager::Stop(); }
    void rows_data();
    void rows();
    void columns_data();
    void columns();
    void blankImageWrittenWhole();
};

void TestTileWindow::rows_data()
{
    QTest::addColumn<QRect>("written");
    QTest::newRow("whole tiles") << QRect(0, 0, 256, 128);
    QTest::newRow("whole image") << QRect(0, 0, 300, 200);
    QTest::newRow("across tile borders") << QRect(100, 90, 60, 70);
    QTest::newRow("one pixel") << QRect(127, 127, 1, 1);
}

// The rows read are the image's before the window writes them; after it the
// written part is changed, the rest as it was, and an image that shared the
// tiles is untouched, whether a tile was copied or replaced.
void TestTileWindow::rows()
{
    QFETCH(QRect, written);
    const Grid grid = FilterTest::MakeGrid(300, 200, 31);
    Image image = FilterTest::ToImage(grid);
    const Image sharing = image;
    {
        const KLTileWindow window(image, written.adjusted(-1, 0, 1, 0) & image.GetRect(), written);
        std::vector<KLRGBA32i> row(size_t(written.width()));
        for (int y = written.top(); y <= written.bottom(); ++y)
        {
            window.ReadRow(y, written.left(), written.width(), row.data());
            for (int x = 0; x < written.width(); ++x)
            {
                QCOMPARE(row[size_t(x)].argb, grid.At(written.left() + x, y).argb);
                row[size_t(x)] = TileWindowChanged(row[size_t(x)]);
            }
            window.WriteRow(y, written.left(), written.width(), row.data());
        }
    }
    QVERIFY(FilterTest::FromImage(image) == TileWindowExpected(grid, written));
    QVERIFY(FilterTest::FromImage(sharing) == grid);
    // A written tile is the image's own; one the window only read stays shared.
    QVERIFY(image.GetTile(0, 0)->constData() != sharing.GetTile(0, 0)->constData());
    QCOMPARE(image.GetTile(2, 1)->constData() == sharing.GetTile(2, 1)->constData(),
             !written.intersects(QRect(256, 128, 128, 128)));
}

void TestTileWindow::columns_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("length");
    QTest::newRow("one column, whole height") << 0 << 1 << 0 << 200;
    QTest::newRow("a group across tile rows") << 120 << 8 << 10 << 181;
    QTest::newRow("edge tile column") << 290 << 10 << 127 << 2;
}

// Neighbouring columns read across the tiles' rows come out as lines, and
// written lines go back to their columns.
void TestTileWindow::columns()
{
    QFETCH(int, x);
    QFETCH(int, count);
    QFETCH(int, y);
    QFETCH(int, length);
    const Grid grid = FilterTest::MakeGrid(300, 200, 32);
    Image image = FilterTest::ToImage(grid);
    const Image sharing = image;
    const QRect written(x, y, count, length);
    {
        const KLTileWindow window(image, written, written);
        std::vector<std::vector<KLRGBA32i>> lines(static_cast<size_t>(count),
                                                  std::vector<KLRGBA32i>(static_cast<size_t>(length)));
        std::vector<KLRGBA32i*> pointers;
        for (auto& line : lines)
            pointers.push_back(line.data());
        window.ReadColumns(x, count, y, length, pointers.data());
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < length; ++i)
            {
                KLRGBA32i& pixel = lines[size_t(k)][size_t(i)];
                QCOMPARE(pixel.argb, grid.At(x + k, y + i).argb);
                pixel = TileWindowChanged(pixel);
            }
        window.WriteColumns(x, count, y, length, pointers.data());
    }
    QVERIFY(FilterTest::FromImage(image) == TileWindowExpected(grid, written));
    QVERIFY(FilterTest::FromImage(sharing) == grid);
}

// A new image's slots share one blank tile: each written slot gets a tile of
// its own, and a read-only window over the copy still reads zeros.
void TestTileWindow::blankImageWrittenWhole()
{
    Image image(300, 200);
    const Image blank = image;
    const Grid grid = FilterTest::MakeGrid(300, 200, 33);
    {
        const KLTileWindow window(image, image.GetRect(), image.GetRect());
        const KLTileWindow reading(blank, blank.GetRect());
        std::vector<KLRGBA32i> row(300);
        for (int y = 0; y < 200; ++y)
        {
            reading.ReadRow(y, 0, 300, row.data());
            QVERIFY(std::all_of(row.begin(), row.end(), [](const KLRGBA32i& p) { return p.argb == 0; }));
            window.WriteRow(y, 0, 300, &grid.pixels[size_t(y) * 300]);
        }
    }
    QVERIFY(FilterTest::FromImage(image) == grid);
    QVERIFY(FilterTest::FromImage(blank) == FilterTest::Uniform(300, 200, 0));
}

VARNEX_TEST_MAIN(TestTileWindow)
#include "tst_tilewindow.moc"
