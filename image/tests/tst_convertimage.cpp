/*
 * Checks conversions between QImage, raw byte records and tiled images with 32-bit, CMYK, HSL,
 * half-float and 16-bit channels, together with the step that turns premultiplied pictures into
 * straight ones. Test pixels are computed from their position or listed in data tables, pass
 * through ConvertImage, and are compared channel by channel, word by word or as a whole tile grid.
 * Tiled images live in a global tile store that init() opens and cleanup() releases around every
 * data row, so such images must stay local to a test function. The last tests cover refused input
 * and exceptions, and there the log output is part of the result.
 */
#include "KLConvertImage.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLStraightImage.h"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "KLToGrayScaleImage.h"
#include "StraightReference.h"
#include "TileGrid.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;
using HSLImage = KLImage<KLHSLA, 128, 64>;
using HalfImage = KLImage<KLRGBA64f, 128, 64>;
using WordImage = KLImage<KLRGBA64i, 128, 64>;

// Pixels that no other position repeats, with every byte value in use.
quint32 Pattern(int x, int y)
{
    // The products of x and y with the large factors are unsigned and simply wrap at 32 bits.
    // Pattern(1, 0) is 0x9E3779B1 and Pattern(0, 1) is 0x00009E37, so alpha varies as much as the
    // colours do.
    return quint32(x * 2654435761u) ^ quint32(y * 40503u) ^ quint32(x * y);
}

// The words are always written into an Format_ARGB32 image first, because only there does one
// quint32 equal one pixel. Any other format is then made by Qt's own conversion, which may scale
// or reduce the colours.
QImage PatternImage(int width, int height, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = Pattern(x, y);
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// Holds the same pixels as PatternImage but sets them one at a time, so a test can get a tiled
// source without relying on the QImage conversion.
RGBAImage PatternTiled(int width, int height)
{
    RGBAImage image{unsigned(width), unsigned(height)};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            image.SetColor(x, y, Pattern(x, y));
    }
    return image;
}

// The one pixel of a 1 x 1 image through a conversion.
template <class From, class To, class P>
auto ConvertOne(const P& pixel)
{
    // From and To are named by the caller, P is deduced from the pixel. The plain auto return type
    // drops any reference, so the pixel is copied out before the temporary converted image is
    // destroyed.
    From image(1, 1);
    image.SetColor(0, 0, pixel);
    return ConvertImage<From, To>(image).GetColor(0, 0);
}

// Sets the fields by name, so the table rows read c, m, y, k, a whatever order the struct stores
// them in.
KLCMYKA Cmyka(quint8 c, quint8 m, quint8 y, quint8 k, quint8 a)
{
    KLCMYKA pixel;
    pixel.c = c;
    pixel.m = m;
    pixel.y = y;
    pixel.k = k;
    pixel.a = a;
    return pixel;
}

// The hue is in hundredths of a degree: 12000 is 120 degrees and a full turn is 36000, which still
// fits 16 bits. The other channels run from 0 to 255.
KLHSLA Hsla(quint16 h, quint8 s, quint8 l, quint8 a)
{
    KLHSLA pixel;
    pixel.h = h;
    pixel.s = s;
    pixel.l = l;
    pixel.a = a;
    return pixel;
}

// Collects what the library writes to the log while it lives.
class LogCapture
{
public:
    // The handler found here is put back by the destructor, also when a failing check leaves the
    // test function early. In between, messages go to the list alone and are not passed on to the
    // previous handler.
    LogCapture() { m_previous = qInstallMessageHandler(Handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Qt takes a plain function pointer as handler, which carries no object, so the list has to be
    // static. It outlives each capture and is not emptied by the constructor; a test must clear it
    // before it counts lines.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { Lines().append(text); }
    QtMessageHandler m_previous;
};
} // namespace

// Data columns and QFETCH pass values through Qt's meta-type system, which needs these types
// declared. The macro specialises a Qt template and therefore has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QImage::Format)
Q_DECLARE_METATYPE(KLCMYKA)
Q_DECLARE_METATYPE(KLHSLA)

class TestConvertImage : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around every data row, not just once per test function.
    void init();
    void cleanup();
    void cleanupTestCase();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row. The column names and types must match the QFETCH lines there.
    void qimageRoundTrip_data();
    void qimageRoundTrip();
    void qimageOtherFormats_data();
    void qimageOtherFormats();
    void qimageWithWideLines();
    void premultipliedToStraight_data();
    void premultipliedToStraight();
    void greyOfPremultipliedIsGreyOfStraight();
    void emptySources();

