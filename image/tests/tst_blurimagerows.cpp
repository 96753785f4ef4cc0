// The row and column box-blur passes of the drop shadows against a
// brute-force mean over the edge-repeated window.

#include "KLBlurImagePasses.h"
#include "KLFileIOManager.h"
#include "KLImage"
#include "KLTileManager.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <algorithm>
#include <vector>

namespace
{
using BlurPassImage = KLImage<KLRGBA32i, 128, 128>;

// Pixels lie row after row without padding, so (x, y) is at index y * width + x; in an image 20
// wide, (3, 2) is element 43. At() does no range check, so callers clamp or bound the coordinates
// first.
struct BlurPassPixels
{
    int width = 0;
    int height = 0;
    std::vector<KLRGBA32i> pixels;

    KLRGBA32i& At(int x, int y) { return pixels[size_t(y * width + x)]; }
    const KLRGBA32i& At(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

// The same seed gives the same pixels on each run, so a failing case can be repeated. Alpha and
// colour are both random, which lets the comparison notice a pass that leaves old colour behind.
BlurPassPixels BlurPassRandom(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    BlurPassPixels result{width, height, std::vector<KLRGBA32i>(size_t(width * height))};
    for (KLRGBA32i& pixel : result.pixels)
        pixel.argb = random.generate();
    return result;
}

BlurPassImage BlurPassToImage(const BlurPassPixels& pixels)
{
    BlurPassImage image(unsigned(pixels.width), unsigned(pixels.height));
    // Rows are handed over one at a time as width * 4 bytes, because a pixel takes four bytes and
    // the buffer has no gap between rows. BlurPassFromImage reads them back with the same row
    // size.
    for (int y = 0; y < pixels.height; ++y)
        image.SetRow(unsigned(y), &pixels.pixels[size_t(y * pixels.width)], unsigned(pixels.width * 4));
    return image;
}

BlurPassPixels BlurPassFromImage(const BlurPassImage& image)
{
    BlurPassPixels result{image.GetWidth(), image.GetHeight(),
                          std::vector<KLRGBA32i>(size_t(image.GetWidth() * image.GetHeight()))};
    for (int y = 0; y < result.height; ++y)
        image.GetRow(unsigned(y), &result.pixels[size_t(y * result.width)], unsigned(result.width * 4));
    return result;
}

// The mean of the alpha over x - r .. x + r (or y - r .. y + r), positions
// clamped into the image, by truncating division; the colour is 0 for the
// plain pass and the colourising colour for the other.
BlurPassPixels BlurPassReference(const BlurPassPixels& source, int radius, QRect rect, bool columns,
                                 bool colorize, quint32 color)
{
    // Starting from a copy leaves the pixels outside the rectangle as they were, which is what the
    // pass has to do as well. The sums below read source and not result, so a mean already written
    // does not feed the next one.
    BlurPassPixels result = source;
    // A null rectangle stands for the whole image; any other is clipped to it. On a 30 by 25
    // image, QRect(-5, -5, 20, 50) becomes columns 0 to 14 and rows 0 to 24.
    rect = (rect.isNull() ? QRect(0, 0, source.width, source.height) : rect)
               .intersected(QRect(0, 0, source.width, source.height));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
    {
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            qint64 sum = 0;
            for (int i = -radius; i <= radius; ++i)
            {
                // Clamping repeats the edge pixel instead of shortening the window: with radius 2
                // at x = 0 the taps are columns 0, 0, 0, 1, 2. The divisor can therefore stay 2 *
                // radius + 1 everywhere.
                const int sx = columns ? x : std::clamp(x + i, 0, source.width - 1);
                const int sy = columns ? std::clamp(y + i, 0, source.height - 1) : y;
                sum += source.At(sx, sy).a;
            }
            KLRGBA32i out;
            // The top byte of the colour is masked off because alpha comes from the mean:
            // 0x12345678 contributes 0x345678.
            if (colorize)
                out.argb = color & 0x00FFFFFFu;
            // The division drops the fraction, so alphas 1, 1, 0 at radius 1 give 2 / 3 = 0. A
            // rounding reference would differ by one from a truncating pass.
            out.a = quint8(sum / (2 * radius + 1));
            result.At(x, y) = out;
        }
    }
    return result;
}

// Returns an empty string when all pixels agree, which againstMean takes as success, and otherwise
// describes the first difference in row order. The loops run over the size of actual, so expected
// must be at least as large.
QString BlurPassFirstDifference(const BlurPassPixels& actual, const BlurPassPixels& expected)
{
    for (int y = 0; y < actual.height; ++y)
    {
        for (int x = 0; x < actual.width; ++x)
        {
            if (actual.At(x, y).argb != expected.At(x, y).argb)
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.At(x, y).argb, 8, 16, QLatin1Char('0'))
                    .arg(expected.At(x, y).argb, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}
} // namespace

class TestBlurImageRows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void againstMean_data();
    void againstMean();
    void eightPassesStayInsideTheSilhouetteBounds();
};

void TestBlurImageRows::initTestCase()
{
    // QtTest calls this before the first test function, so the tile manager instance exists before
    // any test builds an image.
    KLTileManager::InitInstance(true);
}

void TestBlurImageRows::cleanupTestCase()
{
    KLTileManager::ReleaseInstance();
    KLFileIOManager::Stop();
}

void TestBlurImageRows::againstMean_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("columns");

