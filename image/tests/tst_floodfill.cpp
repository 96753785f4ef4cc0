// Flood fills against a plain four-connected breadth-first fill, on char
// pictures with holes and diagonal gaps and on tiled pictures whose regions
// cross tile borders and touch the first and last rows and columns; colour
// range fills at the edges of the tolerance.

#include "KLFileIOManager.h"
#include "KLFloodFillHelper.h"
#include "KLImage"
#include "FloodFillReference.h"
#include "KLTileManager.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// Pixels are written 0xAARRGGBB, so the seed is opaque with red 0x40, green 0x60 and blue 0x80.
// Each channel sits far enough from 0 and 255 for small tolerances to reach both ways.
const quint32 kSeedColor = 0xFF406080;

// Colours of the char pictures.
quint32 ColorOf(QChar c)
{
    switch (c.toLatin1())
    {
    case 'A': return kSeedColor;
    case 'a': return 0xFF426282; // within 4 of A in every channel
    case 'B': return 0xFF406090; // blue 16 away from A
    case '#': return 0xFF000000;
    case '.': return 0x00000000;
    case 't': return 0x00FFFFFF; // transparent, another colour
    case 'u': return 0x01000000; // alpha 1
    }
    // An unlisted character gives a conspicuous colour instead of failing.
    return 0xDEADBEEF;
}

// Pixels lie row by row without padding, so (x, y) is at y * width + x. pixels must hold width *
// height entries, because at() does no range check.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<quint32> pixels;

    quint32& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    quint32 at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture FromRows(const QStringList& rows)
{
    // The width comes from the first row, so there must be at least one row and all rows must have
    // equal length. A shorter row would shift every pixel after it.
    Picture p{rows.first().size(), rows.size(), {}};
    for (const QString& row : rows)
        for (QChar c : row)
            p.pixels.push_back(ColorOf(c));
    return p;
}

// Walls (about a third), near colours and seed colours from a fixed
// generator; the first ten pixels of row 0 and the bottom-right corner are
// kept open so that seeds there lie in the region.
Picture Maze(int width, int height)
{
    Picture p{width, height, std::vector<quint32>(size_t(width) * size_t(height))};
    quint32 state = 12345;
    for (quint32& px : p.pixels)
    {
        // The state wraps modulo 2^32, which unsigned arithmetic defines, so each run gives the
        // same maze.
        state = state * 1103515245u + 12345u;
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // periods.
        const quint32 r = (state >> 16) % 100;
        // With r from 0 to 99, 35 values give a wall, 20 the near colour and 45 the seed colour.
        // An exact fill therefore stops at pixels that a tolerance of 4 passes through.
        px = r < 35 ? ColorOf('#') : r < 55 ? ColorOf('a') : kSeedColor;
    }
    // This needs a width of at least 10.
    for (int x = 0; x < 10; ++x)
        p.at(x, 0) = kSeedColor;
    p.at(width - 1, height - 1) = kSeedColor;
    return p;
}

// A serpentine corridor: walls in every fourth column, open at the top and
// the bottom row in turn, so the region runs through row 0 and the last row
// again and again across tile borders.
Picture Comb(int width, int height)
{
    Picture p{width, height, std::vector<quint32>(size_t(width) * size_t(height), kSeedColor)};
    for (int x = 3; x < width; x += 4)
    {
        // The wall at x = 3 has x / 4 = 0 and opens at row 0, the one at x = 7 opens at the last
        // row, the one at x = 11 at row 0 again. Each wall has just one gap, so a fill has to run
        // the full height of every corridor to reach the next.
        const int open = (x / 4) % 2 == 0 ? 0 : height - 1;
        for (int y = 0; y < height; ++y)
            if (y != open)
                p.at(x, y) = ColorOf('#');
    }
    return p;
}

// The near colour sits on the diagonal at every seventh pixel. A tolerance of 4 takes the whole
// image, while the exact fill must go round these single pixels and leave them as they are.
Picture Open(int width, int height)
{
    Picture p{width, height, std::vector<quint32>(size_t(width) * size_t(height), kSeedColor)};
    for (int i = 0; i < width && i < height; i += 7)
        p.at(i, i) = ColorOf('a');
    return p;
}