    void cmykToRgb_data();
    void cmykToRgb();
    void rgbToCmyk_data();
    void rgbToCmyk();
    void rgbToHsl_data();
    void rgbToHsl();
    void hslToRgb_data();
    void hslToRgb();
    void halfRoundTrip();
    void halfOutOfRangeIsClamped_data();
    void halfOutOfRangeIsClamped();
    void wordRoundTrip();
    void eightByteTilePairing_data();
    void eightByteTilePairing();

    void rawPixels_data();
    void rawPixels();
    void rawRefused_data();
    void rawRefused();

    void tooLargeThrowsWithoutLog();
    void tileStoreFailureIsLoggedAndThrown();
};

// A fresh store for each row keeps tile counts and failures of one row out of the next.
void TestConvertImage::init()
{
    KLTileManager::InitInstance(true);
}

// Runs after the test function has returned, so its local tiled images have already given back
// their tiles when the store goes.
void TestConvertImage::cleanup()
{
    KLTileManager::ReleaseInstance();
}

// Runs once, after the last cleanup(), so the file manager is stopped only when no tile store is
// left.
void TestConvertImage::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

// The sizes sit around the 128-pixel tile edge: 127x129 is one column short of a tile and one row
// over it, 128x128 fills one tile exactly, 129x1 puts a single column into a second tile, and
// 300x200 needs 3 x 2 tiles.
void TestConvertImage::qimageRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1x1") << 1 << 1;
    QTest::newRow("127x129") << 127 << 129;
    QTest::newRow("128x128") << 128 << 128;
    QTest::newRow("129x1") << 129 << 1;
    QTest::newRow("300x200") << 300 << 200;
}

// Bytes travel unchanged both ways; the tiled image's pixels beyond the edges
// are 0, as in a new image.
void TestConvertImage::qimageRoundTrip()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const QImage source = PatternImage(width, height);

    const RGBAImage tiled = ConvertImage<QImage, RGBAImage>(source);
    QCOMPARE(tiled.GetSize(), source.size());
    // The grid holds the tiles' padding as well as the image, so its row length is columns, not
    // width. Indexing with width would mix up rows for every image that does not fill its tiles.
    const QVector<quint32> grid = TileGrid::Read(tiled);
    const int columns = TileGrid::Columns(tiled);
    for (int y = 0; y < TileGrid::Rows(tiled); ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            const quint32 expected = x < width && y < height ? Pattern(x, y) : 0u;
            if (grid[y * columns + x] != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(grid[y * columns + x], 0, 16)));
        }
    }

    // Reads the tiled image back. Only width * 4 bytes of each line are compared, which is exactly
    // the pixels.
    const QImage back = ConvertImage<RGBAImage, QImage>(tiled);
    QCOMPARE(back.format(), QImage::Format_ARGB32);
    QCOMPARE(back.size(), source.size());
    for (int y = 0; y < height; ++y)
        QVERIFY(std::memcmp(back.constScanLine(y), source.constScanLine(y), size_t(width) * 4) == 0);
}

// The flag is true for the two formats that already store 32-bit words in the order of
// Format_ARGB32. For RGBA8888 the pixel is also four bytes but in another order, so it belongs
// with the converted formats.
void TestConvertImage::qimageOtherFormats_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("bytesAsTheyStand");
    QTest::newRow("RGB32") << QImage::Format_RGB32 << true;
    QTest::newRow("ARGB32_Premultiplied") << QImage::Format_ARGB32_Premultiplied << true;
    QTest::newRow("RGB888") << QImage::Format_RGB888 << false;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888 << false;
    QTest::newRow("RGB16") << QImage::Format_RGB16 << false;
    QTest::newRow("Indexed8") << QImage::Format_Indexed8 << false;
    QTest::newRow("Mono") << QImage::Format_Mono << false;
    QTest::newRow("Grayscale8") << QImage::Format_Grayscale8 << false;
    QTest::newRow("RGBA64") << QImage::Format_RGBA64 << false;
}

