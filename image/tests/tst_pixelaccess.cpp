/*
 * Checks row, column and single-pixel access to a tiled image, and the members that clone, copy or
 * exchange whole tiles. The usual fixture is 300 x 200 pixels, which takes 3 x 2 tiles of 128 and
 * so has a 384 x 256 grid with hidden pixels to the right and below. MakePattern fills tiles
 * directly, and GridPixel reads them back the same way, so a result is judged without the members
 * under test. Copies of an image share its tiles until one is written, so the tests compare tile
 * addresses and live tile counts to see which tiles were detached. The tile store from
 * initTestCase has to exist before an image is built.
 */
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "TestTileStore.h"

#include <QtTest/QtTest>

#include <stdexcept>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
// Has to equal the tile size given to RGBAImage, because the helpers split grid coordinates into
// tile and offset with it.
constexpr int kTile = 128;
// Fills buffers before a call, so that a byte still holding it afterwards was not written.
constexpr quint8 kUntouched = 0xAB;

// The pattern value of pixel (x, y): unique, never 0 and never the untouched
// byte pattern.
quint32 Pattern(int x, int y)
{
    // The column takes the low 12 bits, so values are unique for widths up to 4096. The top bit
    // keeps (0, 0) from being 0, the value of hidden pixels. Pixel (1, 2) gives 0x80002001.
    return 0x80000000u | quint32(y) << 12 | quint32(x);
}

// An image whose pixels hold Pattern and whose hidden pixels beyond the edges
// are 0, written straight into the tiles so that the members under test do
// not build their own fixture.
RGBAImage MakePattern(int width, int height)
{
    // Rounded up to whole tiles: the loops below run over the grid, not just over width and
    // height.
    RGBAImage image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            // Lives for one pass of the inner loop, so one tile at a time is locked and its lock
            // is gone before the next is taken.
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            quint32* pixels = reinterpret_cast<quint32*>(lock.Data());
            for (int y = 0; y < kTile; ++y)
            {
                for (int x = 0; x < kTile; ++x)
                {
                    const int ix = int(tx) * kTile + x;
                    const int iy = int(ty) * kTile + y;
                    // Comparison binds tighter than &&, and && tighter than the conditional, so a
                    // pixel needs both coordinates inside the image to get a pattern value. In a
                    // 300 x 200 image, x = 300 is column 44 of the third tile and becomes 0.
                    pixels[y * kTile + x] = ix < width && iy < height ? Pattern(ix, iy) : 0;
                }
            }
        }
    }
    return image;
}

// Pixel (x, y) of the grid, hidden pixels included, read straight from the tile.
quint32 GridPixel(const RGBAImage& image, int x, int y)
{
    // Bounds are the caller's duty: x and y must be non-negative and inside the grid. Pixel (299,
    // 199) is in tile (2, 1) at offset (43, 71).
    KLTileReadLock lock(image.GetTile(quint32(x / kTile), quint32(y / kTile))->constData());
    return reinterpret_cast<const quint32*>(lock.Data())[(y % kTile) * kTile + x % kTile];
}

// Gives the address of the tile in a slot, for comparison only. Equal addresses mean that two
// slots share one tile. It reads through constData, so that looking does not itself separate a
// shared tile.
const KLTileData* HandleAt(const RGBAImage& image, quint32 tx, quint32 ty)
{
    return image.GetTile(tx, ty)->constData();
}

// The count covers the whole tile manager, not one image, so tests take it before and after a step
// and compare the difference.
qint64 LiveTiles()
{
    return KLTileManager::GetMemInfo().allocatedTiles;
}

// The bytes that a run of `bytes` starting at (x, y) along a row (or a column)
// should leave in a buffer of `size` bytes, reading the grid.
QByteArray ExpectedRun(const RGBAImage& image, int x, int y, bool alongRow, int bytes, int size)
{
    QByteArray expected(size, char(kUntouched));
    // One pixel is 4 bytes. The run must stay inside the grid, since GridPixel does not check it;
    // callers therefore pass the clipped length and not the requested one.
    for (int i = 0; i < bytes; i += 4)
    {
        const quint32 value = alongRow ? GridPixel(image, x + i / 4, y) : GridPixel(image, x, y + i / 4);
        // A run may end inside a pixel: 10 bytes copy 4, 4 and then 2. What follows keeps the
        // untouched byte, which exposes a write past the end.
        std::memcpy(expected.data() + i, &value, size_t(std::min(4, bytes - i)));
    }
    return expected;
}
} // namespace

