/*
 * Checks the grey, colourise and inversion operations against values worked out independently.
 * Grey runs on whole images, both tiled and QImage, and its results are compared with a small
 * integer formula that also serves as the reference for larger patterns. Colourise and the two
 * inversions are functors applied to single pixels, so short tables of pixel words cover them. A
 * tile manager is created before each test and released after it, and the tiled images live only
 * inside the test bodies in between.
 */
#include "KLColorize.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLInvertColor.h"
#include "KLInvertColorAlpha.h"
#include "KLTileManager.h"
#include "KLToGrayScaleImage.h"
#include "StraightReference.h"
#include "TileGrid.h"

#include <QtTest/QtTest>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// The grey of a word 0xAARRGGBB, alpha kept: weights 11, 16 and 5 of 32.
quint32 Grey(quint32 word)
{
    const quint32 r = (word >> 16) & 0xFF;
    const quint32 g = (word >> 8) & 0xFF;
    const quint32 b = word & 0xFF;
    // The weights add up to 32, so white stays 255 and no channel can overflow its byte. The
    // division drops the fraction: r 100, g 60, b 20 give 2160 / 32 = 67, or 0x43.
    const quint32 grey = (11 * r + 16 * g + 5 * b) / 32;
    return (word & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}
} // namespace

Q_DECLARE_METATYPE(QImage::Format)

class TestGreyInvert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void greyValues_data();
    void greyValues();
    void greyTiledKeepsBytesBeyondEdges_data();
    void greyTiledKeepsBytesBeyondEdges();
    void greyQImageFormats_data();
    void greyQImageFormats();
    void greyEmptyImages();

    void colorize_data();
    void colorize();
    void invertColor_data();
    void invertColor();
    void invertColorAlpha_data();
    void invertColorAlpha();
};

void TestGreyInvert::init()
{
    // QtTest runs init and cleanup around each data row too, so no row sees tiles left by another.
    KLTileManager::InitInstance(true);
}

void TestGreyInvert::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestGreyInvert::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestGreyInvert::greyValues_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("grey");
    QTest::newRow("red") << 0xFFFF0000u << 0xFF575757u;
    QTest::newRow("green") << 0x8000FF00u << 0x807F7F7Fu;
    QTest::newRow("blue") << 0x000000FFu << 0x00272727u;
    QTest::newRow("white") << 0x40FFFFFFu << 0x40FFFFFFu;
    QTest::newRow("black") << 0xFF000000u << 0xFF000000u;
    QTest::newRow("mixed") << 0xC8643C14u << 0xC8434343u;
}

void TestGreyInvert::greyValues()
{
    // The tiled and the QImage form give the same value, that of the formula.
    QFETCH(quint32, pixel);
    QFETCH(quint32, grey);
    QCOMPARE(Grey(pixel), grey);

    RGBAImage image(1, 1);
    // The grid is read first to get its full size, then written back with only the word of pixel
    // (0, 0) changed.
    QVector<quint32> grid = TileGrid::Read(image);
    grid[0] = pixel;
    TileGrid::Write(image, grid);
    KLToGrayScaleImage()(image);
    QCOMPARE(TileGrid::Read(image)[0], grey);

    QImage qimage(1, 1, QImage::Format_ARGB32);
    qimage.setPixel(0, 0, pixel);
    KLToGrayScaleImage()(qimage);
    QCOMPARE(quint32(qimage.pixel(0, 0)), grey);
}

void TestGreyInvert::greyTiledKeepsBytesBeyondEdges_data()
{
    QTest::addColumn<unsigned>("width");
    QTest::addColumn<unsigned>("height");
    QTest::newRow("300 x 200") << 300u << 200u;
    // One row more than a tile is high, so the second row of tiles holds a single image row; the
    // width ends exactly on a tile edge.
    QTest::newRow("128 x 129") << 128u << 129u;
    QTest::newRow("1 x 1") << 1u << 1u;
}

void TestGreyInvert::greyTiledKeepsBytesBeyondEdges()
{
    QFETCH(unsigned, width);
    QFETCH(unsigned, height);
    RGBAImage image(width, height);
    const QVector<quint32> before = TileGrid::Pattern(image);
    TileGrid::Write(image, before);
    // Made before the operation, so it still holds the old pixels at the end only if changing the
    // image leaves its copies alone.
    const RGBAImage copy(image);
    QImage qimage = TileGrid::ToQImage(image, before);

    KLToGrayScaleImage()(image);
    KLToGrayScaleImage()(qimage);

    const QVector<quint32> after = TileGrid::Read(image);
    for (int i = 0; i < after.size(); ++i)
    {
        if (TileGrid::Inside(image, i))
        {
            QCOMPARE(after[i], Grey(before[i]));
            // The index runs row by row over the whole tile grid, so the grid's width is the
            // divisor, not the image's: 300 pixels lie in 3 tiles, or 384 columns.
            const int x = i % TileGrid::Columns(image);
            const int y = i / TileGrid::Columns(image);
            QCOMPARE(quint32(qimage.pixel(x, y)), after[i]);
        }
        else
        {
            QCOMPARE(after[i], before[i]);
        }
    }
    QCOMPARE(TileGrid::Read(copy), before);
}

