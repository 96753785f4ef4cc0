/*
 * Checks TransformImage, a nearest-neighbour sampler, on tiled RGBA and CMYKA images and on QImage
 * destinations. Pattern pixels go into a plain Picture, TiledFrom and QImageFrom turn it into the
 * image under test, and PictureOf brings the result back so that FirstDifference can set it
 * against ReferenceNearest. Smaller tests use positions worked out by hand and cover refused
 * calls, the in-place call and a failing tile store. Tiled images need the tile manager that
 * init() creates and cleanup() releases, so no image may outlive its test function.
 */
#include "KLConvertImage.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLTileManagerTestAccess.h"
#include "KLTransformImage.h"

#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using CMYKImage = KLImage<KLCMYKA, 128, 64>;

// Not a multiple of the tile sizes: 300 columns give tiles of 128, 128 and 44 columns, and 200
// rows give 128 and 72 for RGBA or 64, 64, 64 and 8 for CMYKA.
const QSize kSourceSize(300, 200);

// Mixes both coordinates and the seed so that a sample from a wrong position shows up as a wrong
// value. The unsigned products may wrap; x * y is still multiplied as int and has to fit one.
quint32 Pattern(int x, int y, quint32 seed)
{
    return (quint32(x) * 2654435761u) ^ (quint32(y) * 40503u + seed) ^ quint32(x * y);
}

template <class P>
P PatternPixel(int x, int y, quint32 seed);

template <>
KLRGBA32i PatternPixel<KLRGBA32i>(int x, int y, quint32 seed)
{
    return Pattern(x, y, seed);
}

template <>
KLCMYKA PatternPixel<KLCMYKA>(int x, int y, quint32 seed)
{
    KLCMYKA pixel;
    pixel.value = quint64(Pattern(x, y, seed)) << 32 | Pattern(y, x, seed + 1);
    return pixel;
}

quint64 Bits(const KLRGBA32i& pixel)
{
    return pixel.argb;
}

quint64 Bits(const KLCMYKA& pixel)
{
    return pixel.value;
}

// A picture as a plain row-major array, the form the reference works on.
template <class P>
struct Picture
{
    QSize size;
    std::vector<P> pixels;

    // No bounds check: x and y must lie within size, and width times height has to fit an int.
    // Rows lie back to back, which the row copies through &At(0, y) rely on.
    P& At(int x, int y) { return pixels[size_t(y * size.width() + x)]; }
    const P& At(int x, int y) const { return pixels[size_t(y * size.width() + x)]; }
};

template <class P>
Picture<P> PatternPicture(const QSize& size, quint32 seed)
{
    Picture<P> picture{size, std::vector<P>(size_t(size.width() * size.height()))};
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
            picture.At(x, y) = PatternPixel<P>(x, y, seed);
    }
    return picture;
}

// Tiled images are filled and read through the tile locks, one tile at a time.
template <class P, int TW, int TH>
KLImage<P, TW, TH> TiledFrom(const Picture<P>& picture)
{
    KLImage<P, TW, TH> image(unsigned(picture.size.width()), unsigned(picture.size.height()));
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            // The lock lives for one pass of the loop, so each tile is released before the next
            // one is locked.
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            P* pixels = reinterpret_cast<P*>(lock.Data());
            int columns = 0;
            int rows = 0;
            // GetTileSize takes the row first, GetTile the column first. Edge tiles report fewer
            // than TW columns or TH rows: for 300 columns and TW = 128 the tile with tx = 2 has
            // 44.
            image.GetTileSize(ty, tx, columns, rows);
            for (int k = 0; k < rows; ++k)
            {
                // The row stride stays TW in a narrow edge tile too; k * columns would shift the
                // rows after the first. Column 5 of tile 2 is picture column 2 * 128 + 5 = 261.
                for (int c = 0; c < columns; ++c)
                    pixels[k * TW + c] = picture.At(int(tx) * TW + c, int(ty) * TH + k);
            }
        }
    }
    return image;
}