// Qt Test runs the private slots in the order declared here; a slot ending in _data supplies the
// rows for the one it is named after.
class TestPixelAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void getRow_data();
    void getRow();
    void setRowDetachesOnlyTouchedTiles_data();
    void setRowDetachesOnlyTouchedTiles();
    void outOfRangeRunsTouchNothing_data();
    void outOfRangeRunsTouchNothing();
    void column_data();
    void column();
    void color_data();
    void color();
    void colorOutOfRange_data();
    void colorOutOfRange();
    void failedWriteIsLogged();
    void cloneOwnsEveryTile();
    void copy_data();
    void copy();
    void getTiles();
    void getTilesTooMany();
    void setTiles_data();
    void setTiles();
};

// One tile store for the whole run: building one costs more than most tests.
void TestPixelAccess::initTestCase()
{
    KLTileManager::InitInstance(true);
}

// Qt Test calls this once after the last test, when the images local to the tests are already
// gone.
void TestPixelAccess::cleanupTestCase()
{
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
}

// A run has to start inside the image but may go on through the hidden pixels, up to the end of
// the grid. The copied column holds what is left after that clipping, in bytes.
void TestPixelAccess::getRow_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("x"); // -1: the form without a start column
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("copied");
    QTest::newRow("crosses a tile boundary") << 5 << 120 << 40 << 40;
    QTest::newRow("zero bytes") << 5 << 120 << 0 << 0;
    QTest::newRow("ends inside a pixel") << 130 << 7 << 10 << 10;
    // 80 bytes are 20 pixels, 290 to 309, of which the last ten are hidden.
    QTest::newRow("into the hidden pixels") << 199 << 290 << 80 << 80;
    // The grid is 384 pixels wide, so at most 384 * 4 = 1536 bytes can be copied.
    QTest::newRow("stops at the end of the grid") << 5 << 0 << 2000 << 1536;
    // From pixel 299 to the grid's end are 384 - 299 = 85 pixels, or 340 bytes.
    QTest::newRow("from a late start to the grid end") << 150 << 299 << 2000 << 340;
    QTest::newRow("whole row, no start column") << 160 << -1 << 1200 << 1200;
    QTest::newRow("no start column, past the grid") << 3 << -1 << 4000 << 1536;
}

void TestPixelAccess::getRow()
{
    QFETCH(int, y);
    QFETCH(int, x);
    QFETCH(int, bytes);
    QFETCH(int, copied);
    const RGBAImage image = MakePattern(300, 200);
    // The 16 spare bytes must come back unchanged; they catch a read that writes beyond the
    // requested length.
    QByteArray buffer(bytes + 16, char(kUntouched));
    const bool ok = x < 0 ? image.GetRow(unsigned(y), buffer.data(), unsigned(bytes))
                          : image.GetRow(unsigned(y), unsigned(x), buffer.data(), unsigned(bytes));
    // A run shortened by the grid's end still counts as success, so the return value does not tell
    // how much was copied.
    QVERIFY(ok);
    QCOMPARE(buffer, ExpectedRun(image, std::max(x, 0), y, true, copied, bytes + 16));

    // The same run written back into a blank image lands where it was read.
    RGBAImage written(300, 200);
    QVERIFY(x < 0 ? written.SetRow(unsigned(y), buffer.constData(), unsigned(bytes))
                  : written.SetRow(unsigned(y), unsigned(x), buffer.constData(), unsigned(bytes)));
    // Only whole pixels are compared. With 10 bytes that is two pixels, and the half-written third
    // is left out.
    for (int i = 0; i < copied / 4; ++i)
        QCOMPARE(GridPixel(written, std::max(x, 0) + i, y), GridPixel(image, std::max(x, 0) + i, y));
}

void TestPixelAccess::setRowDetachesOnlyTouchedTiles_data()
{
    QTest::addColumn<bool>("column");
    QTest::newRow("row") << false;
    QTest::newRow("column") << true;
}