void TestGreyInvert::greyQImageFormats_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
    QTest::newRow("Indexed8") << QImage::Format_Indexed8;
}

void TestGreyInvert::greyQImageFormats()
{
    // Whatever the format, the result is ARGB32 holding the grey of the
    // image's ARGB32 conversion.
    QFETCH(QImage::Format, format);
    QImage source(19, 3, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
    {
        // The factors keep each channel within a byte over 19 columns and 3 rows: alpha ends at 40
        // + 18 * 11 = 238. At 19 pixels an RGB888 line has 57 bytes of colour and is padded to 60.
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 13, y * 90, 255 - x * 7, 40 + x * 11));
    }
    const QImage before = source.convertToFormat(format);
    // The reference starts from the converted image, not from source, because a format such as
    // Indexed8 or RGB32 has already lost colours or alpha.
    const QImage unpremultiplied = StraightReference::Straight(before);

    QImage image = before;
    KLToGrayScaleImage()(image);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.size(), before.size());
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(quint32(image.pixel(x, y)), Grey(unpremultiplied.pixel(x, y)));
    }
}

void TestGreyInvert::greyEmptyImages()
{
    RGBAImage empty;
    KLToGrayScaleImage()(empty);
    QVERIFY(empty.IsEmpty());
    QImage null;
    KLToGrayScaleImage()(null);
    QVERIFY(null.isNull());
}

void TestGreyInvert::colorize_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<quint32>("pixel");
    // The colour's own alpha, 0x28, must be ignored: the result is 0xFF102030.
    QTest::newRow("alpha of the colour 40") << 0x28102030u << 0xFFFFFFFFu;
    QTest::newRow("transparent target") << 0xFFABCDEFu << 0x00000000u;
    QTest::newRow("half alpha target") << 0x00000000u << 0x80FF7F01u;
}

void TestGreyInvert::colorize()
{
    QFETCH(quint32, color);
    QFETCH(quint32, pixel);
    const KLColorize<KLRGBA32i> colorize{KLRGBA32i(color)};
    KLRGBA32i target(pixel);
    colorize(target);
    QCOMPARE(target.argb, (pixel & 0xFF000000u) | (color & 0x00FFFFFFu));

    // A copy carries the colour.
    KLColorize<KLRGBA32i> other{KLRGBA32i(0u)};
    other = colorize;
    KLRGBA32i second(pixel);
    other(second);
    QCOMPARE(second.argb, target.argb);
}

void TestGreyInvert::invertColor_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("inverted");
    QTest::newRow("black") << 0xFF000000u << 0xFFFFFFFFu;
    QTest::newRow("transparent white") << 0x00FFFFFFu << 0x00000000u;
    // 0x10, 0x20 and 0x30 become 255 minus their value, 0xEF, 0xDF and 0xCF, while alpha 0x80
    // stays.
    QTest::newRow("mixed") << 0x80102030u << 0x80EFDFCFu;
}

void TestGreyInvert::invertColor()
{
    QFETCH(quint32, pixel);
    QFETCH(quint32, inverted);
    const KLInvertColor<KLRGBA32i> invert;
    KLRGBA32i target(pixel);
    invert(target);
    QCOMPARE(target.b, quint8(255 - (pixel & 0xFF)));
    QCOMPARE(target.argb, inverted);
    // Inverting twice must give the start again, as 255 - (255 - v) = v.
    invert(target);
    QCOMPARE(target.argb, pixel);
}

void TestGreyInvert::invertColorAlpha_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<quint32>("inverted");
    QTest::newRow("alpha 0") << 0x00102030u << 0xFF102030u;
    QTest::newRow("alpha 255") << 0xFF102030u << 0x00102030u;
    // Alpha 40 turns into 215, or 0xD7, and the colour stays.
    QTest::newRow("alpha 40") << 0x28FFFFFFu << 0xD7FFFFFFu;
}

void TestGreyInvert::invertColorAlpha()
{
    QFETCH(quint32, pixel);
    QFETCH(quint32, inverted);
    const KLInvertColorAlpha<KLRGBA32i> invert;
    KLRGBA32i target(pixel);
    invert(target);
    QCOMPARE(target.a, quint8(255 - (pixel >> 24)));
    QCOMPARE(target.argb, inverted);
}

VARNEX_TEST_MAIN(TestGreyInvert)
#include "tst_greyinvert.moc"