// The names must agree with the picture column of the data rows. An unknown name gives a picture
// without pixels, on which at() must not be called.
Picture MakePicture(const QString& name)
{
    // The B pixels form a U around two walls, and the bottom-right A is joined to the rest only
    // through the near colour above it. From (8, 6) the exact fill thus takes one pixel, while a
    // tolerance of 4 lets it go on upwards.
    if (name == "holes")
        return FromRows({"AAAAAAAAA",
                         "AB#BAaAAA",
                         "AB#BA#A#A",
                         "ABBBA#a#A",
                         "AAAAA###A",
                         "#A#A#AAAa",
                         "A#A#A#A#A"});
    // The blocks of A meet only at their corners, so a fill that also stepped diagonally would
    // leak from one into the next.
    if (name == "diagonal")
        return FromRows({"AA###A",
                         "AA##A#",
                         "##AA##",
                         "##AA#A",
                         "#A##AA"});
    // '.' and 't' both have alpha 0 and belong to one region for a transparent seed despite their
    // different colours. 'u' has alpha 1 and stops the fill just as a wall does.
    if (name == "transparent")
        return FromRows({"..t#u.",
                         ".#tt#.",
                         "u#..#t",
                         "..#t..",
                         "t#....",});
    if (name == "maze")
        return Maze(300, 260);
    if (name == "comb")
        return Comb(300, 260);
    if (name == "open")
        return Open(260, 300);
    return Picture();
}

// The colour match as written: a transparent seed matches alpha 0 only, an
// equal pixel matches, otherwise every channel within seed -/+ tolerance.
bool TolerantMatch(quint32 seed, quint32 tolerance, quint32 pixel)
{
    // The tolerance is not looked at here: a transparent seed refuses alpha 1 even with an alpha
    // tolerance of 254, and takes alpha 0 whatever the other channels hold.
    if ((seed >> 24) == 0)
        return (pixel >> 24) == 0;
    if (pixel == seed)
        return true;
    // The sums are done in int, so a range may run past 0 or 255 without wrapping. Seed 5 with
    // tolerance 10 gives -5 to 15, which accepts 0 to 15, and both ends of the range count as
    // matches.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int s = int((seed >> shift) & 0xFF);
        const int t = int((tolerance >> shift) & 0xFF);
        const int p = int((pixel >> shift) & 0xFF);
        if (p < s - t || p > s + t)
            return false;
    }
    return true;
}

// filled is indexed like Picture::pixels. It is kept apart from result because a pixel that
// already had the fill colour cannot be told from a filled one by its colour.
struct Reference
{
    Picture result;
    std::vector<bool> filled;
    QRect bounds;
};

// Four-connected breadth-first fill of the pixels that match the seed.
Reference BreadthFirstFill(const Picture& picture, const QPoint& seed, quint32 fill,
                           const std::function<bool(quint32)>& matches)
{
    Reference ref{picture, std::vector<bool>(picture.pixels.size(), false), QRect()};
    const auto index = [&](int x, int y) { return size_t(y) * size_t(picture.width) + size_t(x); };
    std::deque<QPoint> queue{seed};
    // Pixels are marked when they enter the queue, not when they leave it, so none is queued
    // twice. The seed goes in without a match test and must lie inside the picture.
    ref.filled[index(seed.x(), seed.y())] = true;
    while (!queue.empty())
    {
        const QPoint p = queue.front();
        queue.pop_front();
        ref.result.at(p.x(), p.y()) = fill;
        // Uniting with the null rectangle yields the other one, so the first pixel needs no
        // special case.
        ref.bounds |= QRect(p, QSize(1, 1));
        for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        {
            const QPoint n = p + d;
            if (n.x() < 0 || n.y() < 0 || n.x() >= picture.width || n.y() >= picture.height)
                continue;
            // The match reads the untouched picture, not ref.result, so a fill colour that itself
            // matches the seed cannot change the region.
            if (ref.filled[index(n.x(), n.y())] || !matches(picture.at(n.x(), n.y())))
                continue;
            ref.filled[index(n.x(), n.y())] = true;
            queue.push_back(n);
        }
    }
    return ref;
}

// The image may be larger than the picture but not smaller. The picture lands in the top-left
// corner and the rest keeps the background.
Image ToImage(const Picture& picture, int width, int height, quint32 background)
{
    Image image(static_cast<unsigned>(width), static_cast<unsigned>(height));
    image.Fill(KLRGBA32i(background));
    // The last argument is the row's length in bytes, four per pixel.
    for (int y = 0; y < picture.height; ++y)
        image.SetRow(unsigned(y), &picture.pixels[size_t(y) * size_t(picture.width)], unsigned(picture.width * 4));
    return image;
}

Image ToImage(const Picture& picture)
{
    return ToImage(picture, picture.width, picture.height, 0);
}

Picture FromImage(const Image& image)
{
    Picture p{image.GetWidth(), image.GetHeight(), std::vector<quint32>(size_t(image.GetWidth()) * size_t(image.GetHeight()))};
    for (int y = 0; y < p.height; ++y)
        image.GetRow(unsigned(y), &p.at(0, y), unsigned(p.width * 4));
    return p;
}

// Format_ARGB32 is not premultiplied, so transparent pixels such as 0x00FFFFFF keep their colour
// bits and survive the round trip through FromQImage. Each row is addressed through scanLine,
// which leaves the stride to QImage.
QImage ToQImage(const Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.pixels[size_t(y) * size_t(picture.width)], picture.width,
                    reinterpret_cast<quint32*>(image.scanLine(y)));
    return image;
}