// Words 0xAARRGGBB are taken as they stand (a premultiplied image arrives
// premultiplied); other formats arrive as their Format_ARGB32 conversion.
void TestConvertImage::qimageOtherFormats()
{
    QFETCH(QImage::Format, format);
    QFETCH(bool, bytesAsTheyStand);
    // 131 columns cross a tile border by three and do not fit the line padding of the narrow
    // formats: an RGB888 line has 393 bytes of pixels in 396, and a Mono line ends three bits into
    // a byte.
    const QImage source = PatternImage(131, 67, format);
    // Makes sure that the source really has the format of the row; otherwise the row would quietly
    // test a different path.
    QCOMPARE(source.format(), format);
    const QImage expected = bytesAsTheyStand ? source : source.convertToFormat(QImage::Format_ARGB32);

    const RGBAImage tiled = ConvertImage<QImage, RGBAImage>(source);
    QCOMPARE(tiled.GetSize(), source.size());
    for (int y = 0; y < source.height(); ++y)
    {
        const quint32* line = reinterpret_cast<const quint32*>(expected.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(quint32(tiled.GetColor(x, y)), line[x]);
    }
}

// A QImage over a buffer with padded lines: only the pixels are taken.
void TestConvertImage::qimageWithWideLines()
{
    // The line step is 130 * 4 + 64 = 584 bytes and the padding is filled with 0xEE. A reader that
    // took 520 bytes as the step would start row 1 inside the padding and return 0xEEEEEEEE for
    // its first pixel.
    const int width = 130;
    const int height = 3;
    const int bytesPerLine = width * 4 + 64;
    std::vector<uchar> buffer(size_t(bytesPerLine * height), 0xEE);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const quint32 word = Pattern(x, y);
            std::memcpy(buffer.data() + y * bytesPerLine + x * 4, &word, 4);
        }
    }
    // This QImage neither copies nor owns the buffer, so the vector has to stay alive and
    // unresized while source is in use.
    const QImage source(buffer.data(), width, height, bytesPerLine, QImage::Format_ARGB32);
    const RGBAImage tiled = ConvertImage<QImage, RGBAImage>(source);
    const QVector<quint32> grid = TileGrid::Read(tiled);
    for (int y = 0; y < height; ++y)
    {
        // Columns from 130 on belong to the rest of the second tile. They must be 0, so neither
        // the 0xEE padding nor the next line may have been copied into them.
        for (int x = 0; x < TileGrid::Columns(tiled); ++x)
            QCOMPARE(grid[y * TileGrid::Columns(tiled) + x], x < width ? Pattern(x, y) : 0u);
    }
}

namespace
{
// Every alpha with every channel value a premultiplied pixel can hold.
QImage EveryPremultipliedPixel()
{
    // The row number is the alpha, the column the channel value capped at that alpha, since a
    // premultiplied channel may not exceed it. Alpha 100 with value 30 gives red 30, green 70,
    // blue 15; value 200 is capped and gives 100, 0, 50.
    QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(alpha));
        for (int value = 0; value < 256; ++value)
        {
            const int c = std::min(value, alpha);
            line[value] = qRgba(c, alpha - c, c / 2, alpha);
        }
    }
    return picture;
}
} // namespace

// The second format holds the same premultiplied values in another byte order, so both rows can be
// checked against the one reference picture.
void TestConvertImage::premultipliedToStraight_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("ARGB32_Premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGBA8888_Premultiplied") << QImage::Format_RGBA8888_Premultiplied;
}

// Premultiplied pictures come back straight by the exact rule, whatever the
// processor's own division would give.
void TestConvertImage::premultipliedToStraight()
{
    QFETCH(QImage::Format, format);
    const QImage reference = EveryPremultipliedPixel();
    // The expected pixels come from reference, not from the converted copy, so a mistake in
    // handling the byte order of the row's format shows up as well.
    const QImage straight = KLStraightImage(reference.convertToFormat(format));
    QCOMPARE(straight.format(), QImage::Format_ARGB32);
    for (int y = 0; y < reference.height(); ++y)
    {
        const QRgb* from = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        const QRgb* to = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x)
        {
            if (to[x] != StraightReference::StraightOf(from[x]))
                QFAIL(qPrintable(QStringLiteral("pixel %1 at (%2, %3) became %4, not %5")
                                     .arg(from[x], 8, 16, QLatin1Char('0'))
                                     .arg(x)
                                     .arg(y)
                                     .arg(to[x], 8, 16, QLatin1Char('0'))
                                     .arg(StraightReference::StraightOf(from[x]), 8, 16, QLatin1Char('0'))));
        }
    }
    // A format without premultiplied alpha has nothing to divide and must match Qt's own
    // conversion; a null image has to stay null.
    const QImage plain(3, 2, QImage::Format_RGB888);
    QCOMPARE(KLStraightImage(plain), plain.convertToFormat(QImage::Format_ARGB32));
    QVERIFY(KLStraightImage(QImage()).isNull());
}