// Writes 16 pixels into an image that shares its nine tiles with a copy. The copy must keep its
// old pixels, and only the tiles under the run may be replaced.
void TestPixelAccess::setRowDetachesOnlyTouchedTiles()
{
    QFETCH(bool, column);
    RGBAImage image = MakePattern(300, 300);
    const RGBAImage copy(image);
    // Taken after the copy is made, so that only tiles created by the write are counted.
    const qint64 before = LiveTiles();
    // Pixels 120 to 135 of line 140: tiles (0, 1) and (1, 1) along a row,
    // (1, 0) and (1, 1) along column 140.
    const std::vector<quint32> run(16, 0x12345678u);
    const bool ok = column ? image.SetColumn(140, 120, run.data(), 64) : image.SetRow(140, 120, run.data(), 64);
    QVERIFY(ok);
    // Pixels 120 to 127 lie in one tile and 128 to 135 in the next, so two shared tiles are
    // detached and seven stay shared.
    QCOMPARE(LiveTiles(), before + 2);
    for (quint32 ty = 0; ty < 3; ++ty)
    {
        for (quint32 tx = 0; tx < 3; ++tx)
        {
            const bool touched = column ? tx == 1 && ty < 2 : ty == 1 && tx < 2;
            // Checks both directions: a touched slot has to differ from the copy, and an untouched
            // one has to be the same tile still.
            QCOMPARE(HandleAt(image, tx, ty) != HandleAt(copy, tx, ty), touched);
        }
    }
    for (int i = 0; i < 16; ++i)
    {
        const int x = column ? 140 : 120 + i;
        const int y = column ? 120 + i : 140;
        QCOMPARE(GridPixel(image, x, y), 0x12345678u);
        QCOMPARE(GridPixel(copy, x, y), Pattern(x, y));
    }
    // Pixel 119 is the one just before the run, in the row and the column case respectively;
    // neither may be overwritten.
    QCOMPARE(GridPixel(image, 119, 140), Pattern(119, 140));
    QCOMPARE(GridPixel(image, 140, 119), Pattern(140, 119));
}

void TestPixelAccess::outOfRangeRunsTouchNothing_data()
{
    QTest::addColumn<int>("member"); // 0 GetRow, 1 GetRow from 0, 2 SetRow, 3 SetRow from 0, 4 GetColumn, 5 SetColumn
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("start");
    for (int member = 0; member < 6; ++member)
    {
        const bool row = member < 4;
        const int lineEnd = row ? 200 : 300;
        const int startEnd = row ? 300 : 200;
        QTest::addRow("member %d, line at the end", member) << member << lineEnd << 0;
        // Members 1 and 3 take no start column, so there is no start to push out of range.
        if (member != 1 && member != 3)
            QTest::addRow("member %d, start at the end", member) << member << 0 << startEnd;
    }
}

// A refused call returns false and leaves both the caller's buffer and the image's tiles as they
// were.
void TestPixelAccess::outOfRangeRunsTouchNothing()
{
    QFETCH(int, member);
    QFETCH(int, line);
    QFETCH(int, start);
    RGBAImage image = MakePattern(300, 200);
    const RGBAImage copy(image);
    // Serves as the destination of the getters and as the source of the setters.
    QByteArray buffer(64, char(kUntouched));
    const QByteArray untouched = buffer;
    const unsigned l = unsigned(line);
    const unsigned s = unsigned(start);
    bool ok = true;
    switch (member)
    {
    case 0: ok = image.GetRow(l, s, buffer.data(), 64); break;
    case 1: ok = image.GetRow(l, buffer.data(), 64); break;
    case 2: ok = image.SetRow(l, s, buffer.constData(), 64); break;
    case 3: ok = image.SetRow(l, buffer.constData(), 64); break;
    case 4: ok = image.GetColumn(l, s, buffer.data(), 64); break;
    case 5: ok = image.SetColumn(l, s, buffer.constData(), 64); break;
    }
    QVERIFY(!ok);
    QCOMPARE(buffer, untouched);
    // The image shares its six tiles with the copy, so a setter that wrote, or merely detached a
    // tile before refusing, would change an address. Index t runs row by row: t = 4 is tile (1,
    // 1).
    for (quint32 t = 0; t < 6; ++t)
        QCOMPARE(HandleAt(image, t % 3, t / 3), HandleAt(copy, t % 3, t / 3));
}

