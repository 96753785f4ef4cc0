// Rows copied out of and into the tiles a group of tiles at a time: every
// call starts at a group of its own within the tile row, so the rows must
// come out the same whatever the width (one pixel, a part of a tile, a part
// of a group) and wherever the rows start and end, and strips read at once
// on the pool must neither block one another nor mix rows.
#include "ImageFilesTestSupport.h"
#include "VNImageFilesTileRows.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtTest/QtTest>

#include <vector>

namespace
{
using Image = VNImageFilesTileRows::Image;

uchar TileRowsByte(int x, int y, int channel)
{
    // Differs between neighbouring pixels, rows, channels and tiles.
    return uchar(x * 31 + y * 17 + channel * 101 + (x / 128) * 7 + (y / 128) * 3);
}

std::vector<uchar> TileRowsPattern(int width, int first, int last)
{
    std::vector<uchar> bytes(size_t(width) * size_t(last - first) * 4);
    uchar* out = bytes.data();
    for (int y = first; y < last; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                *out++ = TileRowsByte(x, y, channel);
    return bytes;
}

std::vector<uchar> TileRowsOf(const Image& image, int first, int last)
{
    const unsigned rowBytes = unsigned(image.GetWidth()) * 4;
    std::vector<uchar> bytes(size_t(rowBytes) * size_t(last - first));
    for (int y = first; y < last; ++y)
        if (!image.GetRow(unsigned(y), bytes.data() + size_t(y - first) * rowBytes, rowBytes))
            return {};
    return bytes;
}

struct TileRowsStrip
{
    int first;
    int last;
};

std::vector<TileRowsStrip> TileRowsStrips(int height, int rows)
{
    std::vector<TileRowsStrip> strips;
    for (int first = 0; first < height; first += rows)
        strips.push_back({first, std::min(height, first + rows)});
    return strips;
}
} // namespace

class tst_ImageFilesTileRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ImageFilesTest::InitEnvironment(); }
    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    void rowsOfEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("one pixel, all rows") << 1 << 0 << 300;
        QTest::newRow("part of a tile, from inside a tile row") << 127 << 42 << 171;
        QTest::newRow("a tile and a pixel, one row") << 129 << 299 << 300;
        QTest::newRow("a group and a pixel, across two tile rows") << 8 * 128 + 1 << 85 << 257;
        QTest::newRow("whole groups, last rows") << 16 * 128 << 200 << 300;
        QTest::newRow("groups and part of a tile, all rows") << 13 * 128 + 77 << 0 << 300;
    }
    void rowsOfEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(int, first);
        QFETCH(int, last);
        constexpr int Height = 300;
        const std::vector<uchar> all = TileRowsPattern(width, 0, Height);
        const std::vector<uchar> expected = TileRowsPattern(width, first, last);

        Image written(unsigned(width), Height);
        VNImageFilesTileRows::Write(written, 0, Height, all.data());
        QVERIFY(TileRowsOf(written, 0, Height) == all);

        std::vector<uchar> read(expected.size());
        VNImageFilesTileRows::Read(written, first, last, read.data());
        QVERIFY(read == expected);

        // Writing some rows leaves the others as they were.
        Image part(unsigned(width), Height);
        VNImageFilesTileRows::Write(part, first, last, expected.data());
        QVERIFY(TileRowsOf(part, first, last) == expected);
        const std::vector<uchar> blank(size_t(width) * 4, 0);
        for (int y : {first - 1, last})
            if (y >= 0 && y < Height)
                QVERIFY(TileRowsOf(part, y, y + 1) == blank);
    }

    // Strips of a few rows, several to a tile row, read all at once on the
    // pool as the encoders read them: readers of one tile row start at
    // different groups of it.
    void stripsAtOnce_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("6 groups, strips of 43 rows") << 47 * 128 - 80 << 43;
        QTest::newRow("3 groups and a tile, strips of 7 rows") << 25 * 128 + 3 << 7;
    }
    void stripsAtOnce()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        constexpr int Height = 600;
        const std::vector<uchar> all = TileRowsPattern(width, 0, Height);
        const size_t rowBytes = size_t(width) * 4;
        const std::vector<TileRowsStrip> strips = TileRowsStrips(Height, rows);

        Image image(unsigned(width), Height);
        VNImageFilesTileRows::Write(image, 0, Height, all.data());

        std::vector<uchar> read(all.size());
        QtConcurrent::blockingMap(strips, [&](const TileRowsStrip& strip) {
            VNImageFilesTileRows::Read(image, strip.first, strip.last, read.data() + size_t(strip.first) * rowBytes);
        });
        QVERIFY(read == all);
    }
};

VARNEX_TEST_MAIN(tst_ImageFilesTileRows)
#include "tst_imagefilestilerows.moc"
