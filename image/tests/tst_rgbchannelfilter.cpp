/*
 * Checks that a colour channel filter gives the same result through its single-pixel, byte-run,
 * row, QImage and tiled-image entries. Expected words come either from literal components or from
 * a second statement of the rule, applied word by word. Further tests cover what must stay
 * untouched: row padding, pixels past a given width, an image format without 32-bit pixels, tiles
 * shared with another image, and images under a filter that shows all. The tile manager is set up
 * before and released after each test run, so the tiled images are locals of the test functions
 * and are gone by then.
 */
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLRGBChannelFilter.h"
#include "KLTileManager.h"
#include "TileGrid.h"

#include <QtTest/QtTest>

#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

constexpr quint32 ChannelTestPixel = 0x281E140Au; // blue 10, green 20, red 30, alpha 40

// Packs components as alpha, red, green, blue from the top byte down. Nothing is masked, so each
// argument has to be 0 to 255 or it spills into its neighbour; the casts come before the shifts so
// that an alpha of 128 or more does not shift into the sign bit of an int.
quint32 ChannelWord(int b, int g, int r, int a)
{
    return quint32(a) << 24 | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// The channel rule written out component by component, for patterns of words.
quint32 ChannelReference(int filter, quint32 word)
{
    const int b = int(word & 0xFF);
    const int g = int(word >> 8 & 0xFF);
    const int r = int(word >> 16 & 0xFF);
    const int a = int(word >> 24);
    switch (filter)
    {
    case 1: return ChannelWord(0, g, r, a);
    case 2: return ChannelWord(b, 0, r, a);
    case 3: return ChannelWord(b, g, 0, a);
    case 4: return ChannelWord(r, r, r, a);
    case 5: return ChannelWord(g, g, g, a);
    case 6: return ChannelWord(b, b, b, a);
    // Filter 0 and values outside 1 to 6 leave the word as it is.
    default: return word;
    }
}

KLRGBChannelFilter::RGBFilter ChannelValue(int value)
{
    // Lets data rows pass plain integers, including 7, -1 and 9, which the tests treat as unknown
    // filters.
    return static_cast<KLRGBChannelFilter::RGBFilter>(value);
}

// The run entry is protected in the class and public in its base, as the
// transform stacks reach it.
const KLColorTransformBase& ChannelBase(const KLRGBChannelFilter& filter)
{
    return filter;
}

QImage ChannelFilled(int width, int height, quint32 word)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // For a 32-bit format the fill value is the raw pixel word, so the alpha of 40 is stored
    // without any blending or conversion.
    image.fill(word);
    return image;
}
} // namespace

class TestRGBChannelFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void pixelInEveryForm_data();
    void pixelInEveryForm();
    void patternFollowsTheRule_data();
    void patternFollowsTheRule();
    void runReadsWholePixelsOfBytes();
    void imageRowsOnly();
    void sharedTilesAreDetached();
    void showAllTouchesNothing();
    void copyAndAssignment();
};

void TestRGBChannelFilter::init()
{
    // Qt Test calls this before each test function and again for each data row, so one row's tiles
    // cannot carry over to the next.
    KLTileManager::InitInstance(true);
}

void TestRGBChannelFilter::cleanup()
{
    // Runs after the test function has returned, when its local images have already been
    // destroyed.
    KLTileManager::ReleaseInstance();
}

void TestRGBChannelFilter::cleanupTestCase()
{
    // Runs once, after the last test function and its cleanup.
    KLFileIOManager::Stop();
}

void TestRGBChannelFilter::pixelInEveryForm_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("0 shows all") << 0 << ChannelTestPixel;
    QTest::newRow("1 hides blue") << 1 << ChannelWord(0, 20, 30, 40);
    QTest::newRow("2 hides green") << 2 << ChannelWord(10, 0, 30, 40);
    QTest::newRow("3 hides red") << 3 << ChannelWord(10, 20, 0, 40);
    QTest::newRow("4 red as grey") << 4 << ChannelWord(30, 30, 30, 40);
    QTest::newRow("5 green as grey") << 5 << ChannelWord(20, 20, 20, 40);
    QTest::newRow("6 blue as grey") << 6 << ChannelWord(10, 10, 10, 40);
    QTest::newRow("7 unknown") << 7 << ChannelTestPixel;
    QTest::newRow("-1 unknown") << -1 << ChannelTestPixel;
}