void TestPixelAccess::column_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("moved"); // pixels
    // Columns move whole pixels only, unlike rows: the last two of the six bytes are neither
    // filled nor stored.
    QTest::newRow("six bytes move one pixel") << 10 << 20 << 6 << 1;
    QTest::newRow("crosses a tile row") << 200 << 120 << 64 << 16;
    // Rows 190 to 209 are read, and those from 200 on are hidden.
    QTest::newRow("into the hidden rows") << 299 << 190 << 80 << 20;
    // 4000 bytes ask for 1000 pixels, but the grid has only 256 rows.
    QTest::newRow("stops at the end of the grid") << 5 << 0 << 4000 << 256;
}

void TestPixelAccess::column()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, bytes);
    QFETCH(int, moved);
    const RGBAImage image = MakePattern(300, 200);
    QByteArray buffer(bytes + 8, char(kUntouched));
    QVERIFY(image.GetColumn(unsigned(x), unsigned(y), buffer.data(), unsigned(bytes)));
    // Expects moved * 4 bytes and not the requested count, so the tail of a partial pixel must
    // still be untouched.
    QCOMPARE(buffer, ExpectedRun(image, x, y, false, moved * 4, bytes + 8));

    RGBAImage written(300, 200);
    QVERIFY(written.SetColumn(unsigned(x), unsigned(y), buffer.constData(), unsigned(bytes)));
    for (int i = 0; i < moved; ++i)
        QCOMPARE(GridPixel(written, x, y + i), GridPixel(image, x, y + i));
    // The pixel below the run has to keep the 0 of a blank image. For six bytes at (10, 20) that
    // is (10, 21). A run that reaches row 256 has no pixel below it to look at.
    if (y + moved < 256)
        QCOMPARE(GridPixel(written, x, y + moved), 0u);
}

void TestPixelAccess::color_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::newRow("origin") << QPoint(0, 0);
    // Lies in tile (1, 1) at offset (2, 1), so mixing up the tile index and the offset would show.
    QTest::newRow("inside a later tile") << QPoint(130, 129);
    QTest::newRow("last pixel") << QPoint(299, 199);
}

void TestPixelAccess::color()
{
    QFETCH(QPoint, point);
    RGBAImage image = MakePattern(300, 200);
    QCOMPARE(quint32(image.GetColor(point)), Pattern(point.x(), point.y()));
    QCOMPARE(quint32(image.GetColor(point.x(), point.y())), Pattern(point.x(), point.y()));

    // Made before the write, so that SetColor meets a shared tile and has to detach it.
    const RGBAImage copy(image);
    image.SetColor(point.x(), point.y(), KLRGBA32i(0x01020304u));
    QCOMPARE(image.GetColor(point), KLRGBA32i(0x01020304u));
    QCOMPARE(quint32(copy.GetColor(point)), Pattern(point.x(), point.y()));
    const quint32 tx = quint32(point.x() / kTile);
    const quint32 ty = quint32(point.y() / kTile);
    QVERIFY(HandleAt(image, tx, ty) != HandleAt(copy, tx, ty));
    // The next tile in the same row, wrapping from column 2 to 0, must still be shared.
    QCOMPARE(HandleAt(image, (tx + 1) % 3, ty), HandleAt(copy, (tx + 1) % 3, ty));
}

void TestPixelAccess::colorOutOfRange_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::newRow("left of the image") << QPoint(-1, 0);
    QTest::newRow("at the width") << QPoint(300, 0);
    QTest::newRow("above the image") << QPoint(0, -1);
    QTest::newRow("at the height") << QPoint(0, 200);
    // Row 250 exists in the grid but is hidden. Single-pixel access refuses it, although a run
    // that starts inside the image may reach it.
    QTest::newRow("inside the grid, past the height") << QPoint(10, 250);
}