template <class P, int TW, int TH>
Picture<P> PictureOf(const KLImage<P, TW, TH>& image)
{
    Picture<P> picture{image.GetSize(), std::vector<P>(size_t(image.GetWidth() * image.GetHeight()))};
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const P* pixels = reinterpret_cast<const P*>(lock.Data());
            int columns = 0;
            int rows = 0;
            image.GetTileSize(ty, tx, columns, rows);
            for (int k = 0; k < rows; ++k)
            {
                for (int c = 0; c < columns; ++c)
                    picture.At(int(tx) * TW + c, int(ty) * TH + k) = pixels[k * TW + c];
            }
        }
    }
    return picture;
}

QImage QImageFrom(const Picture<KLRGBA32i>& picture)
{
    // Format_ARGB32 holds unpremultiplied 32-bit pixels, so the pattern's varying alpha survives
    // bit for bit. Copying row by row leaves the line length in bytes to QImage.
    QImage image(picture.size, QImage::Format_ARGB32);
    for (int y = 0; y < picture.size.height(); ++y)
        std::memcpy(image.scanLine(y), &picture.At(0, y), size_t(picture.size.width()) * 4);
    return image;
}

Picture<KLRGBA32i> PictureOf(const QImage& image)
{
    Picture<KLRGBA32i> picture{image.size(), std::vector<KLRGBA32i>(size_t(image.width() * image.height()))};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(&picture.At(0, y), image.constScanLine(y), size_t(image.width()) * 4);
    return picture;
}

// The reference: every destination pixel centre mapped back in double; a
// position left of -1e-10 counts as -1, the rest is truncated in double and
// compared with the area in double, so nothing is ever out of an integer's range.
template <class P>
Picture<P> ReferenceNearest(const Picture<P>& source, const QTransform& transform, const QRect& rect,
                            Picture<P> destination)
{
    // destination comes in by value and starts as the background, so pixels without a sample
    // inside the area, or all of them without an inverse, are returned as they came.
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible)
        return destination;
    const QRect bounds(QPoint(0, 0), source.size);
    // A default QRect is invalid and stands for the whole source; a valid one is clipped to it.
    // QRect(250, 150, 100, 100) on 300 x 200 leaves columns 250 to 299 and rows 150 to 199.
    const QRect area = (rect.isValid() ? rect : bounds) & bounds;
    for (int y = 0; y < destination.size.height(); ++y)
    {
        for (int x = 0; x < destination.size.width(); ++x)
        {
            qreal sx = 0.0;
            qreal sy = 0.0;
            inverse.map(x + 0.5, y + 0.5, &sx, &sy);
            // trunc rounds towards zero, so -0.5 would land in column 0 if it were not replaced by
            // -1 first. The tolerance keeps a position such as -1e-12, a rounding error at the
            // edge, in column 0.
            const double cx = std::trunc(sx < -1e-10 ? -1.0 : sx);
            const double cy = std::trunc(sy < -1e-10 ? -1.0 : sy);
            // Compared before the cast to int, which is undefined for a value such as 1e12. NaN
            // fails the comparisons, so its pixel keeps the background. right() and bottom() are
            // the last column and row inside, hence <=.
            if (cx >= area.left() && cx <= area.right() && cy >= area.top() && cy <= area.bottom())
                destination.At(x, y) = source.At(int(cx), int(cy));
        }
    }
    return destination;
}

template <class P>
QString FirstDifference(const Picture<P>& actual, const Picture<P>& expected)
{
    // Comes first because the loops index expected with the bounds of actual. An empty result
    // means equal; otherwise the first differing pixel in row order is reported, its bits in
    // hexadecimal.
    if (actual.size != expected.size)
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.size.height(); ++y)
    {
        for (int x = 0; x < actual.size.width(); ++x)
        {
            if (Bits(actual.At(x, y)) != Bits(expected.At(x, y)))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(Bits(actual.At(x, y)), 0, 16)
                    .arg(Bits(expected.At(x, y)), 0, 16);
        }
    }
    return QString();
}
} // namespace