// The pixel, run, row, QImage and tiled forms agree; no inverse changes a pixel.
void TestRGBChannelFilter::pixelInEveryForm()
{
    QFETCH(int, filter);
    QFETCH(quint32, expected);
    const KLRGBChannelFilter channels(ChannelValue(filter));
    QCOMPARE(int(channels.GetChannelFilter()), filter);

    KLRGBA32i pixel(ChannelTestPixel);
    channels(pixel);
    QCOMPARE(quint32(pixel), expected);
    // The pixel already holds the filtered word here. With filter 1 the blue of 10 has become 0
    // and cannot be recovered, so the inverse has to keep the word rather than restore it.
    channels.Invert(pixel);
    QCOMPARE(quint32(pixel), expected);

    std::vector<quint32> run(5, ChannelTestPixel);
    // The run entry takes its length in bytes: 5 pixels make 20.
    ChannelBase(channels)(run.data(), unsigned(run.size() * 4));
    QCOMPARE(run, std::vector<quint32>(5, expected));
    ChannelBase(channels).Invert(run.data(), unsigned(run.size() * 4));
    QCOMPARE(run, std::vector<quint32>(5, expected));

    // Three pixels but a width of 2, so the last one shows whether the row form stops where it is
    // told.
    std::vector<KLRGBA32i> row(3, KLRGBA32i(ChannelTestPixel));
    channels.ApplyToRow(row.data(), 2);
    QCOMPARE(quint32(row[0]), expected);
    QCOMPARE(quint32(row[1]), expected);
    QCOMPARE(quint32(row[2]), ChannelTestPixel);

    QImage image = ChannelFilled(3, 2, ChannelTestPixel);
    channels(image);
    QCOMPARE(image, ChannelFilled(3, 2, expected));
    channels.Invert(image);
    QCOMPARE(image, ChannelFilled(3, 2, expected));

    // Whole tiles, the part beyond the image's edges included.
    RGBAImage tiled(130, 3);
    // A width of 130 needs two 128-pixel tiles side by side, so the grid holds many more words
    // than the 130 by 3 visible pixels, and all of them are set and compared.
    TileGrid::Write(tiled, QVector<quint32>(TileGrid::Columns(tiled) * TileGrid::Rows(tiled), ChannelTestPixel));
    channels(tiled);
    const QVector<quint32> grid = TileGrid::Read(tiled);
    QCOMPARE(grid, QVector<quint32>(grid.size(), expected));
    channels.Invert(tiled);
    QCOMPARE(TileGrid::Read(tiled), grid);
}

void TestRGBChannelFilter::patternFollowsTheRule_data()
{
    QTest::addColumn<int>("filter");
    for (int filter = 1; filter <= 6; ++filter)
        QTest::addRow("%d", filter) << filter;
}

// Words that differ in every byte from pixel to pixel, alpha from 0 to 255.
void TestRGBChannelFilter::patternFollowsTheRule()
{
    QFETCH(int, filter);
    // 200 by 140 takes two tiles in each direction, so the filter has to reach beyond the first
    // tile both ways.
    RGBAImage tiled(200, 140);
    const QVector<quint32> before = TileGrid::Pattern(tiled);
    TileGrid::Write(tiled, before);

    KLRGBChannelFilter(ChannelValue(filter))(tiled);

    const QVector<quint32> after = TileGrid::Read(tiled);
    // Words are compared one at a time so that a failure can name the index with the word before
    // and after; comparing whole vectors would not show which input broke the rule.
    for (int i = 0; i < before.size(); ++i)
    {
        if (after[i] != ChannelReference(filter, before[i]))
            QFAIL(qPrintable(QStringLiteral("word %1: %2 became %3").arg(i).arg(before[i], 8, 16).arg(after[i], 8, 16)));
    }
}

void TestRGBChannelFilter::runReadsWholePixelsOfBytes()
{
    const KLRGBChannelFilter channels(KLRGBChannelFilter::RedAsGrey);
    const quint32 grey = ChannelWord(30, 30, 30, 40);

    quint32 run[2] = {ChannelTestPixel, ChannelTestPixel};
    // 7 bytes hold one whole pixel and 3 spare bytes, so only run[0] may change.
    ChannelBase(channels)(run, 7);
    QCOMPARE(run[0], grey);
    QCOMPARE(run[1], ChannelTestPixel);

    run[0] = ChannelTestPixel;
    // Fewer than 4 bytes hold no whole pixel, so nothing is written.
    ChannelBase(channels)(run, 3);
    QCOMPARE(run[0], ChannelTestPixel);

    // Null pointers are accepted even with a nonzero length, and a width of 0 or below means no
    // pixels.
    ChannelBase(channels)(nullptr, 8);
    channels.ApplyToRow(nullptr, 4);
    KLRGBA32i row(ChannelTestPixel);
    channels.ApplyToRow(&row, 0);
    channels.ApplyToRow(&row, -3);
    QCOMPARE(quint32(row), ChannelTestPixel);
}