void TestPixelAccess::colorOutOfRange()
{
    QFETCH(QPoint, point);
    RGBAImage image = MakePattern(300, 200);
    const RGBAImage copy(image);
    for (const char* member : {"GetColor", "SetColor"})
    {
        const bool get = qstrcmp(member, "GetColor") == 0;
        // The expected message is announced before the call that causes it. Its line number is
        // matched by pattern, so edits to the header do not break the test.
        ExpectLog(get ? "Unexpected exception: line=\\d+, file=\"include\\\\KLImage\"\\. Exception "
                        "content:\"KLImage::GetColor\"$"
                      : "Unexpected exception: line=\\d+, file=\"include\\\\KLImage\"\\. Exception "
                        "content:\"KLImage::SetColor\"$");
        // Set only in the catch block, so a call that returns normally fails the comparison below.
        QString what;
        try
        {
            if (get)
                image.GetColor(point);
            else
                image.SetColor(point.x(), point.y(), KLRGBA32i(1));
        }
        catch (const std::out_of_range& e)
        {
            what = QString::fromLatin1(e.what());
        }
        QCOMPARE(what, QString::fromLatin1(get ? "KLImage::GetColor" : "KLImage::SetColor"));
    }
    // SetColor has to check the point before it detaches a tile; otherwise a failed call would
    // leave the image with a tile of its own.
    for (quint32 t = 0; t < 6; ++t)
        QCOMPARE(HandleAt(image, t % 3, t / 3), HandleAt(copy, t % 3, t / 3));
}

// The run setters report a failed detach by a log line and false, while SetColor logs it and lets
// the exception through. In either case the image keeps its pixels and goes on sharing its tile.
void TestPixelAccess::failedWriteIsLogged()
{
    // One RAM block: detaching a shared tile needs a second one and fails.
    const SingleBlockTileStore store;
    // Declared after the store, so the images are destroyed before it. At 128 x 128 the image is
    // exactly one tile, which takes up the single block.
    RGBAImage image(128, 128);
    image.Fill(KLRGBA32i(7));
    // Sharing is what makes the writes below fail: with a sole owner there would be no detach and
    // no second block needed.
    const RGBAImage copy(image);
    const quint32 run[2] = {1, 2};

    ExpectLog("Line=\\d+, file=\"include\\\\KLImage\"\\. Nothing to swap\\.$");
    QVERIFY(!image.SetRow(0, 0, run, 8));
    ExpectLog("Line=\\d+, file=\"include\\\\KLImage\"\\. Nothing to swap\\.$");
    QVERIFY(!image.SetColumn(0, 0, run, 8));
    ExpectLog("Unexpected exception: line=\\d+, file=\"include\\\\KLImage\"\\. Exception content:\"Nothing to swap\\.\"$");
    QVERIFY_EXCEPTION_THROWN(image.SetColor(0, 0, KLRGBA32i(1)), KLTMSwapError);
    QCOMPARE(image.GetColor(0, 0), KLRGBA32i(7));
    QCOMPARE(HandleAt(image, 0, 0), HandleAt(copy, 0, 0));
}

// Clone gives each slot a tile of its own, even where source slots share one, and so differs from
// a plain copy, which shares them.
void TestPixelAccess::cloneOwnsEveryTile()
{
    RGBAImage image(300, 200);
    image.Fill(KLRGBA32i(0xFF102030u)); // four distinct tiles for six slots
    // Detaches the first slot, so the source now has five distinct tiles for its six slots.
    image.SetColor(5, 5, KLRGBA32i(1));
    const qint64 before = LiveTiles();
    const RGBAImage clone = image.Clone();
    // Six new tiles, one for each slot, although the source holds only five.
    QCOMPARE(LiveTiles(), before + 6);
    QCOMPARE(clone.GetSize(), image.GetSize());
    for (quint32 t = 0; t < 6; ++t)
    {
        QVERIFY(HandleAt(clone, t % 3, t / 3) != HandleAt(image, t % 3, t / 3));
        // Compares with the earlier slots too, which catches a clone that copies a tile once and
        // uses it for two slots.
        for (quint32 u = 0; u < t; ++u)
            QVERIFY(HandleAt(clone, t % 3, t / 3) != HandleAt(clone, u % 3, u / 3));
    }
    // Samples the whole grid, hidden pixels included, in steps of 17 and 13 to keep the number of
    // checks low.
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 384; x += 13)
            QCOMPARE(GridPixel(clone, x, y), GridPixel(image, x, y));
    QCOMPARE(clone.GetColor(5, 5), KLRGBA32i(1));

    // Writing the source afterwards copies nothing: the corner tile is again
    // held by the source's one slot only.
    const qint64 afterClone = LiveTiles();
    image.SetColor(299, 199, KLRGBA32i(2));
    QCOMPARE(LiveTiles(), afterClone);
    QCOMPARE(clone.GetColor(299, 199), KLRGBA32i(0xFF102030u));
}