class TestTransformNearest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void againstReference_data();
    void againstReference();
    void workedCases();
    void notInvertible();
    void wrongQImageFormat_data();
    void wrongQImageFormat();
    void cmykIntoQImage();
    void sourceIsDestination();
    void tileStoreFailureIsLoggedAndThrown();
};

// Qt Test calls init() and cleanup() around each data row as well, so every row starts with a new
// tile manager. The _data functions run before init() and must not create tiled images.
void TestTransformNearest::init()
{
    KLTileManager::InitInstance(true);
}

void TestTransformNearest::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestTransformNearest::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestTransformNearest::againstReference_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("destinationSize");
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    QTest::newRow("identity, larger destination") << QTransform() << QRect() << QSize(310, 330);
    // One pixel more than a CMYKA tile in each direction, so the last tiles hold a single column
    // or row.
    QTest::newRow("identity, smaller destination") << QTransform() << QRect() << QSize(129, 65);
    QTest::newRow("translate 0.5") << QTransform::fromTranslate(0.5, 0.5) << QRect() << QSize(300, 200);
    QTest::newRow("translate 10, 0") << QTransform::fromTranslate(10, 0) << QRect() << QSize(300, 200);
    QTest::newRow("translate -130.25, 70") << QTransform::fromTranslate(-130.25, 70) << QRect() << QSize(260, 300);
    QTest::newRow("rotate 90") << QTransform().translate(200, 0).rotate(90) << QRect() << QSize(200, 300);
    QTest::newRow("rotate -90") << QTransform().translate(0, 300).rotate(-90) << QRect() << QSize(200, 300);
    QTest::newRow("scale 2") << QTransform::fromScale(2, 2) << QRect() << QSize(601, 257);
    // Centres map to whole numbers here, 0.5 / 0.5 = 1, so the source columns taken are 1, 3, 5
    // and so on up to 299.
    QTest::newRow("scale 0.5") << QTransform::fromScale(0.5, 0.5) << QRect() << QSize(160, 110);
    QTest::newRow("scale 2, 0.5") << QTransform::fromScale(2, 0.5) << QRect() << QSize(300, 200);
    QTest::newRow("rotate 30, scale 1.3 about the centre")
        << QTransform().translate(150, 100).rotate(30).scale(1.3, 1.3).translate(-150, -100) << QRect()
        << QSize(300, 200);
    QTest::newRow("mirror") << QTransform(-1, 0, 0, 1, 300, 0) << QRect() << QSize(300, 200);
    // rect limits the source pixels, not the destination ones. Unscaled, destination pixels 2 to 4
    // are written in both directions; scaled by 2 in the next row, pixels 4 to 9.
    QTest::newRow("rect 2,2 3x3") << QTransform() << QRect(2, 2, 3, 3) << QSize(10, 10);
    QTest::newRow("rect 2,2 3x3 scaled 2") << QTransform::fromScale(2, 2) << QRect(2, 2, 3, 3) << QSize(20, 20);
    QTest::newRow("rect across tiles") << QTransform::fromTranslate(3, -4) << QRect(100, 60, 90, 130)
                                       << QSize(300, 200);
    QTest::newRow("rect beyond the source") << QTransform() << QRect(250, 150, 100, 100) << QSize(320, 220);
    QTest::newRow("perspective") << QTransform(1, 0, 0.001, 0, 1, 0.0005, 0, 0, 1) << QRect() << QSize(300, 200);
    // The inverse divides by 1 - 0.01 * x, which is zero at x = 100. The centre 99.5 already maps
    // to 19900, and the zero itself falls between two centres.
    QTest::newRow("perspective through w = 0") << QTransform(1, 0, 0.01, 0, 1, 0, 0, 0, 1) << QRect()
                                               << QSize(300, 200);
    // Positions far outside the source, here beyond the range of an int as well: column 0 maps to
    // 0.5 - 1e12.
    QTest::newRow("far away") << QTransform::fromTranslate(1e12, -1e12) << QRect() << QSize(130, 70);
    QTest::newRow("far away, negative") << QTransform::fromTranslate(-1e300, 1e300) << QRect() << QSize(130, 70);
    QTest::newRow("near singular, x squeezed") << QTransform::fromScale(1e-7, 1e7) << QRect() << QSize(300, 200);
    QTest::newRow("near singular, y squeezed") << QTransform::fromScale(1e9, 1e-9) << QRect() << QSize(300, 200);
    // The determinant is only 4e-12, yet the transform has to count as invertible, since the test
    // expects true for every row.
    QTest::newRow("tiny determinant") << QTransform::fromScale(2e-6, 2e-6) << QRect() << QSize(300, 200);
    QTest::newRow("shear to infinity") << QTransform(1, 1e200, 0, 1, 0, 0) << QRect() << QSize(300, 200);
    QTest::newRow("NaN") << QTransform(nan, 0, 0, 1, 0, 0) << QRect() << QSize(140, 70);
}