// Only the first width pixels of each row change: the bytes that pad a row
// keep theirs, and an image whose rows are not 32-bit pixels is left alone.
void TestRGBChannelFilter::imageRowsOnly()
{
    const KLRGBChannelFilter channels(KLRGBChannelFilter::HideRed);
    const int width = 3;
    const int stride = width + 2;
    std::vector<quint32> memory(size_t(stride * 4), ChannelTestPixel);
    {
        // The QImage works directly on the vector's memory with rows of 5 words, of which 3 are
        // pixels. It is scoped so that the view is gone before the words are examined.
        QImage padded(reinterpret_cast<uchar*>(memory.data()), width, 4, stride * 4, QImage::Format_ARGB32);
        channels(padded);
    }
    // With a stride of 5, words 0 to 2 of each row lose their red and words 3 and 4 keep it.
    for (int i = 0; i < int(memory.size()); ++i)
        QCOMPARE(memory[size_t(i)], i % stride < width ? ChannelWord(10, 20, 0, 40) : ChannelTestPixel);

    QImage grey(5, 3, QImage::Format_Grayscale8);
    grey.fill(Qt::white);
    // copy() gives the reference its own pixels, independent of the image being filtered.
    const QImage greyBefore = grey.copy();
    channels(grey);
    QCOMPARE(grey, greyBefore);
    QCOMPARE(grey.format(), QImage::Format_Grayscale8);
}

void TestRGBChannelFilter::sharedTilesAreDetached()
{
    RGBAImage original(300, 130);
    const QVector<quint32> pattern = TileGrid::Pattern(original);
    TileGrid::Write(original, pattern);
    RGBAImage copy(original);

    KLRGBChannelFilter(KLRGBChannelFilter::HideGreen)(copy);

    QCOMPARE(TileGrid::Read(original), pattern);
    const QVector<quint32> changed = TileGrid::Read(copy);
    // Shows that the copy really was filtered; without this, a filter that did nothing would also
    // leave the original intact.
    QCOMPARE(changed[1], ChannelReference(2, pattern[1]));
}

// All channels shown is the common case: nothing is detached or written.
void TestRGBChannelFilter::showAllTouchesNothing()
{
    const QImage original = ChannelFilled(4, 4, ChannelTestPixel);
    QImage copy = original;
    KLRGBChannelFilter()(copy);
    // constBits() does not detach, so equal pointers mean that both images still share one buffer.
    // Comparing pixel values could not tell this from an identical copy.
    QCOMPARE(copy.constBits(), original.constBits());

    RGBAImage tiled(130, 2);
    TileGrid::Write(tiled, TileGrid::Pattern(tiled));
    RGBAImage shared(tiled);
    KLRGBChannelFilter()(shared);
    KLRGBChannelFilter(ChannelValue(9))(shared);
    // The casts select const access, since the images themselves are not const. Tile (1, 0) is the
    // second of the two that a width of 130 needs, the one only partly covered by the image.
    QCOMPARE(const_cast<const RGBAImage&>(shared).GetTile(1, 0)->constData(),
             const_cast<const RGBAImage&>(tiled).GetTile(1, 0)->constData());
}

void TestRGBChannelFilter::copyAndAssignment()
{
    KLRGBChannelFilter source(KLRGBChannelFilter::GreenAsGrey);
    const KLRGBChannelFilter copied(source);
    QCOMPARE(copied.GetChannelFilter(), KLRGBChannelFilter::GreenAsGrey);

    KLRGBChannelFilter assigned;
    QCOMPARE(assigned.GetChannelFilter(), KLRGBChannelFilter::ShowAll);
    assigned = source;
    QCOMPARE(assigned.GetChannelFilter(), KLRGBChannelFilter::GreenAsGrey);
    assigned = assigned;
    QCOMPARE(assigned.GetChannelFilter(), KLRGBChannelFilter::GreenAsGrey);

    // Changing the source afterwards shows that the copies hold their own value and do not refer
    // back to it.
    source.SetChannelFilter(KLRGBChannelFilter::HideBlue);
    QCOMPARE(source.GetChannelFilter(), KLRGBChannelFilter::HideBlue);
    QCOMPARE(copied.GetChannelFilter(), KLRGBChannelFilter::GreenAsGrey);
    QCOMPARE(assigned.GetChannelFilter(), KLRGBChannelFilter::GreenAsGrey);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included after it.
VARNEX_TEST_MAIN(TestRGBChannelFilter)
#include "tst_rgbchannelfilter.moc"