// A filter handed a premultiplied picture works on its exact straight pixels.
void TestConvertImage::greyOfPremultipliedIsGreyOfStraight()
{
    // One copy is made straight by the reference before filtering, the other goes into the filter
    // premultiplied. QImage's comparison includes the format, so the filter must also leave both
    // in the same one.
    const QImage premultiplied = EveryPremultipliedPixel();
    QImage straight = StraightReference::Straight(premultiplied);
    QImage fromPremultiplied = premultiplied;
    KLToGrayScaleImage()(fromPremultiplied);
    KLToGrayScaleImage()(straight);
    QCOMPARE(fromPremultiplied, straight);
}

void TestConvertImage::emptySources()
{
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument. A size with only one side 0, such as 0 x 100 or 100 x 0, counts as empty
    // just like a default-made image.
    QVERIFY((ConvertImage<QImage, RGBAImage>(QImage()).IsEmpty()));
    QVERIFY((ConvertImage<RGBAImage, QImage>(RGBAImage()).isNull()));
    QVERIFY((ConvertImage<RGBAImage, QImage>(RGBAImage(0, 100)).isNull()));
    QVERIFY((ConvertImage<CMYKImage, QImage>(CMYKImage(100, 0)).isNull()));
    QVERIFY((ConvertImage<RGBAImage, HSLImage>(RGBAImage()).IsEmpty()));
    QVERIFY((ConvertImage<HalfImage, RGBAImage>(HalfImage()).IsEmpty()));
}

// Without black each ink lowers one channel: cyan 128 leaves red at 255 - 128 = 127, or 0x7F, and
// green and blue at 255. Full black gives 0 whether or not the other inks are full, so the sum of
// inks must not wrap below 0.
void TestConvertImage::cmykToRgb_data()
{
    QTest::addColumn<KLCMYKA>("cmyk");
    QTest::addColumn<quint32>("rgb");
    QTest::newRow("no ink") << Cmyka(0, 0, 0, 0, 255) << 0xFFFFFFFFu;
    QTest::newRow("cyan 128") << Cmyka(128, 0, 0, 0, 255) << 0xFF7FFFFFu;
    QTest::newRow("cyan 255") << Cmyka(255, 0, 0, 0, 255) << 0xFF00FFFFu;
    QTest::newRow("magenta 255") << Cmyka(0, 255, 0, 0, 255) << 0xFFFF00FFu;
    QTest::newRow("yellow 255") << Cmyka(0, 0, 255, 0, 255) << 0xFFFFFF00u;
    QTest::newRow("all inks") << Cmyka(255, 255, 255, 255, 255) << 0xFF000000u;
    QTest::newRow("black only") << Cmyka(0, 0, 0, 255, 255) << 0xFF000000u;
    QTest::newRow("alpha passes") << Cmyka(0, 0, 0, 0, 0x5A) << 0x5AFFFFFFu;
}

// Both CMYK conversions, into the tiled image and into a QImage.
void TestConvertImage::cmykToRgb()
{
    // The same pixel takes both routes. ConvertOne covers tiled to tiled; the QImage route needs
    // its own 1 x 1 image because ConvertOne reads its result with GetColor.
    QFETCH(KLCMYKA, cmyk);
    QFETCH(quint32, rgb);
    QCOMPARE(quint32(ConvertOne<CMYKImage, RGBAImage>(cmyk)), rgb);
    CMYKImage image(1, 1);
    image.SetColor(0, 0, cmyk);
    QCOMPARE(quint32(ConvertImage<CMYKImage, QImage>(image).pixel(0, 0)), rgb);
}