// The result is the part of the rectangle inside the image. A null rectangle, or one that misses
// the image, gives the whole image instead of an empty one.
void TestPixelAccess::copy_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected"); // the part of the image the result holds
    QTest::newRow("inside, across tiles") << QRect(100, 50, 150, 100) << QRect(100, 50, 150, 100);
    QTest::newRow("one pixel") << QRect(129, 1, 1, 1) << QRect(129, 1, 1, 1);
    // Columns -20 to 129 leave 0 to 129, which is 130 wide; rows -30 to 69 leave 70.
    QTest::newRow("partly outside, top left") << QRect(-20, -30, 150, 100) << QRect(0, 0, 130, 70);
    QTest::newRow("partly outside, bottom right") << QRect(250, 150, 100, 100) << QRect(250, 150, 50, 50);
    QTest::newRow("around the image") << QRect(-5, -5, 400, 400) << QRect(0, 0, 300, 200);
    QTest::newRow("null rectangle") << QRect() << QRect(0, 0, 300, 200);
    QTest::newRow("misses the image") << QRect(400, 10, 20, 20) << QRect(0, 0, 300, 200);
}

void TestPixelAccess::copy()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const RGBAImage image = MakePattern(300, 200);
    const RGBAImage part = image.Copy(rect);
    // The result starts at (0, 0) wherever the rectangle lay, so pixel (x, y) comes from the
    // expected corner plus (x, y).
    QCOMPARE(part.GetRect(), QRect(QPoint(0, 0), expected.size()));
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QCOMPARE(GridPixel(part, x, y), Pattern(expected.x() + x, expected.y() + y));
    // The result owns its tiles.
    for (quint32 ty = 0; ty < part.GetTilesDown(); ++ty)
        for (quint32 tx = 0; tx < part.GetTilesAcross(); ++tx)
            for (quint32 t = 0; t < 6; ++t)
                QVERIFY(HandleAt(part, tx, ty) != HandleAt(image, t % 3, t / 3));
}

// GetTiles returns the whole tiles that a rectangle touches, sharing them with the image, and
// reports where the rectangle lies in the result. Slots outside the image share one tile of zeros.
void TestPixelAccess::getTiles()
{
    const RGBAImage image = MakePattern(300, 200);
    QRect inResult;
    // Columns -10 to 129 touch tile columns -1 to 1, and rows -10 to 50 touch tile rows -1 and 0.
    // The negative side must round down, or tile -1 would be lost.
    const RGBAImage tiles = image.GetTiles(QRect(QPoint(-10, -10), QPoint(129, 50)), &inResult);
    QCOMPARE(tiles.GetTilesAcross(), 3u);
    QCOMPARE(tiles.GetTilesDown(), 2u);
    QCOMPARE(tiles.GetSize(), QSize(384, 256));
    // The result begins at pixel -128 in both directions, so -10 becomes 118, 129 becomes 257 and
    // 50 becomes 178.
    QCOMPARE(inResult, QRect(QPoint(118, 118), QPoint(257, 178)));
    const KLTileData* zero = HandleAt(tiles, 0, 0);
    QCOMPARE(HandleAt(tiles, 1, 0), zero);
    QCOMPARE(HandleAt(tiles, 2, 0), zero);
    QCOMPARE(HandleAt(tiles, 0, 1), zero);
    // Image tile (0, 0) is moved by one slot each way because of the extra column on the left and
    // the extra row on top.
    QCOMPARE(HandleAt(tiles, 1, 1), HandleAt(image, 0, 0));
    QCOMPARE(HandleAt(tiles, 2, 1), HandleAt(image, 1, 0));
    for (int i = 0; i < 128 * 128; i += 97)
        QCOMPARE(GridPixel(tiles, i % 128, i / 128), 0u);
    // The requested area lies where the out rectangle says.
    QCOMPARE(GridPixel(tiles, 118 + 10, 118 + 10), Pattern(0, 0));
    QCOMPARE(GridPixel(tiles, 257, 178), Pattern(129, 50));

    // A null out pointer is allowed; a rectangle inside one tile gives one tile.
    const RGBAImage one = image.GetTiles(QRect(130, 10, 5, 5), nullptr);
    QCOMPARE(one.GetSize(), QSize(128, 128));
    QCOMPARE(HandleAt(one, 0, 0), HandleAt(image, 1, 0));
}