    // Each of the twelve cases is added once for rows and once for columns, 24 in all; the prefix
    // in the name keeps the two apart.
    for (bool columns : {false, true})
    {
        const char* way = columns ? "columns" : "rows";
        QTest::addRow("%s radius 0", way) << 20 << 15 << 0 << QRect() << columns;
        QTest::addRow("%s radius 1", way) << 20 << 15 << 1 << QRect() << columns;
        QTest::addRow("%s radius 5", way) << 20 << 15 << 5 << QRect() << columns;
        QTest::addRow("%s radius wider than the image", way) << 12 << 9 << 40 << QRect() << columns;
        // The window has 200001 taps over an image 5 by 4, so nearly all of them fall on repeated
        // edge pixels. The small rectangle keeps the brute-force reference affordable.
        QTest::addRow("%s radius far beyond the image", way) << 5 << 4 << 100000 << QRect(1, 1, 3, 2) << columns;
        QTest::addRow("%s radius at its bound", way) << 2 << 2 << KLBlurWindow::MaxRadius << QRect() << columns;
        QTest::addRow("%s inner rectangle", way) << 30 << 25 << 3 << QRect(4, 5, 10, 9) << columns;
        // This rectangle ends at x = 29 and y = 24, the last column and row, so its windows run
        // past the far edges.
        QTest::addRow("%s rectangle at the far edges", way) << 30 << 25 << 4 << QRect(22, 18, 8, 7) << columns;
        QTest::addRow("%s rectangle beyond the image", way) << 30 << 25 << 2 << QRect(-5, -5, 20, 50) << columns;
        QTest::addRow("%s one-pixel rectangle", way) << 30 << 25 << 6 << QRect(7, 8, 1, 1) << columns;
        // The rectangle covers columns 100 to 159 and rows 120 to 139, so it crosses position 128
        // in both directions.
        QTest::addRow("%s across tiles", way) << 300 << 260 << 9 << QRect(100, 120, 60, 20) << columns;
        QTest::addRow("%s one-pixel image", way) << 1 << 1 << 3 << QRect() << columns;
    }
}

void TestBlurImageRows::againstMean()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, radius);
    QFETCH(QRect, rect);
    QFETCH(bool, columns);

    // The seed follows from the size and radius, for example 20 * 31 + 15 * 7 + 1 = 726. The row
    // and column versions of a case thus blur the same pixels.
    const BlurPassPixels source = BlurPassRandom(width, height, quint32(width * 31 + height * 7 + radius));
    const quint32 color = 0x12345678u;
    BlurPassImage image = BlurPassToImage(source);
    // The direction also picks the accumulator: columns run with the colourising one, rows with
    // the plain one. The radius goes both to the pass and to its accumulator, and the two must
    // agree. The image is blurred in place.
    if (columns)
        BlurImageColumns<KLAlphaBlurAccumulatorWithRGBColorize>(
            radius, KLAlphaBlurAccumulatorWithRGBColorize(radius, KLRGBA32i(color)))(image, rect);
    else
        BlurImageRows<KLAlphaBlurAccumulator>(radius, KLAlphaBlurAccumulator(radius))(image, rect);

    // The flag columns is passed twice, first as the direction and then as colorize, to match the
    // pairing above.
    const BlurPassPixels expected = BlurPassReference(source, radius, rect, columns, columns, color);
    const QString difference = BlurPassFirstDifference(BlurPassFromImage(image), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Four passes each way, as the shadows run them, spread an opaque square by at
// most 4r pixels on each side and leave the colour of the colourising pass everywhere.
void TestBlurImageRows::eightPassesStayInsideTheSilhouetteBounds()
{
    const int radius = 2;
    BlurPassImage image(60, 60);
    for (int y = 25; y < 35; ++y)
    {
        for (int x = 25; x < 35; ++x)
            image.SetColor(x, y, KLRGBA32i(0xFF000000u));
    }
    for (int pass = 0; pass < 4; ++pass)
        BlurImageRows<KLAlphaBlurAccumulator>(radius, KLAlphaBlurAccumulator(radius))(image, QRect());
    // The column passes come last because they set the colour that is checked below. The alpha
    // byte of 0xFF0000FF does not show in the result; alpha stays the blurred value.
    for (int pass = 0; pass < 4; ++pass)
        BlurImageColumns<KLAlphaBlurAccumulatorWithRGBColorize>(
            radius, KLAlphaBlurAccumulatorWithRGBColorize(radius, KLRGBA32i(0xFF0000FFu)))(image, QRect());
    const BlurPassPixels result = BlurPassFromImage(image);
    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            // With radius 2 the reach is 4 * 2 = 8, so alpha may be non-zero from 17 up to and
            // including 42 in x and y.
            const bool inside = x >= 25 - 4 * radius && x < 35 + 4 * radius && y >= 25 - 4 * radius
                && y < 35 + 4 * radius;
            if (!inside)
                QCOMPARE(int(result.At(x, y).a), 0);
            // The colour is checked outside the silhouette too: fully transparent pixels still
            // carry 0x0000FF.
            QCOMPARE(result.At(x, y).argb & 0x00FFFFFFu, 0x0000FFu);
        }
    }
    // Four 5-wide means keep 575 / 625 = 92% of the weight inside the square each way at this
    // pixel. That is about 215 of 255, and eight truncations, each costing less than 1, still
    // leave it above 200.
    QVERIFY(result.At(30, 30).a > 200);
}

VARNEX_TEST_MAIN(TestBlurImageRows)
#include "tst_blurimagerows.moc"