// In these rows k is 255 minus the largest channel: 0 for red, 127 for grey 128, 255 for black.
// Black also keeps c, m and y at 255, which cmykToRgb's "all inks" row turns back into black.
// Alpha passes through.
void TestConvertImage::rgbToCmyk_data()
{
    QTest::addColumn<quint32>("rgb");
    QTest::addColumn<KLCMYKA>("cmyk");
    QTest::newRow("white") << 0xFFFFFFFFu << Cmyka(0, 0, 0, 0, 255);
    QTest::newRow("red") << 0xFFFF0000u << Cmyka(0, 255, 255, 0, 255);
    QTest::newRow("black keeps its inks") << 0xFF000000u << Cmyka(255, 255, 255, 255, 255);
    QTest::newRow("mid grey") << 0x80808080u << Cmyka(0, 0, 0, 127, 0x80);
}

void TestConvertImage::rgbToCmyk()
{
    QFETCH(quint32, rgb);
    QFETCH(KLCMYKA, cmyk);
    // The explicit KLRGBA32i makes the deduced pixel type the image's own. Comparing field by
    // field lets a failure name the channel.
    const KLCMYKA result = ConvertOne<RGBAImage, CMYKImage>(KLRGBA32i(rgb));
    QCOMPARE(result.c, cmyk.c);
    QCOMPARE(result.m, cmyk.m);
    QCOMPARE(result.y, cmyk.y);
    QCOMPARE(result.k, cmyk.k);
    QCOMPARE(result.a, cmyk.a);
}

// Lightness is the mean of the largest and smallest channel, rounded down: (255 + 0) / 2 = 127 for
// the pure colours, 128 for the grey. Greys have no hue and are given hue 0 and saturation 0.
void TestConvertImage::rgbToHsl_data()
{
    QTest::addColumn<quint32>("rgb");
    QTest::addColumn<KLHSLA>("hsl");
    QTest::newRow("red") << 0xFFFF0000u << Hsla(0, 255, 127, 255);
    QTest::newRow("green") << 0xFF00FF00u << Hsla(12000, 255, 127, 255);
    QTest::newRow("blue") << 0xFF0000FFu << Hsla(24000, 255, 127, 255);
    QTest::newRow("mid grey, no hue") << 0x40808080u << Hsla(0, 0, 128, 0x40);
    QTest::newRow("white") << 0xFFFFFFFFu << Hsla(0, 0, 255, 255);
    QTest::newRow("black") << 0xFF000000u << Hsla(0, 0, 0, 255);
    // Just below a full turn: the hue wraps to a value near 36000.
    QTest::newRow("red with a little blue") << 0xFFFF0001u << Hsla(35976, 255, 127, 255);
}

void TestConvertImage::rgbToHsl()
{
    QFETCH(quint32, rgb);
    QFETCH(KLHSLA, hsl);
    const KLHSLA result = ConvertOne<RGBAImage, HSLImage>(KLRGBA32i(rgb));
    QCOMPARE(result.h, hsl.h);
    QCOMPARE(result.s, hsl.s);
    QCOMPARE(result.l, hsl.l);
    QCOMPARE(result.a, hsl.a);
}

// The first two rows take the lightness as grey level, 90 being 0x5A and 77 being 0x4D, even
// though the first has a saturation of 200. The way back is not exact: pure red becomes lightness
// 127 in rgbToHsl and returns here as 0xFD, and full lightness leaves blue at 0xFE.
void TestConvertImage::hslToRgb_data()
{
    QTest::addColumn<KLHSLA>("hsl");
    QTest::addColumn<quint32>("rgb");
    QTest::newRow("no hue is grey") << Hsla(KLHSLA::NoHue, 200, 90, 255) << 0xFF5A5A5Au;
    QTest::newRow("saturation 0 is grey") << Hsla(12000, 0, 77, 0x33) << 0x334D4D4Du;
    QTest::newRow("lightness 0 is black") << Hsla(12000, 255, 0, 255) << 0xFF000000u;
    QTest::newRow("red") << Hsla(0, 255, 127, 255) << 0xFFFD0000u;
    QTest::newRow("hue 36000 is hue 0") << Hsla(36000, 255, 127, 255) << 0xFFFD0000u;
    QTest::newRow("green") << Hsla(12000, 255, 127, 255) << 0xFF00FD00u;
    QTest::newRow("blue") << Hsla(24000, 255, 127, 255) << 0xFF0000FDu;
    QTest::newRow("full lightness") << Hsla(6000, 255, 255, 255) << 0xFFFFFFFEu;
}