// The limit is on the number of tiles asked for, not on the image, which has just one; 1001 x 1000
// must be refused.
void TestPixelAccess::getTilesTooMany()
{
    const RGBAImage image(10, 10);
    QVERIFY_EXCEPTION_THROWN(image.GetTiles(QRect(0, 0, 1001 * 128, 1000 * 128), nullptr), std::bad_alloc);
    // 1000 x 1000 tiles is the limit, and is allowed.
    const RGBAImage most = image.GetTiles(QRect(0, 0, 1000 * 128, 1000 * 128), nullptr);
    QCOMPARE(most.GetTilesAcross() * most.GetTilesDown(), 1000000u);
}

void TestPixelAccess::setTiles_data()
{
    QTest::addColumn<QRect>("tileRect");
    QTest::addColumn<QPoint>("position");
    // Destination slots (x, y) -> source slot index (y * 3 + x), as a list of
    // triples; all other destination slots keep their own tiles.
    QTest::addColumn<QList<int>>("taken");
    // Source column -1 does not exist, so slot (2, 3) keeps its tile. Column 0 goes to slot (3,
    // 3), and column 1 would land beyond the last column.
    QTest::newRow("clipped left and right, row ends at the edge")
        << QRect(QPoint(-1, 0), QPoint(5, 0)) << QPoint(2, 3) << QList<int>{3, 3, 0};
    QTest::newRow("whole source inside") << QRect(0, 0, 3, 2) << QPoint(1, 1)
                                         << QList<int>{1, 1, 0, 2, 1, 1, 3, 1, 2, 1, 2, 3, 2, 2, 4, 3, 2, 5};
    // Source tile (2, 1), index 1 * 3 + 2 = 5, is the only one that lands inside, at slot (0, 0).
    QTest::newRow("negative position skips rows and columns")
        << QRect(0, 0, 3, 2) << QPoint(-2, -1) << QList<int>{0, 0, 5};
    // The source has two rows, so of the nine asked for only row 1 exists; its tile (1, 1) has
    // index 4.
    QTest::newRow("clipped at the source bottom") << QRect(1, 1, 1, 9) << QPoint(0, 0) << QList<int>{0, 0, 4};
}

void TestPixelAccess::setTiles()
{
    QFETCH(QRect, tileRect);
    QFETCH(QPoint, position);
    QFETCH(QList<int>, taken);
    // Both sizes are exact multiples of the tile size, so neither image has hidden pixels.
    const RGBAImage source = MakePattern(3 * 128, 2 * 128);
    RGBAImage image = MakePattern(4 * 128, 4 * 128);
    // Keeps the replaced tiles alive, so their addresses cannot be reused and the count does not
    // fall when slots are overwritten.
    const RGBAImage before(image);
    const qint64 tilesBefore = LiveTiles();
    image.SetTiles(source, tileRect, position);
    // SetTiles shares the source's tiles instead of copying pixels, so no tile may be added.
    QVERIFY(LiveTiles() <= tilesBefore);
    for (quint32 ty = 0; ty < 4; ++ty)
    {
        for (quint32 tx = 0; tx < 4; ++tx)
        {
            // A slot keeps its own tile unless one of the triples names it.
            const KLTileData* expected = HandleAt(before, tx, ty);
            for (int i = 0; i < taken.size(); i += 3)
            {
                if (quint32(taken[i]) == tx && quint32(taken[i + 1]) == ty)
                    expected = HandleAt(source, quint32(taken[i + 2] % 3), quint32(taken[i + 2] / 3));
            }
            QCOMPARE(HandleAt(image, tx, ty), expected);
        }
    }
}

VARNEX_TEST_MAIN(TestPixelAccess)
#include "tst_pixelaccess.moc"