Picture FromQImage(const QImage& image)
{
    Picture p{image.width(), image.height(), {}};
    for (int y = 0; y < p.height; ++y)
    {
        const quint32* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        p.pixels.insert(p.pixels.end(), line, line + p.width);
    }
    return p;
}

// What a colour range fill makes of source: fill where the pixel matches,
// 0 elsewhere, and the bounds of the matches (at least the seed).
Picture ColorRangeExpectation(const Picture& source, const QPoint& seed, quint32 tolerance, quint32 fill, QRect& bounds)
{
    const quint32 seedColor = source.at(seed.x(), seed.y());
    Picture expected = source;
    bounds = QRect(seed, QSize(1, 1));
    for (int y = 0; y < source.height; ++y)
    {
        for (int x = 0; x < source.width; ++x)
        {
            const bool matches = TolerantMatch(seedColor, tolerance, source.at(x, y));
            expected.at(x, y) = matches ? fill : 0;
            if (matches)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return expected;
}

// Compares pictures and names the first differing pixel.
void ComparePictures(const Picture& actual, const Picture& expected)
{
    // The sizes come first, since a mismatch returns here and the loops below then never read
    // outside the smaller picture.
    QCOMPARE(actual.width, expected.width);
    QCOMPARE(actual.height, expected.height);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (actual.at(x, y) != expected.at(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual.at(x, y), 8, 16, QChar('0'))
                                     .arg(expected.at(x, y), 8, 16, QChar('0'))));
}

// A picture as the per-pixel scan fills it: a filled pixel never matches
// again, as the marker or the fill colour of the library's surfaces ensures.
class PictureSurface
{
public:
    // The match function is stored for the life of the surface. A lambda that captures by
    // reference needs its variables to live at least as long.
    PictureSurface(const Picture& picture, quint32 fill, std::function<bool(quint32)> matches)
        : m_result(picture)
        , m_filled(picture.pixels.size(), false)
        , m_fill(fill)
        , m_matches(std::move(matches))
    {
    }

    int Width() const { return m_result.width; }
    int Height() const { return m_result.height; }
    bool Matches(int x, int y) const
    {
        // The flag is tested first, so m_matches only sees pixels that still have their source
        // colour. Without it, a fill colour within the tolerance would match again after being
        // written.
        return !m_filled[Index(x, y)] && m_matches(m_result.at(x, y));
    }
    void Fill(int x, int y)
    {
        m_filled[Index(x, y)] = true;
        m_result.at(x, y) = m_fill;
    }

    const Picture& Result() const { return m_result; }
    bool Filled(int x, int y) const { return m_filled[Index(x, y)]; }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(m_result.width) + size_t(x); }

    Picture m_result;
    std::vector<bool> m_filled;
    const quint32 m_fill;
    const std::function<bool(quint32)> m_matches;
};

// Blobs of the seed colour and of near colours between walls, from a coarse
// random field, so that regions wind across tile borders; some pixels
// transparent.
Picture RandomBlobs(int width, int height, std::mt19937& random)
{
    const int cell = 1 + int(random() % 24);
    // Two spare columns keep the lookup below in range when the width is not a multiple of the
    // cell. For width 300 and cell 24 there are 14 columns, and the last pixel uses column 299 /
    // 24 = 12.
    const int across = width / cell + 2;
    std::vector<quint32> field(size_t(across) * size_t(height / cell + 2));
    for (quint32& f : field)
        f = random() % 100;
    Picture p{width, height, std::vector<quint32>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const quint32 coarse = field[size_t(y / cell) * size_t(across) + size_t(x / cell)];
            // One value is drawn for each pixel, even where the coarse cell already decides on a
            // wall, so the number of draws depends only on the size and the cell.
            const quint32 fine = random() % 100;
            quint32& px = p.at(x, y);
            // About 30 in 100 cells become solid walls, and 4 in 100 pixels elsewhere become
            // single walls. Of the remaining fine values, 4 to 9 give the near colour, 10 gives
            // 't' and 11 gives '.'.
            if (coarse < 30 || fine < 4)
                px = ColorOf('#');
            else if (fine < 10)
                px = ColorOf('a');
            else if (fine < 12)
                px = ColorOf(fine % 2 ? '.' : 't');
            else
                px = kSeedColor;
        }
    }
    return p;
}
} // namespace

class TestFloodFill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void matchesBreadthFirstFill_data();
    void matchesBreadthFirstFill();
    void seedWithFillColourChangesNothing_data();
    void seedWithFillColourChangesNothing();
    void noMarkerFillsWholeTarget_data();
    void noMarkerFillsWholeTarget();
    void seedOutsideImage_data();
    void seedOutsideImage();
    void colorRangeAtToleranceEdges_data();
    void colorRangeAtToleranceEdges();
    void colorRangeMakesTwoValuedImage();
    void matchesPerPixelScan();
};