void TestConvertImage::hslToRgb()
{
    QFETCH(KLHSLA, hsl);
    QFETCH(quint32, rgb);
    QCOMPARE(quint32(ConvertOne<HSLImage, RGBAImage>(hsl)), rgb);
}

// Every byte value in every channel: 0, 1, 2, 4, 8, 16, 128, 254 and 255
// survive, 130 values come back one lower and none lower than that.
void TestConvertImage::halfRoundTrip()
{
    // The factor 0x01010101 copies v into all four bytes, so v = 3 gives 0x03030303 and alpha is
    // tested together with the colours.
    RGBAImage source(256, 1);
    for (int v = 0; v < 256; ++v)
        source.SetColor(v, 0, quint32(v) * 0x01010101u);
    const HalfImage halfs = ConvertImage<RGBAImage, HalfImage>(source);
    // 0x5C04 is 256 * (1 + 4 / 1024) = 257, so byte 255 is stored as 257 rather than 255. A half
    // keeps only ten mantissa bits, so not every scaled value is exact, and some come back one
    // lower.
    QCOMPARE(halfs.GetColor(255, 0).r, quint16(0x5C04));
    QCOMPARE(halfs.GetColor(0, 0).b, quint16(0));
    const RGBAImage back = ConvertImage<HalfImage, RGBAImage>(halfs);
    int lowered = 0;
    for (int v = 0; v < 256; ++v)
    {
        const KLRGBA32i pixel = back.GetColor(v, 0);
        QCOMPARE(pixel.b, pixel.g);
        QCOMPARE(pixel.g, pixel.r);
        QCOMPARE(pixel.r, pixel.a);
        QVERIFY(pixel.b == v || pixel.b == v - 1);
        // Counting blue is enough, because the four channels were just found equal.
        lowered += pixel.b != v ? 1 : 0;
    }
    QCOMPARE(lowered, 130);
    for (int v : {0, 1, 2, 4, 8, 16, 128, 254, 255})
        QCOMPARE(int(back.GetColor(v, 0).b), v);
    QCOMPARE(int(back.GetColor(3, 0).b), 2);
}

// 0x5C08 is 256 * (1 + 8 / 1024) = 258, the next step tried above full scale, and 0x7BFF is 65504.
// NaN compares false with everything, so the order of the clamp's tests decides its result; it has
// to end at 0.
void TestConvertImage::halfOutOfRangeIsClamped_data()
{
    QTest::addColumn<quint16>("half");
    QTest::addColumn<int>("byte");
    QTest::newRow("full scale 257") << quint16(0x5C04) << 255;
    QTest::newRow("258 just above") << quint16(0x5C08) << 255;
    QTest::newRow("largest finite") << quint16(0x7BFF) << 255;
    QTest::newRow("+infinity") << quint16(0x7C00) << 255;
    QTest::newRow("NaN") << quint16(0x7E00) << 0;
    QTest::newRow("-0") << quint16(0x8000) << 0;
    QTest::newRow("-1") << quint16(0xBC00) << 0;
    QTest::newRow("-infinity") << quint16(0xFC00) << 0;
}

// Halves outside 0 .. full scale never wrap around the byte.
void TestConvertImage::halfOutOfRangeIsClamped()
{
    QFETCH(quint16, half);
    QFETCH(int, byte);
    KLRGBA64f pixel;
    pixel.b = half;
    pixel.g = half;
    pixel.r = half;
    // Alpha stays at full scale in every row, so an out-of-range colour must not disturb the
    // channel beside it.
    pixel.a = 0x5C04;
    const KLRGBA32i result = ConvertOne<HalfImage, RGBAImage>(pixel);
    QCOMPARE(int(result.b), byte);
    QCOMPARE(int(result.g), byte);
    QCOMPARE(int(result.r), byte);
    QCOMPARE(int(result.a), 255);
}

