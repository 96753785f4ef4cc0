// Grey-scale smoothing on tiled and plain images alike: alpha weighting, the
// convolution's orientation and borders, clamped sums, an empty kernel, tile
// edges and reads that see the image as it was before the call.

#include "KLGrayScaleSmoothen.h"
#include "KLTileManager.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace
{
using Pixels = QVector<uint>;
using Kernel = QVector<double>;
using TiledImage = KLImage<KLRGBA32i, 128, 128>;

// Builds opaque greys for a table of smoothing cases and runs each case on a plain QImage and on a
// tiled image, which must agree pixel for pixel. A row gives the input, the kernel with its size,
// the rectangle to smooth and the whole expected image, so pixels outside the rectangle are
// checked as well. Tiled images depend on the tile manager, which is created before the first test
// and released after the last one.
uint SmoothGrey(int v)
{
    // The value fills all three channels under full alpha: 90 gives 0xFF5A5A5A. It must lie in 0
    // to 255, since a larger one would spill into the next channel.
    return 0xFF000000u | uint(v) << 16 | uint(v) << 8 | uint(v);
}
} // namespace

class tst_GrayScaleSmoothen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void smoothen_data();
    void smoothen();
    void plainImagesAreConverted();
};

void tst_GrayScaleSmoothen::initTestCase()
{
    // Must come before any tiled image is built.
    KLTileManager::InitInstance(true);
}

void tst_GrayScaleSmoothen::cleanupTestCase()
{
    // The tiled images are locals of smoothen(), so they are gone by the time the manager is
    // released.
    KLTileManager::ReleaseInstance();
}

// Pixels and kernel weights are listed row by row, and QSize gives width before height. The number
// of pixels must equal width times height, because smoothen() sets no others.
void tst_GrayScaleSmoothen::smoothen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Pixels>("pixels");
    QTest::addColumn<Kernel>("kernel");
    QTest::addColumn<QSize>("kernelSize");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<Pixels>("expected");

    // Grey (255 x 11 + 128 x 16 + 64 x 5) >> 5 = 161, times 128 / 255 = 80.
    QTest::newRow("1 x 1 with alpha") << QSize(2, 1) << Pixels{0x80FF8040u, 0x00FFFFFFu} << Kernel{1.0} << QSize(1, 1)
                                      << QRect(0, 0, 2, 1) << Pixels{0x80505050u, 0x00000000u};
    const double ninth = 1.0 / 9;
    // Rows are 90 180 7, then 0 50 9, then 3 5 11. The corner result depends on 90, 180, 0 and 50
    // alone.
    Pixels square{SmoothGrey(90), SmoothGrey(180), SmoothGrey(7), SmoothGrey(0), SmoothGrey(50),
                  SmoothGrey(9),  SmoothGrey(3),   SmoothGrey(5), SmoothGrey(11)};
    // The rectangle covers one pixel, so the other eight must come back as they were. Beyond the
    // border the nearest pixel is repeated: at the corner 90 counts four times, its two neighbours
    // twice and the diagonal once. The fraction is dropped.
    Pixels corner = square;
    // (4 x 90 + 2 x 180 + 2 x 0 + 50) / 9 = 85.6
    corner[0] = SmoothGrey(85);
    QTest::newRow("3 x 3 corner") << QSize(3, 3) << square << Kernel(9, ninth) << QSize(3, 3) << QRect(0, 0, 1, 1)
                                  << corner;
    // The kernel is mirrored, as in a true convolution: its first weight applies to the right-hand
    // neighbour. The last pixel has none and takes its own value, 200.
    QTest::newRow("3 x 1 orientation: K[0] weighs x + 1")
        << QSize(3, 1) << Pixels{SmoothGrey(10), SmoothGrey(100), SmoothGrey(200)} << Kernel{1, 0, 0} << QSize(3, 1)
        << QRect(0, 0, 3, 1) << Pixels{SmoothGrey(100), SmoothGrey(200), SmoothGrey(200)};
    // The same three weights turned upright, so a mix-up of kernel width and height would show.
    QTest::newRow("1 x 3 orientation: K[0] weighs y + 1")
        << QSize(1, 3) << Pixels{SmoothGrey(10), SmoothGrey(100), SmoothGrey(200)} << Kernel{1, 0, 0} << QSize(1, 3)
        << QRect(0, 0, 1, 3) << Pixels{SmoothGrey(100), SmoothGrey(200), SmoothGrey(200)};
    // 200 x 2 = 400 is clamped to 255, while 100 x 2 = 200 fits.
    QTest::newRow("sums above 255") << QSize(2, 1) << Pixels{SmoothGrey(200), SmoothGrey(100)} << Kernel{2.0}
                                    << QSize(1, 1) << QRect(0, 0, 2, 1) << Pixels{SmoothGrey(255), SmoothGrey(200)};
    // -200 and -100 are clamped to 0 instead of wrapping round, and alpha stays at 255.
    QTest::newRow("negative sums") << QSize(2, 1) << Pixels{SmoothGrey(200), SmoothGrey(100)} << Kernel{-1.0}
                                   << QSize(1, 1) << QRect(0, 0, 2, 1) << Pixels{SmoothGrey(0), SmoothGrey(0)};
    // A kernel without area changes nothing at all: the coloured pixel isn't even turned grey.
    QTest::newRow("0-wide kernel") << QSize(2, 1) << Pixels{0x80FF8040u, SmoothGrey(3)} << Kernel{1.0} << QSize(0, 1)
                                   << QRect(0, 0, 2, 1) << Pixels{0x80FF8040u, SmoothGrey(3)};
    // Each pixel takes its left neighbour's value. If results were read back during the pass, the
    // first 10 would run through the whole row and give 10, 10, 10, 10.
    QTest::newRow("reads before writes") << QSize(4, 1)
                                         << Pixels{SmoothGrey(10), SmoothGrey(20), SmoothGrey(30), SmoothGrey(40)}
                                         << Kernel{0, 0, 1} << QSize(3, 1) << QRect(0, 0, 4, 1)
                                         << Pixels{SmoothGrey(10), SmoothGrey(10), SmoothGrey(20), SmoothGrey(30)};
    // 130 pixels span two tiles of 128, and the values rise by one per pixel, so a read from a
    // wrong place gives a wrong number.
    Pixels wide, shifted;
    for (int x = 0; x < 130; ++x)
        wide << SmoothGrey(x);
    shifted = wide;
    // Pixel 128, the first of the second tile, has to read pixel 127 from the first one.
    for (int x = 120; x < 130; ++x)
        shifted[x] = SmoothGrey(x - 1);
    // The rectangle reaches above the image and past its right end; what remains is x 120 to 129
    // in row 0.
    QTest::newRow("across a tile edge, rect clipped") << QSize(130, 1) << wide << Kernel{0, 0, 1} << QSize(3, 1)
                                                     << QRect(120, -5, 100, 10) << shifted;
}