// All four forms against the double-precision reference; pixels whose sample
// falls outside keep the destination's own pattern.
void TestTransformNearest::againstReference()
{
    QFETCH(QTransform, transform);
    QFETCH(QRect, rect);
    QFETCH(QSize, destinationSize);

    // Source and background use different seeds, so a pixel wrongly written or wrongly left alone
    // shows as a difference.
    const Picture<KLRGBA32i> rgbaSource = PatternPicture<KLRGBA32i>(kSourceSize, 1);
    const Picture<KLRGBA32i> rgbaBackground = PatternPicture<KLRGBA32i>(destinationSize, 77);
    const Picture<KLRGBA32i> rgbaExpected = ReferenceNearest(rgbaSource, transform, rect, rgbaBackground);
    const RGBAImage rgbaTiled = TiledFrom<KLRGBA32i, 128, 128>(rgbaSource);
    {
        RGBAImage destination = TiledFrom<KLRGBA32i, 128, 128>(rgbaBackground);
        QVERIFY(TransformImage(rgbaTiled, transform, destination, rect));
        const QString difference = FirstDifference(PictureOf(destination), rgbaExpected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("tiled: ") + difference));
    }
    {
        QImage destination = QImageFrom(rgbaBackground);
        QVERIFY(TransformImage(rgbaTiled, transform, destination, rect));
        const QString difference = FirstDifference(PictureOf(destination), rgbaExpected);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("QImage: ") + difference));
    }

    const Picture<KLCMYKA> cmykSource = PatternPicture<KLCMYKA>(kSourceSize, 5);
    const CMYKImage cmykTiled = TiledFrom<KLCMYKA, 128, 64>(cmykSource);
    {
        const Picture<KLCMYKA> background = PatternPicture<KLCMYKA>(destinationSize, 99);
        CMYKImage destination = TiledFrom<KLCMYKA, 128, 64>(background);
        QVERIFY(TransformImage(cmykTiled, transform, destination, rect));
        const QString difference =
            FirstDifference(PictureOf(destination), ReferenceNearest(cmykSource, transform, rect, background));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("CMYKA: ") + difference));
    }
    {
        // The CMYKA source as RGB by the conversion's own rule.
        const Picture<KLRGBA32i> converted = PictureOf(ConvertImage<CMYKImage, QImage>(cmykTiled));
        // Nearest sampling picks whole pixels and never mixes two, so converting first and
        // sampling afterwards gives the same result as the other order. That makes the converted
        // picture a valid source for the reference.
        QImage destination = QImageFrom(rgbaBackground);
        QVERIFY(TransformImage(cmykTiled, transform, destination, rect));
        const QString difference = FirstDifference(PictureOf(destination),
                                                   ReferenceNearest(converted, transform, rect, rgbaBackground));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("CMYKA into QImage: ") + difference));
    }
}