// A byte goes into the high half of a 16-bit channel with the low half 0: 255 becomes 255 * 256 =
// 65280, not 65535. Green, red and blue get different functions of v, so swapped colours are
// noticed; v = 1 gives the word 0x015BFE01.
void TestConvertImage::wordRoundTrip()
{
    RGBAImage source(256, 1);
    for (int v = 0; v < 256; ++v)
        source.SetColor(v, 0, quint32(v) | quint32(255 - v) << 8 | quint32(v ^ 0x5A) << 16 | quint32(v) << 24);
    const WordImage words = ConvertImage<RGBAImage, WordImage>(source);
    QCOMPARE(words.GetColor(255, 0).b, quint16(65280));
    QCOMPARE(words.GetColor(255, 0).g, quint16(0));
    QCOMPARE(words.GetColor(0, 0).g, quint16(65280));
    const RGBAImage back = ConvertImage<WordImage, RGBAImage>(words);
    for (int v = 0; v < 256; ++v)
        QCOMPARE(quint32(back.GetColor(v, 0)), quint32(source.GetColor(v, 0)));
    // The low byte of a 16-bit channel is dropped.
    WordImage full(1, 1);
    // The values tell cutting from rounding: 0x80FF must give 0x80, not 0x81, and 0x00FF must give
    // 0. Together with 0xFFFF and 0x0100 they form the word 0x010080FF.
    KLRGBA64i pixel;
    pixel.b = 0xFFFF;
    pixel.g = 0x80FF;
    pixel.r = 0x00FF;
    pixel.a = 0x0100;
    full.SetColor(0, 0, pixel);
    QCOMPARE(quint32(ConvertImage<WordImage, RGBAImage>(full).GetColor(0, 0)), 0x010080FFu);
}

// A tile of 8-byte pixels has 64 rows, one of 4-byte pixels 128, so two of the former pair with
// one of the latter. 65 rows put a single row into the lower half, 64 rows leave the lower half
// without a partner, and 129 rows make three short tiles against two tall ones, the last pair
// again half filled.
void TestConvertImage::eightByteTilePairing_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("65 rows") << 130 << 65;
    QTest::newRow("64 rows") << 3 << 64;
    QTest::newRow("129 rows") << 1 << 129;
    QTest::newRow("300x200") << 300 << 200;
}

// Every row and column reaches the other side, whichever half of a 32-bit
// tile it lies in, and the pixels beyond the edges stay 0.
void TestConvertImage::eightByteTilePairing()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const RGBAImage source = PatternTiled(width, height);
    const WordImage words = ConvertImage<RGBAImage, WordImage>(source);
    QCOMPARE(words.GetSize(), source.GetSize());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const KLRGBA64i pixel = words.GetColor(x, y);
            const KLRGBA32i expected = Pattern(x, y);
            // Only the high byte carries the source value, hence the shift by 8 before comparing.
            if (pixel.b >> 8 != expected.b || pixel.g >> 8 != expected.g || pixel.r >> 8 != expected.r
                || pixel.a >> 8 != expected.a)
                QFAIL(qPrintable(QStringLiteral("16-bit pixel (%1, %2)").arg(x).arg(y)));
        }
    }
    const RGBAImage back = ConvertImage<WordImage, RGBAImage>(words);
    // Compares whole grids instead of visible pixels, so the check includes the padding. With 64
    // rows that means the lower half of the tall tile, for which no 16-bit tile exists.
    QCOMPARE(TileGrid::Read(back), TileGrid::Read(source));
}

void TestConvertImage::rawPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colors");
    QTest::newRow("2x1, 3 colours") << 2 << 1 << 3;
    QTest::newRow("2x1, 4 colours") << 2 << 1 << 4;
    QTest::newRow("130x129, 3 colours") << 130 << 129 << 3;
    QTest::newRow("129x130, 6 colours") << 129 << 130 << 6;
}

// Red, green, blue from the first three bytes of each pixel, alpha 255, the
// further bytes skipped.
void TestConvertImage::rawPixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colors);
    // The values start 10, 20, 30. The product 10 * (i + 1) alone would repeat every 128 bytes
    // once cut to a byte; the term i / 251 shifts it slowly, so that pixels read from a wrong
    // offset are more likely to differ.
    std::vector<unsigned char> bytes(size_t(width * height * colors));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(10 * (i + 1) + i / 251);
    // The record only points at the vector's bytes, so the vector must outlive the conversion.
    // dataSize is the exact size, width * height * colors, which has to be accepted.
    RGB32iRawImage raw;
    raw.width = quint16(width);
    raw.height = quint16(height);
    raw.colors = quint16(colors);
    raw.bits = 8;
    raw.dataSize = quint32(bytes.size());
    raw.data = bytes.data();

    const RGBAImage image = ConvertImage<RGB32iRawImage, RGBAImage>(raw);
    QCOMPARE(image.GetSize(), QSize(width, height));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Rows follow each other without padding, and one pixel takes colors bytes. With six
            // colours pixel 1 starts at byte 6, and bytes 3 to 5 of each pixel are not looked at.
            const unsigned char* p = bytes.data() + (y * width + x) * colors;
            const KLRGBA32i pixel = image.GetColor(x, y);
            if (pixel.r != p[0] || pixel.g != p[1] || pixel.b != p[2] || pixel.a != 255)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
    // Spells the words out independently of the loop: bytes 10, 20, 30 are 0x0A, 0x14, 0x1E with
    // alpha 0xFF in front. With four colours the second pixel would start at byte 4, so these
    // words hold for three only.
    if (width == 2 && colors == 3)
    {
        QCOMPARE(quint32(image.GetColor(0, 0)), 0xFF0A141Eu);
        QCOMPARE(quint32(image.GetColor(1, 0)), 0xFF28323Cu);
    }
}