void tst_GrayScaleSmoothen::smoothen()
{
    QFETCH(QSize, size);
    QFETCH(Pixels, pixels);
    QFETCH(Kernel, kernel);
    QFETCH(QSize, kernelSize);
    QFETCH(QRect, rect);
    QFETCH(Pixels, expected);

    const KLGrayScaleSmoothen smoothen(kernel.constData(), kernelSize);
    // Starts out empty and is then assigned. Both smoothing calls go through this object, so the
    // assignment must carry over the kernel and its size.
    KLGrayScaleSmoothen copy(nullptr, QSize());
    copy = smoothen;

    // ARGB32 isn't premultiplied, so a half-transparent input such as 0x80FF8040 is stored
    // exactly.
    QImage plain(size, QImage::Format_ARGB32);
    TiledImage tiled(size.width(), size.height());
    // Turns the list index into a position: with a width of 3, index 5 is x 2, y 1.
    for (int i = 0; i < pixels.size(); ++i)
    {
        plain.setPixel(i % size.width(), i / size.width(), pixels.at(i));
        tiled.SetColor(i % size.width(), i / size.width(), KLRGBA32i(pixels.at(i)));
    }
    const TiledImage before = tiled;
    copy(plain, rect);
    copy(tiled, rect);
    for (int i = 0; i < pixels.size(); ++i)
    {
        const int x = i % size.width();
        const int y = i / size.width();
        // Compared as hexadecimal text, so a failure prints readable channel values.
        QCOMPARE(QString::number(plain.pixel(x, y), 16), QString::number(expected.at(i), 16));
        QCOMPARE(QString::number(tiled.GetColor(x, y).argb, 16), QString::number(expected.at(i), 16));
        // A copy taken before keeps its pixels.
        QCOMPARE(before.GetColor(x, y).argb, quint32(pixels.at(i)));
    }
}

void tst_GrayScaleSmoothen::plainImagesAreConverted()
{
    const double one = 1.0;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    // Even a kernel without area converts the image to ARGB32, while the colours stay.
    KLGrayScaleSmoothen(&one, QSize(0, 0))(image, image.rect());
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixel(1, 1), qRgb(10, 20, 30));
    // The rectangle runs past the 2 x 2 image, so it covers just the pixel at (1, 1).
    KLGrayScaleSmoothen(&one, QSize(1, 1))(image, QRect(1, 1, 5, 5));
    QCOMPARE(image.pixel(0, 0), qRgb(10, 20, 30));
    // (110 + 320 + 150) >> 5 = 580 >> 5 = 18, with the same weights as in the table's alpha row.
    const int grey = (10 * 11 + 20 * 16 + 30 * 5) >> 5;
    QCOMPARE(image.pixel(1, 1), qRgb(grey, grey, grey));
}

VARNEX_TEST_MAIN(tst_GrayScaleSmoothen)
#include "tst_grayscalesmoothen.moc"