// The small cases worked out by hand, independent of any sampler.
void TestTransformNearest::workedCases()
{
    const Picture<KLRGBA32i> sourcePicture = PatternPicture<KLRGBA32i>(QSize(20, 20), 3);
    const RGBAImage source = TiledFrom<KLRGBA32i, 128, 128>(sourcePicture);
    const auto at = [&sourcePicture](int x, int y) { return sourcePicture.At(x, y).argb; };
    const KLRGBA32i background = 0x12345678u;

    QImage destination(20, 20, QImage::Format_ARGB32);
    destination.fill(background.argb);
    QVERIFY(TransformImage(source, QTransform::fromTranslate(0.5, 0.5), destination, QRect()));
    QCOMPARE(quint32(destination.pixel(1, 1)), at(1, 1));
    QCOMPARE(quint32(destination.pixel(0, 0)), at(0, 0));

    destination.fill(background.argb);
    QVERIFY(TransformImage(source, QTransform::fromTranslate(10, 0), destination, QRect()));
    // Columns 0 to 9 map to -9.5 up to -0.5, all left of the source. Column 9 is the one that
    // plain truncation would put into source column 0.
    for (int x = 0; x < 10; ++x)
        QCOMPARE(quint32(destination.pixel(x, 5)), background.argb);
    QCOMPARE(quint32(destination.pixel(10, 5)), at(0, 5));

    destination.fill(background.argb);
    QVERIFY(TransformImage(source, QTransform::fromScale(2, 2), destination, QRect()));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        QCOMPARE(quint32(destination.pixel(p)), at(0, 0));
    QCOMPARE(quint32(destination.pixel(2, 3)), at(1, 1));

    // Rotation by 90 degrees: destination (x, y) takes source (y, 19 - x).
    destination.fill(background.argb);
    QVERIFY(TransformImage(source, QTransform().translate(20, 0).rotate(90), destination, QRect()));
    QCOMPARE(quint32(destination.pixel(0, 0)), at(0, 19));
    QCOMPARE(quint32(destination.pixel(19, 0)), at(0, 0));
    QCOMPARE(quint32(destination.pixel(19, 19)), at(19, 0));

    // Only source pixels with 2 <= x <= 4 and 2 <= y <= 4 are taken.
    destination.fill(background.argb);
    QVERIFY(TransformImage(source, QTransform(), destination, QRect(2, 2, 3, 3)));
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            QCOMPARE(quint32(destination.pixel(x, y)), inside ? at(x, y) : background.argb);
        }
    }
}

// A transform that cannot be inverted: false, nothing written.
void TestTransformNearest::notInvertible()
{
    const RGBAImage source = TiledFrom<KLRGBA32i, 128, 128>(PatternPicture<KLRGBA32i>(kSourceSize, 1));
    const CMYKImage cmyk = TiledFrom<KLCMYKA, 128, 64>(PatternPicture<KLCMYKA>(kSourceSize, 1));
    // Each of these collapses the plane to a line or a point. The last has no zero scale, but its
    // determinant is 1 * 4 - 2 * 2 = 0.
    for (const QTransform& transform : {QTransform::fromScale(0, 0), QTransform::fromScale(0, 1),
                                        QTransform(1, 2, 2, 4, 0, 0)})
    {
        RGBAImage tiled(50, 50);
        tiled.Fill(0x11223344u);
        // The copy shares its tiles with the original, so an unchanged tile address shows that the
        // call did not even detach the tile for writing. The 50 x 50 pixels fit into the one tile
        // compared.
        const RGBAImage before = tiled;
        QVERIFY(!TransformImage(source, transform, tiled, QRect()));
        QCOMPARE(tiled.GetTile(0, 0)->constData(), before.GetTile(0, 0)->constData());
        QImage image(50, 50, QImage::Format_ARGB32);
        image.fill(0x11223344u);
        QVERIFY(!TransformImage(source, transform, image, QRect()));
        QVERIFY(!TransformImage(cmyk, transform, image, QRect()));
        QCOMPARE(image.pixel(25, 25), 0x11223344u);
        CMYKImage cmykDestination(50, 50);
        QVERIFY(!TransformImage(cmyk, transform, cmykDestination, QRect()));
        QCOMPARE(cmykDestination.GetColor(25, 25).value, quint64(0));
    }
}