void TestFloodFill::init()
{
    // Each data row starts with a new tile manager instance, so no row depends on tiles left by an
    // earlier one.
    KLTileManager::InitInstance(true);
}

void TestFloodFill::cleanup()
{
    // The images are locals of the test functions and are destroyed by the time this runs.
    KLTileManager::ReleaseInstance();
}

void TestFloodFill::cleanupTestCase()
{
    // Runs once, after the cleanup() of the last row, so the tile manager has been released before
    // the file manager stops.
    KLFileIOManager::Stop();
}

void TestFloodFill::matchesBreadthFirstFill_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QPoint>("seed");
    // The values in the rows must have exactly the column's type, hence the u suffix on the
    // literals.
    QTest::addColumn<uint>("tolerance");
    QTest::addColumn<uint>("fill");

    QTest::newRow("holes, from the corner") << "holes" << QPoint(0, 0) << 0x04040404u << 0xFF00FF00u;
    // The fill is the near colour, within 2 of the seed in each channel, so filled pixels still
    // match by colour and the fill must know them in some other way.
    QTest::newRow("holes, fill colour matches the seed") << "holes" << QPoint(8, 6) << 0x04040404u << 0xFF426282u;
    QTest::newRow("holes, inside the hole") << "holes" << QPoint(1, 1) << 0x04040404u << 0x80FF0000u;
    // Only blue has a tolerance, 16, which is exactly the distance from A (0x80) to B (0x90). The
    // near colour is 2 off in red and now acts as a wall.
    QTest::newRow("holes, tolerance takes in the hole") << "holes" << QPoint(0, 0) << 0x00000010u << 0xFF00FF00u;
    QTest::newRow("diagonal gaps") << "diagonal" << QPoint(0, 0) << 0x04040404u << 0xFF00FF00u;
    // All four corners of this 2 x 2 block touch another A diagonally.
    QTest::newRow("diagonal gaps, middle") << "diagonal" << QPoint(3, 3) << 0x04040404u << 0xFF00FF00u;
    QTest::newRow("transparent seed") << "transparent" << QPoint(0, 0) << 0x04040404u << 0xFF00FF00u;
    // The alpha tolerance of 254 would take in 'u' channel by channel, yet a transparent seed must
    // still stop there.
    QTest::newRow("transparent seed, last column") << "transparent" << QPoint(5, 4) << 0xFEFFFFFFu << 0xFF00FF00u;
    QTest::newRow("maze, seed on row 0") << "maze" << QPoint(5, 0) << 0x04040404u << 0xFF00FF00u;
    QTest::newRow("maze, seed in the last row and column") << "maze" << QPoint(299, 259) << 0x04040404u << 0xFFFF00FFu;
    QTest::newRow("maze, fill colour matches the seed") << "maze" << QPoint(5, 0) << 0x04040404u << 0xFF426282u;
    QTest::newRow("comb, zero tolerance") << "comb" << QPoint(0, 100) << 0x00000000u << 0xFF00FF00u;
    QTest::newRow("comb, seed on the last row") << "comb" << QPoint(129, 259) << 0x04040404u << 0xFF00FF00u;
    QTest::newRow("open, whole image") << "open" << QPoint(130, 150) << 0x04040404u << 0xFF00FF00u;
}