// The 40 x 30 image needs 3600 bytes at three colours and 4800 at four. The row with 2 colours has
// the right size and must fail for lacking a third channel; with 0 colours the computed need is 0
// bytes, so a size check alone would let it pass.
void TestConvertImage::rawRefused_data()
{
    QTest::addColumn<int>("colors");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("withData");
    QTest::newRow("one byte short") << 3 << 3 * 40 * 30 - 1 << true;
    QTest::newRow("size of 3 colours, 4 declared") << 4 << 3 * 40 * 30 << true;
    QTest::newRow("2 colours") << 2 << 2 * 40 * 30 << true;
    QTest::newRow("0 colours") << 0 << 3 * 40 * 30 << true;
    QTest::newRow("no data") << 3 << 3 * 40 * 30 << false;
}

// A record whose data cannot hold the declared pixels is refused with a log
// line, giving an empty image; nothing is read.
void TestConvertImage::rawRefused()
{
    QFETCH(int, colors);
    QFETCH(int, dataSize);
    QFETCH(bool, withData);
    std::vector<unsigned char> bytes(size_t(dataSize), 7);
    RGB32iRawImage raw;
    raw.width = 40;
    raw.height = 30;
    raw.colors = quint16(colors);
    raw.bits = 8;
    raw.dataSize = quint32(dataSize);
    raw.data = withData ? bytes.data() : nullptr;
    // The expectation has to be registered before the call. It also works as a check, since QtTest
    // fails the test if the message never comes.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("Line=\\d+, file=\"src\\\\KLImage\"\\. Wrong raw image")));
    QVERIFY((ConvertImage<RGB32iRawImage, RGBAImage>(raw).IsEmpty()));
}

// The result is made before the handlers: std::bad_alloc reaches the caller
// unlogged.
void TestConvertImage::tooLargeThrowsWithoutLog()
{
    // 501 tile rows of 128 become 1001 of 64: 1001000 tiles of the result.
    const RGBAImage source(128000, 64001);
    // Installed after the source exists, so messages from making that image do not count; the
    // clear drops lines left by an earlier capture.
    LogCapture log;
    LogCapture::Lines().clear();
    QVERIFY_EXCEPTION_THROWN((ConvertImage<RGBAImage, CMYKImage>(source)), std::bad_alloc);
    QVERIFY(LogCapture::Lines().isEmpty());
}

// The store runs out of tiles half way: the exception is logged with the
// catch-block line and thrown on.
void TestConvertImage::tileStoreFailureIsLoggedAndThrown()
{
    // Replaces the store from init() with a smaller one, which cleanup() later releases in the
    // same way. The picture needs 8 x 8 = 64 tiles and the store is set up for 40, so the
    // conversion fails after it has begun. The source is a QImage and takes none of the tiles.
    KLTileManager::ReleaseInstance();
    KLTileManagerTestAccess::InitInstance(true, 64, 40);
    const QImage source = PatternImage(1024, 1024);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                         "Unexpected exception: line=\\d+, file=\"src\\\\KLImage\"\\. Exception content:")));
    QVERIFY_EXCEPTION_THROWN((ConvertImage<QImage, RGBAImage>(source)), std::bad_alloc);
    // The partly filled result must have been destroyed while the exception travelled up, leaving
    // no tile allocated.
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(0));
}

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the class.
VARNEX_TEST_MAIN(TestConvertImage)
#include "tst_convertimage.moc"