Q_DECLARE_METATYPE(QImage::Format)

void TestTransformNearest::wrongQImageFormat_data()
{
    QTest::addColumn<QImage::Format>("format");
    // This format and RGB32 also have four bytes per pixel, so a check of the pixel size alone
    // would let them through; RGB888 has three.
    QTest::newRow("ARGB32_Premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("RGB888") << QImage::Format_RGB888;
}

void TestTransformNearest::wrongQImageFormat()
{
    QFETCH(QImage::Format, format);
    const RGBAImage source = TiledFrom<KLRGBA32i, 128, 128>(PatternPicture<KLRGBA32i>(kSourceSize, 1));
    const CMYKImage cmyk = TiledFrom<KLCMYKA, 128, 64>(PatternPicture<KLCMYKA>(kSourceSize, 1));
    QImage destination(40, 40, format);
    destination.fill(Qt::blue);
    const QImage before = destination.copy();
    QVERIFY(!TransformImage(source, QTransform(), destination, QRect()));
    QVERIFY(!TransformImage(cmyk, QTransform(), destination, QRect()));
    QCOMPARE(destination, before);
}

// Cyan 255 and no other ink is written as red 0, green 255, blue 255 with the
// CMYKA alpha.
void TestTransformNearest::cmykIntoQImage()
{
    CMYKImage source(1, 1);
    KLCMYKA pixel;
    pixel.c = 255;
    pixel.a = 0xC8;
    source.SetColor(0, 0, pixel);
    // With a scale of 2 the centre 1.5 maps to 0.75, so (1, 1) still takes the only source pixel.
    QImage destination(2, 2, QImage::Format_ARGB32);
    destination.fill(0u);
    QVERIFY(TransformImage(source, QTransform::fromScale(2, 2), destination, QRect()));
    QCOMPARE(destination.pixel(1, 1), 0xC800FFFFu);
}

// Transforming an image into itself reads it as it was before the call.
void TestTransformNearest::sourceIsDestination()
{
    const Picture<KLRGBA32i> picture = PatternPicture<KLRGBA32i>(kSourceSize, 8);
    const QTransform transform = QTransform::fromTranslate(5, 3);
    RGBAImage image = TiledFrom<KLRGBA32i, 128, 128>(picture);
    // Pixel (5, 3) takes (0, 0) and (10, 6) takes (5, 3). Writing in place from the top left would
    // already have replaced (5, 3), and (10, 6) would get the value of (0, 0) instead.
    QVERIFY(TransformImage(image, transform, image, QRect()));
    const QString difference = FirstDifference(PictureOf(image), ReferenceNearest(picture, transform, QRect(), picture));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// The store runs out of tiles while destination tiles are detached: the
// exception is logged with the catch-block line and thrown on.
void TestTransformNearest::tileStoreFailureIsLoggedAndThrown()
{
    KLTileManager::ReleaseInstance();
    KLTileManagerTestAccess::InitInstance(true, 64, 40);
    {
        // The inner block destroys both images before the final count, so zero shows that tiles
        // detached before the exception were given back too.
        RGBAImage source(1, 1);
        source.SetColor(0, 0, 0xFF00FF00u);
        // 1024 x 1024 takes 8 x 8 = 64 tiles, and the scale spreads the single source pixel over
        // all of them.
        RGBAImage destination(1024, 1024);
        // Has to be set up before the call; the test also fails if no matching message arrives.
        // The pattern leaves the line number open, and its four backslashes match a single one in
        // the path.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral(
                                 "Unexpected exception: line=\\d+, file=\"src\\\\KLImage\"\\. Exception content:")));
        QVERIFY_EXCEPTION_THROWN(TransformImage(source, QTransform::fromScale(1024, 1024), destination, QRect()),
                                 std::bad_alloc);
    }
    QCOMPARE(KLTileManager::GetMemInfo().allocatedTiles, qint64(0));
}

VARNEX_TEST_MAIN(TestTransformNearest)
#include "tst_transformnearest.moc"