// Every overload against the reference: the tiled and QImage in-place fills
// with the written colour match, the exact fill with equality, and the mask
// fill, which leaves the source and the mask's other pixels alone.
void TestFloodFill::matchesBreadthFirstFill()
{
    QFETCH(QString, picture);
    QFETCH(QPoint, seed);
    QFETCH(uint, tolerance);
    QFETCH(uint, fill);
    const Picture source = MakePicture(picture);
    const quint32 seedColor = source.at(seed.x(), seed.y());
    // Both expectations come from the same source and differ only in the match, so each overload
    // below can be held against the rule it follows. Every block builds a new image because the
    // in-place fills change theirs.
    const Reference tolerant = BreadthFirstFill(source, seed, fill, [&](quint32 p) { return TolerantMatch(seedColor, tolerance, p); });
    const Reference exact = BreadthFirstFill(source, seed, fill, [&](quint32 p) { return p == seedColor; });

    {
        Image image = ToImage(source);
        QRect bounds;
        QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
        ComparePictures(FromImage(image), tolerant.result);
        QCOMPARE(bounds, tolerant.bounds);
    }
    {
        Image image = ToImage(source);
        QRect bounds;
        QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(fill), &bounds));
        ComparePictures(FromImage(image), exact.result);
        QCOMPARE(bounds, exact.bounds);
    }
    {
        QImage image = ToQImage(source);
        QRect bounds;
        QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
        ComparePictures(FromQImage(image), tolerant.result);
        QCOMPARE(bounds, tolerant.bounds);
    }
    if (tolerance != 0)
    {
        const quint32 background = 0x11223344;
        const Image image = ToImage(source);
        // The mask is 20 wider and 10 higher than the source, so the comparison also covers mask
        // pixels that have no source pixel.
        Image mask(unsigned(source.width + 20), unsigned(source.height + 10));
        mask.Fill(KLRGBA32i(background));
        QRect bounds;
        QVERIFY(KLFloodFillHelper::FloodFill(image, mask, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
        ComparePictures(FromImage(image), source);
        Picture expected{mask.GetWidth(), mask.GetHeight(), std::vector<quint32>(size_t(mask.GetWidth()) * size_t(mask.GetHeight()), background)};
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                if (tolerant.filled[size_t(y) * size_t(source.width) + size_t(x)])
                    expected.at(x, y) = fill;
        ComparePictures(FromImage(mask), expected);
        QCOMPARE(bounds, tolerant.bounds);
    }
}

void TestFloodFill::seedWithFillColourChangesNothing_data()
{
    QTest::addColumn<bool>("exactOverload");
    QTest::newRow("exact") << true;
    QTest::newRow("tolerant, zero tolerance") << false;
}

void TestFloodFill::seedWithFillColourChangesNothing()
{
    QFETCH(bool, exactOverload);
    const Picture source = MakePicture("holes");
    Image image = ToImage(source);
    // The bounds start out non-empty to show that the call resets them to a null rectangle rather
    // than leaving them alone.
    QRect bounds(1, 2, 3, 4);
    // Both calls return true although nothing is filled: a fill colour equal to the seed is a
    // success with empty bounds, unlike a seed outside the image.
    const bool done = exactOverload ? KLFloodFillHelper::FloodFill(image, QPoint(0, 0), KLRGBA32i(kSeedColor), &bounds)
                                    : KLFloodFillHelper::FloodFill(image, QPoint(0, 0), KLRGBA32i(0u), KLRGBA32i(kSeedColor), &bounds);
    QVERIFY(done);
    QCOMPARE(bounds, QRect());
    ComparePictures(FromImage(image), source);
}

void TestFloodFill::noMarkerFillsWholeTarget_data()
{
    QTest::addColumn<uint>("seedColor");
    QTest::addColumn<uint>("tolerance");
    QTest::addColumn<bool>("wholeTarget");

    QTest::newRow("transparent seed, full tolerance") << 0x00000000u << 0xFFFFFFFFu << true;
    // 200 - 199 = 1, so the alpha range starts at 1 and just takes in the wall. The colour
    // channels have tolerance 255 and never decide.
    QTest::newRow("alpha 200, alpha tolerance 199") << 0xC8102030u << 0xC7FFFFFFu << true;
    // 200 - 198 = 2, so the wall of alpha 1 lies one step outside the range.
    QTest::newRow("alpha 200, alpha tolerance 198: marker of alpha 1") << 0xC8102030u << 0xC6FFFFFFu << false;
    // 0x36 is 54, so alpha 146 to 254 matches and opaque 255 lies one step above the range.
    QTest::newRow("alpha 200, alpha tolerance 55: opaque black marker") << 0xC8102030u << 0x36FFFFFFu << false;
}

// When every colour matches there is no marker: the whole target is filled
// without a scan. Beside it, the nearest tolerances that keep a marker: the
// region then stops at a wall of alpha 1.
void TestFloodFill::noMarkerFillsWholeTarget()
{
    QFETCH(uint, seedColor);
    QFETCH(uint, tolerance);
    QFETCH(bool, wholeTarget);
    const quint32 fill = 0xFF00FF00;
    const quint32 background = 0x11223344;
    Picture source{150, 140, std::vector<quint32>(150 * 140, seedColor)};
    // The wall spans the full height at x = 70, so a fill from (10, 10) that respects it covers
    // columns 0 to 69, the 70 x 140 bounds checked below.
    for (int y = 0; y < source.height; ++y)
        source.at(70, y) = 0x01000000;
    const QPoint seed(10, 10);
    // A transparent seed never matches the wall by the colour match, yet
    // without a marker the whole target is filled all the same.
    Reference ref = BreadthFirstFill(source, seed, fill, [&](quint32 p) { return TolerantMatch(seedColor, tolerance, p); });
    if (wholeTarget)
        ref = {Picture{150, 140, std::vector<quint32>(150 * 140, fill)}, {}, QRect(0, 0, 150, 140)};
    else
        QCOMPARE(ref.bounds, QRect(0, 0, 70, 140));

    Image image = ToImage(source);
    QRect bounds;
    QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
    ComparePictures(FromImage(image), ref.result);
    QCOMPARE(bounds, ref.bounds);

    QImage qimage = ToQImage(source);
    QVERIFY(KLFloodFillHelper::FloodFill(qimage, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
    ComparePictures(FromQImage(qimage), ref.result);
    QCOMPARE(bounds, ref.bounds);

    // The mask is larger than the source: a whole-target fill reaches beyond it.
    Image mask(200, 150);
    mask.Fill(KLRGBA32i(background));
    QVERIFY(KLFloodFillHelper::FloodFill(ToImage(source), mask, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
    // The bounds stay those of the source, 150 x 140, even when the whole 200 x 150 mask has been
    // written.
    QCOMPARE(bounds, ref.bounds);
    const Picture result = FromImage(mask);
    // (199, 149) lies beyond the source and (100, 100) behind the wall, so both show the fill only
    // in the whole-target case.
    QCOMPARE(result.at(199, 149), wholeTarget ? fill : background);
    QCOMPARE(result.at(100, 100), wholeTarget ? fill : background);
    QCOMPARE(result.at(10, 10), fill);
}

void TestFloodFill::seedOutsideImage_data()
{
    // The number selects the case in the switch of seedOutsideImage().
    QTest::addColumn<int>("operation");
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<QString>("message");

    const QString floodFill = QStringLiteral("FloodFill seed point is out of range.");
    const QString colorRange = QStringLiteral("ColorRangeFill seed point is out of range.");
    // For the 9 x 7 picture these are one step past the left, right and bottom edges, so an
    // off-by-one in the range check would show.
    const QList<QPoint> seeds = {QPoint(-1, 3), QPoint(9, 0), QPoint(0, 7)};
    for (const QPoint& seed : seeds)
    {
        const QByteArray at = QByteArray::number(seed.x()) + "," + QByteArray::number(seed.y());
        QTest::newRow("tolerant " + at) << 0 << seed << floodFill;
        QTest::newRow("zero tolerance " + at) << 1 << seed << floodFill;
        QTest::newRow("exact " + at) << 2 << seed << floodFill;
        QTest::newRow("mask " + at) << 3 << seed << floodFill;
        QTest::newRow("QImage " + at) << 4 << seed
                                      << QStringLiteral("FloodFill seed point is out of range (%1, %2)").arg(seed.x()).arg(seed.y());
        QTest::newRow("colour range " + at) << 5 << seed << colorRange;
    }
}

// False with an error line naming the module; nothing written, bounds
// untouched (the colour range fill has already taken the source).
void TestFloodFill::seedOutsideImage()
{
    QFETCH(int, operation);
    QFETCH(QPoint, seed);
    QFETCH(QString, message);
    const Picture source = MakePicture("holes");
    Image image = ToImage(source);
    Image target(3, 3);
    QImage qimage = ToQImage(source);
    const QRect untouched(1, 2, 3, 4);
    QRect bounds = untouched;
    const KLRGBA32i tolerance(0x04040404u);
    const KLRGBA32i fill(0xFF00FF00u);

    // This must be set up before the call, and the test fails if the line never comes. The four
    // backslashes make one literal backslash in the pattern, and the message is escaped because it
    // can contain dots and parentheses.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("file=\"src\\\\KLFloodFillHelper\"\\. " + QRegularExpression::escape(message) + "$"));
    // Starting from true makes an operation without a case fail at QVERIFY(!done).
    bool done = true;
    switch (operation)
    {
    case 0: done = KLFloodFillHelper::FloodFill(image, seed, tolerance, fill, &bounds); break;
    case 1: done = KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(0u), fill, &bounds); break;
    case 2: done = KLFloodFillHelper::FloodFill(image, seed, fill, &bounds); break;
    case 3: done = KLFloodFillHelper::FloodFill(image, target, seed, tolerance, fill, &bounds); break;
    case 4: done = KLFloodFillHelper::FloodFill(qimage, seed, tolerance, fill, &bounds); break;
    case 5: done = KLFloodFillHelper::ColorRangeFill(image, target, seed, tolerance, fill, &bounds); break;
    }
    QVERIFY(!done);
    QCOMPARE(bounds, untouched);
    ComparePictures(FromImage(image), source);
    ComparePictures(FromQImage(qimage), source);
    // For operations 0 to 4 the target must still be the 3 x 3 image of zeros it was created as,
    // which matters most for the mask fill, where it is the output.
    ComparePictures(FromImage(target), operation == 5 ? source : Picture{3, 3, std::vector<quint32>(9, 0)});
}

void TestFloodFill::colorRangeAtToleranceEdges_data()
{
    QTest::addColumn<uint>("seedColor");
    QTest::addColumn<uint>("tolerance");

    QTest::newRow("tolerance 1") << 0xA0C08060u << 0x01010101u;
    QTest::newRow("tolerance 10") << 0xA0C08060u << 0x0A0A0A0Au;
    QTest::newRow("per channel") << 0xA0C08060u << 0x05102040u;
    // Alpha and green are 250, so their range is cut at 255. Red and blue are 5, so theirs is cut
    // at 0. Arithmetic that wrapped in a byte would turn these ranges inside out.
    QTest::newRow("range beyond 0 and 255") << 0xFA05FA05u << 0x0A0A0A0Au;
    QTest::newRow("zero tolerance") << 0xA0C08060u << 0x00000000u;
    QTest::newRow("transparent seed") << 0x00C08060u << 0x0A0A0A0Au;
}

// For each channel, pixels that differ from the seed by tolerance - 1,
// tolerance and tolerance + 1 either way, and the channel's extremes 0 and
// 255, spread over several tiles. Only the pixels within the tolerance match.
void TestFloodFill::colorRangeAtToleranceEdges()
{
    QFETCH(uint, seedColor);
    QFETCH(uint, tolerance);
    const quint32 fill = 0xFF00FF00;
    // The background inverts the seed's alpha, for instance 0xA0 to 0x5F, 65 apart and beyond the
    // alpha tolerances in the rows. Only the seed and probes can therefore match.
    Picture source{300, 200, std::vector<quint32>(300 * 200, 0xFF000001u ^ seedColor)};
    const QPoint seed(150, 100);
    source.at(seed.x(), seed.y()) = seedColor;
    std::vector<QPoint> probes;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int s = int((seedColor >> shift) & 0xFF);
        const int t = int((tolerance >> shift) & 0xFF);
        for (int value : {s - t - 1, s - t, s - t + 1, s + t - 1, s + t, s + t + 1, 0, 255})
        {
            // Values outside a byte are skipped, so the number of probes varies with the seed and
            // tolerance.
            if (value < 0 || value > 255)
                continue;
            // There are at most 32 probes, so x runs from 0 to 279 without wrapping and each probe
            // has its own column. Column 150 is no multiple of 9, so no probe overwrites the seed.
            const QPoint at(int(probes.size()) * 9 % 300, int(probes.size()) * 41 % 200);
            // Only one channel changes and the others keep the seed's values, so that channel
            // alone decides the match.
            source.at(at.x(), at.y()) = (seedColor & ~(0xFFu << shift)) | quint32(value) << shift;
            probes.push_back(at);
        }
    }

    Image destination(5, 5);
    QRect bounds;
    QVERIFY(KLFloodFillHelper::ColorRangeFill(ToImage(source), destination, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));

    QRect expectedBounds;
    const Picture expected = ColorRangeExpectation(source, seed, tolerance, fill, expectedBounds);
    ComparePictures(FromImage(destination), expected);
    QCOMPARE(bounds, expectedBounds);
    // The probes hold both outcomes wherever the tolerance leaves room for both.
    int matching = 0;
    for (const QPoint& p : probes)
        matching += expected.at(p.x(), p.y()) == fill ? 1 : 0;
    QVERIFY(matching > 0);
    // This holds for the transparent seed too: all its colour probes match, but the alpha probes
    // 9, 10, 11 and 255 do not.
    QVERIFY(matching < int(probes.size()));
}

// The destination's earlier size and pixels do not matter: it becomes the
// source's size, the fill colour or 0 in every pixel; the source keeps its
// pixels.
void TestFloodFill::colorRangeMakesTwoValuedImage()
{
    const Picture source = MakePicture("maze");
    const Image image = ToImage(source);
    // Larger than the 300 x 260 source and filled with white, so leftover size or pixels would
    // show in the comparison.
    Image destination(400, 400);
    destination.Fill(KLRGBA32i(0xFFFFFFFFu));
    const QPoint seed(0, 0);
    QRect bounds;
    QVERIFY(KLFloodFillHelper::ColorRangeFill(image, destination, seed, KLRGBA32i(0x04040404u), KLRGBA32i(0xFF0000FFu), &bounds));
    QCOMPARE(destination.GetSize(), QSize(300, 260));
    QRect expectedBounds;
    ComparePictures(FromImage(destination), ColorRangeExpectation(source, seed, 0x04040404u, 0xFF0000FFu, expectedBounds));
    QCOMPARE(bounds, expectedBounds);
    ComparePictures(FromImage(image), source);
}

// Random pictures of one pixel to several tiles, seeds anywhere (on tile
// borders and image edges among them), tolerances and fill colours: every
// overload writes the pixels and reports the bounds of the per-pixel scan.
void TestFloodFill::matchesPerPixelScan()
{
    // The fixed seed repeats the same rounds, so a reported round can be run again. Adding or
    // removing a draw changes every later round.
    std::mt19937 random(46);
    // The alpha tolerance is at most 0x20 while seeds have alpha 0 or 255, so some colour always
    // fails to match and the whole-target fill does not arise here.
    const quint32 tolerances[] = {0x00000000u, 0x04040404u, 0x00000010u, 0x20202020u, 0x00FF0000u};
    for (int round = 0; round < 40; ++round)
    {
        // About one size in five is only 1 to 4 pixels, so thin strips and single pixels occur
        // often.
        const int width = random() % 5 == 0 ? 1 + int(random() % 4) : 1 + int(random() % 300);
        const int height = random() % 5 == 0 ? 1 + int(random() % 4) : 1 + int(random() % 300);
        const Picture source = RandomBlobs(width, height, random);
        QPoint seed(int(random() % quint32(width)), int(random() % quint32(height)));
        // Every fourth round puts the seed at x = 127, 128 or 129 and y = 0, 128 or 256, on either
        // side of a tile border, cut to the last column and row of smaller pictures.
        if (round % 4 == 1)
            seed = QPoint(std::min(width - 1, 127 + int(random() % 3)), std::min(height - 1, 128 * int(random() % 3)));
        const quint32 tolerance = tolerances[random() % std::size(tolerances)];
        // Every fifth round uses the near colour, which can itself match the seed. Otherwise the
        // lowest alpha bit is set, so the fill is never fully transparent.
        const quint32 fill = round % 5 == 0 ? 0xFF426282u : quint32(random()) | 0x01000000u;
        const quint32 seedColor = source.at(seed.x(), seed.y());
        const QString what = QStringLiteral("round %1: %2 x %3, seed (%4, %5), tolerance %6, fill %7")
                                 .arg(round)
                                 .arg(width)
                                 .arg(height)
                                 .arg(seed.x())
                                 .arg(seed.y())
                                 .arg(tolerance, 8, 16, QChar('0'))
                                 .arg(fill, 8, 16, QChar('0'));

        PictureSurface tolerant(source, fill, [&](quint32 p) { return TolerantMatch(seedColor, tolerance, p); });
        const QRect tolerantBounds = FloodFillReference::Scan(tolerant, seed);
        PictureSurface exact(source, fill, [&](quint32 p) { return p == seedColor; });
        // When the fill equals the seed colour, the exact fill does nothing and reports a null
        // rectangle, so the scan is left out and exact still holds the source.
        const QRect exactBounds = seedColor == fill ? QRect() : FloodFillReference::Scan(exact, seed);
        // With zero tolerance the tiled in-place fill follows the exact rule. This differs for a
        // transparent seed: '.' takes in 't' by TolerantMatch but not by equality. The QImage and
        // mask fills are held against tolerant even then.
        const PictureSurface& inPlace = tolerance == 0 ? exact : tolerant;
        const QRect inPlaceBounds = tolerance == 0 ? exactBounds : tolerantBounds;

        Image image = ToImage(source);
        const Image shared = image;
        QRect bounds;
        QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
        ComparePictures(FromImage(image), inPlace.Result());
        QVERIFY2(bounds == inPlaceBounds, qPrintable(what));
        // The image that shared the tiles keeps its pixels.
        ComparePictures(FromImage(shared), source);

        image = ToImage(source);
        QVERIFY(KLFloodFillHelper::FloodFill(image, seed, KLRGBA32i(fill), &bounds));
        ComparePictures(FromImage(image), exact.Result());
        QVERIFY2(bounds == exactBounds, qPrintable(what));

        QImage qimage = ToQImage(source);
        const QImage qshared = qimage;
        QVERIFY(KLFloodFillHelper::FloodFill(qimage, seed, KLRGBA32i(tolerance), KLRGBA32i(fill), &bounds));
        ComparePictures(FromQImage(qimage), tolerant.Result());
        QVERIFY2(bounds == tolerantBounds, qPrintable(what));
        ComparePictures(FromQImage(qshared), source);

        const quint32 background = 0x11223344;
        // The mask exceeds the source by 0 to 129 pixels each way, so it can equal the source's
        // size or have further tiles that must keep the background.
        Image mask(unsigned(width + int(random() % 130)), unsigned(height + int(random() % 130)));
        mask.Fill(KLRGBA32i(background));
        QVERIFY(KLFloodFillHelper::FloodFill(ToImage(source), mask, seed, KLRGBA32i(tolerance), KLRGBA32i(fill),
                                             &bounds));
        Picture expectedMask{mask.GetWidth(), mask.GetHeight(),
                             std::vector<quint32>(size_t(mask.GetWidth()) * size_t(mask.GetHeight()), background)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (tolerant.Filled(x, y))
                    expectedMask.at(x, y) = fill;
        ComparePictures(FromImage(mask), expectedMask);
        QVERIFY2(bounds == tolerantBounds, qPrintable(what));
        // ComparePictures() only returns from itself on a mismatch, so the failure is picked up
        // here, the round's parameters are printed and the loop ends.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(what));
    }
}

VARNEX_TEST_MAIN(TestFloodFill)
#include "tst_floodfill.moc"
