// Kernel convolutions against a per-pixel convolution written out tap by tap,
// on tiled images that cross tile borders and on QImages: the tiled form's
// repeated edges and alpha rule, the QImage form's skipped taps, and the
// alpha-only convolution with its single-precision sum.

#include "KLFileIOManager.h"
#include "KLImage"
#include "KLImageConvoluteAlpha.h"
#include "KLImageConvolution.h"
#include "KLTileManager.h"
#include "PixelLoopCopyRows.h"
#include "TileGrid.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <random>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Varied pixels; every seventh fully transparent with its colour kept, so
// that the alpha rule of the tiled form has pixels to act on.
QImage Noise(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const quint32 word = quint32(random());
            image.setPixel(x, y, (x + 3 * y) % 7 == 0 ? word & 0x00FFFFFFu : word);
        }
    }
    return image;
}

// What a region search leaves for the softening: wide areas of one alpha
// (0, 255 and values between) with ragged borders across tile edges, and a
// sprinkle of lone pixels, so that most output pixels read one value only.
QImage Regions(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    const quint32 alphas[4] = {0u, 255u, 128u, 37u};
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const int ragged = int(random() % 5u);
            quint32 alpha = alphas[((x + ragged) / 40 + (y + ragged) / 33) % 4];
            if (random() % 97u == 0)
                alpha = quint32(random() % 256u);
            image.setPixel(x, y, alpha << 24 | (quint32(random()) & 0x00FFFFFFu));
        }
    }
    return image;
}

quint32 Channel(quint32 word, int c)
{
    return (word >> (8 * c)) & 0xFF;
}

quint32 Byte(double sum)
{
    return sum <= 0.0 ? 0u : (sum >= 255.0 ? 255u : quint32(sum));
}

enum class Edges
{
    Repeat,
    Skip
};

// The taps of output pixel (x, y) in storage order: tap(source pixel, weight).
template <class Tap>
void ForEachTap(const QImage& in, const QVector<double>& kernel, const QSize& size, int x, int y, Edges edges,
                Tap tap)
{
    for (int ky = 0; ky < size.height(); ++ky)
    {
        for (int kx = 0; kx < size.width(); ++kx)
        {
            int sx = x + size.width() / 2 - kx;
            int sy = y + size.height() / 2 - ky;
            if (!in.rect().contains(sx, sy))
            {
                if (edges == Edges::Skip)
                    continue;
                sx = qBound(0, sx, in.width() - 1);
                sy = qBound(0, sy, in.height() - 1);
            }
            tap(in.pixel(sx, sy), kernel[ky * size.width() + kx]);
        }
    }
}

// The convolution written out: four double sums a pixel; the tiled form
// repeats the edges and turns a pixel with an alpha sum below 1 into 0, the
// QImage form skips outside taps and clamps every channel alone.
QImage NaiveConvolution(const QImage& in, const QVector<double>& kernel, const QSize& size, Edges edges)
{
    QImage out = in.copy();
    for (int y = 0; y < in.height(); ++y)
    {
        for (int x = 0; x < in.width(); ++x)
        {
            double sums[4] = {0, 0, 0, 0};
            ForEachTap(in, kernel, size, x, y, edges, [&](QRgb word, double weight) {
                for (int c = 0; c < 4; ++c)
                    sums[c] += Channel(word, c) * weight;
            });
            quint32 result = 0;
            for (int c = 0; c < 4; ++c)
                result |= Byte(sums[c]) << (8 * c);
            if (edges == Edges::Repeat && int(sums[3]) <= 0)
                result = 0;
            out.setPixel(x, y, result);
        }
    }
    return out;
}

// The alpha convolution written out: a float sum rounded after every tap.
QImage NaiveAlpha(const QImage& in, const QVector<double>& kernel, const QSize& size)
{
    QImage out(in.size(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y)
    {
        for (int x = 0; x < in.width(); ++x)
        {
            float sum = 0.0f;
            ForEachTap(in, kernel, size, x, y, Edges::Skip,
                       [&](QRgb word, double weight) { sum = float(double(sum) + qAlpha(word) * weight); });
            out.setPixel(x, y, sum <= 0.0f ? 0u : (sum >= 255.0f ? 0xFF000000u : quint32(sum) << 24));
        }
    }
    return out;
}
// The tiled form's alpha convolution of pixels, read back as a QImage.
QImage TiledAlpha(const QImage& pixels, const QVector<double>& kernel, const QSize& size)
{
    RGBAImage tiled = TileGrid::FromQImage(pixels);
    KLImageConvoluteAlpha(kernel.constData(), size)(tiled);
    return TileGrid::ToQImage(tiled);
}
} // namespace

class TestConvolution : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void convolutionMatchesTaps_data();
    void convolutionMatchesTaps();
    void convoluteAlphaMatchesTaps_data();
    void convoluteAlphaMatchesTaps();
    void convoluteAlphaOnRegionsMatchesTaps_data();
    void convoluteAlphaOnRegionsMatchesTaps();
    void shiftRepeatsOrEmptiesLastColumn();
    void identityKernelAndTransparentPixels();
    void convoluteAlphaBoxOnOpaqueImage();
    void emptyKernelChangesNothing_data();
    void emptyKernelChangesNothing();
};

void TestConvolution::init()
{
    KLTileManager::InitInstance(true);
}

void TestConvolution::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestConvolution::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

namespace
{
// The kernels and image sizes of the tap by tap comparisons; newRow(name)
// starts a row.
template <class NewRow>
void KernelRows(NewRow newRow)
{
    QTest::addColumn<QVector<double>>("kernel");
    QTest::addColumn<QSize>("kernelSize");
    QTest::addColumn<QSize>("imageSize");

    newRow("shift 3x1") << QVector<double>{1, 0, 0} << QSize(3, 1) << QSize(300, 200);
    newRow("identity 3x3") << QVector<double>{0, 0, 0, 0, 1, 0, 0, 0, 0} << QSize(3, 3) << QSize(300, 200);
    newRow("mixed signs 5x3") << QVector<double>{0.1, -0.2, 0.35, 0.05, 0.0,  0.3,  1.2, -0.4,
                                                 0.25, -0.1, 0.02, 0.15, 0.4, -0.3, 0.07}
                              << QSize(5, 3) << QSize(300, 200);
    newRow("even 4x2") << QVector<double>{0.25, 0.5, -0.125, 0.2, 0.3, 0.1, 0.05, 0.4} << QSize(4, 2)
                       << QSize(260, 140);
    newRow("column 1x7") << QVector<double>{0.05, 0.1, 0.2, 0.3, 0.2, 0.1, 0.05} << QSize(1, 7) << QSize(130, 260);
    newRow("larger than the image") << QVector<double>{0.02, 0.04, 0.06, 0.08, 0.1, 0.12, 0.14, 0.16, 0.18,
                                                       0.2,  0.22, 0.24, 0.26, 0.28, 0.3, 0.32, 0.34, 0.36,
                                                       0.38, 0.4,  0.42, 0.44, 0.46, 0.48, 0.5}
                                    << QSize(5, 5) << QSize(4, 3);
}
} // namespace

void TestConvolution::convolutionMatchesTaps_data()
{
    KernelRows([](const char* name) -> QTestData& { return QTest::newRow(name); });
}

void TestConvolution::convolutionMatchesTaps()
{
    QFETCH(QVector<double>, kernel);
    QFETCH(QSize, kernelSize);
    QFETCH(QSize, imageSize);

    const QImage pixels = Noise(imageSize, 21);
    RGBAImage tiled = TileGrid::FromQImage(pixels);
    KLImageConvolution(kernel.constData(), kernelSize)(tiled);
    QCOMPARE(TileGrid::ToQImage(tiled), NaiveConvolution(pixels, kernel, kernelSize, Edges::Repeat));

    QImage picture = pixels;
    KLImageConvolution(kernel.constData(), kernelSize)(picture);
    QCOMPARE(picture, NaiveConvolution(pixels, kernel, kernelSize, Edges::Skip));
}

void TestConvolution::convoluteAlphaMatchesTaps_data()
{
    PixelLoopCopyRows::AddColumn();
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
        KernelRows([copy](const char* name) -> QTestData& {
            return PixelLoopCopyRows::NewRow(copy, QLatin1String(name));
        });
}

// Both forms skip the taps outside the image; the QImage form converts its
// image, so an RGB32 image (alpha 255 everywhere) comes back in ARGB32. Every
// copy of the tiled form's loop the processor runs.
void TestConvolution::convoluteAlphaMatchesTaps()
{
    const PixelLoopCopyRows::Running running;
    QFETCH(QVector<double>, kernel);
    QFETCH(QSize, kernelSize);
    QFETCH(QSize, imageSize);

    const QImage pixels = Noise(imageSize, 23);
    QCOMPARE(TiledAlpha(pixels, kernel, kernelSize), NaiveAlpha(pixels, kernel, kernelSize));

    QImage picture = pixels.convertToFormat(QImage::Format_RGB32);
    KLImageConvoluteAlpha(kernel.constData(), kernelSize)(picture);
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    QCOMPARE(picture, NaiveAlpha(pixels.convertToFormat(QImage::Format_RGB32), kernel, kernelSize));
}

void TestConvolution::convoluteAlphaOnRegionsMatchesTaps_data()
{
    PixelLoopCopyRows::AddColumn();
    QTest::addColumn<QVector<double>>("kernel");
    QTest::addColumn<QSize>("kernelSize");
    QTest::addColumn<QSize>("imageSize");

    const QVector<double> soft{1 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0, 1 / 60.0, 1 / 60.0, 4 / 60.0,
                               4 / 60.0, 4 / 60.0, 1 / 60.0,  1 / 60.0, 4 / 60.0, 12 / 60.0, 4 / 60.0,
                               1 / 60.0, 1 / 60.0, 4 / 60.0,  4 / 60.0, 4 / 60.0, 1 / 60.0, 1 / 60.0,
                               1 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0};
    for (KLPixelLoopCopy copy : PixelLoopCopyRows::Copies())
    {
        const auto row = [copy](const char* name) -> QTestData& {
            return PixelLoopCopyRows::NewRow(copy, QLatin1String(name));
        };
        row("fill can softening 5x5") << soft << QSize(5, 5) << QSize(300, 270);
        row("fill can softening, one tile") << soft << QSize(5, 5) << QSize(128, 128);
        row("mixed signs 5x3") << QVector<double>{0.1, -0.2, 0.35, 0.05, 0.0,  0.3,  1.2, -0.4,
                                                  0.25, -0.1, 0.02, 0.15, 0.4, -0.3, 0.07}
                               << QSize(5, 3) << QSize(260, 140);
        row("even 4x2") << QVector<double>{0.25, 0.5, -0.125, 0.2, 0.3, 0.1, 0.05, 0.4} << QSize(4, 2)
                        << QSize(200, 131);
        row("wider than the image") << soft << QSize(5, 5) << QSize(3, 40);
    }
}

// Pixels whose taps all read one alpha take that value's sum without taps of
// their own: the same bits as the tap by tap sums, in every copy of the loop
// the processor runs.
void TestConvolution::convoluteAlphaOnRegionsMatchesTaps()
{
    const PixelLoopCopyRows::Running running;
    QFETCH(QVector<double>, kernel);
    QFETCH(QSize, kernelSize);
    QFETCH(QSize, imageSize);

    const QImage pixels = Regions(imageSize, 29);
    QCOMPARE(TiledAlpha(pixels, kernel, kernelSize), NaiveAlpha(pixels, kernel, kernelSize));
}

// (1, 0, 0) takes column x + 1 into column x: the tiled form repeats the
// last column, the QImage form has no tap left for it.
void TestConvolution::shiftRepeatsOrEmptiesLastColumn()
{
    const double kernel[] = {1, 0, 0};
    const quint32 line[] = {0xFF102030, 0x80405060, 0xFF708090, 0xC0A0B0C0};
    QImage pixels(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        pixels.setPixel(x, 0, line[x]);

    RGBAImage tiled = TileGrid::FromQImage(pixels);
    KLImageConvolution(kernel, QSize(3, 1))(tiled);
    const QImage result = TileGrid::ToQImage(tiled);
    const quint32 repeated[] = {line[1], line[2], line[3], line[3]};
    for (int x = 0; x < 4; ++x)
        QCOMPARE(quint32(result.pixel(x, 0)), repeated[x]);

    QImage picture = pixels;
    KLImageConvolution(kernel, QSize(3, 1))(picture);
    const quint32 emptied[] = {line[1], line[2], line[3], 0u};
    for (int x = 0; x < 4; ++x)
        QCOMPARE(quint32(picture.pixel(x, 0)), emptied[x]);
}

// The identity keeps every pixel except that the tiled form clears the colour
// of fully transparent ones.
void TestConvolution::identityKernelAndTransparentPixels()
{
    const double kernel[] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    const QImage pixels = Noise(QSize(150, 140), 31);

    RGBAImage tiled = TileGrid::FromQImage(pixels);
    KLImageConvolution(kernel, QSize(3, 3))(tiled);
    const QImage result = TileGrid::ToQImage(tiled);
    QImage picture = pixels;
    KLImageConvolution(kernel, QSize(3, 3))(picture);
    QCOMPARE(picture, pixels);
    for (int y = 0; y < pixels.height(); ++y)
    {
        for (int x = 0; x < pixels.width(); ++x)
        {
            const QRgb before = pixels.pixel(x, y);
            QCOMPARE(result.pixel(x, y), qAlpha(before) == 0 ? 0u : before);
        }
    }
}

// Nine weights of 1/9 on an opaque image: 254 inside (the float sum ends just
// below 255), 170 along the edges (six taps), 113 in the corners (four).
void TestConvolution::convoluteAlphaBoxOnOpaqueImage()
{
    QVector<double> kernel(9, 1.0 / 9.0);
    const QImage pixels = Noise(QSize(300, 200), 41).convertToFormat(QImage::Format_RGB32);
    auto check = [&](const QImage& result) {
        for (int y = 0; y < result.height(); ++y)
        {
            for (int x = 0; x < result.width(); ++x)
            {
                const int edges = (x == 0 || x == result.width() - 1) + (y == 0 || y == result.height() - 1);
                const quint32 alpha = edges == 0 ? 254 : (edges == 1 ? 170 : 113);
                QCOMPARE(quint32(result.pixel(x, y)), alpha << 24);
            }
        }
    };
    RGBAImage tiled = TileGrid::FromQImage(pixels.convertToFormat(QImage::Format_ARGB32));
    KLImageConvoluteAlpha(kernel.constData(), QSize(3, 3))(tiled);
    check(TileGrid::ToQImage(tiled));
    QImage picture = pixels;
    KLImageConvoluteAlpha(kernel.constData(), QSize(3, 3))(picture);
    check(picture);
}

void TestConvolution::emptyKernelChangesNothing_data()
{
    QTest::addColumn<QSize>("kernelSize");
    QTest::newRow("width 0") << QSize(0, 3);
    QTest::newRow("height 0") << QSize(3, 0);
    QTest::newRow("negative") << QSize(-1, -1);
}

void TestConvolution::emptyKernelChangesNothing()
{
    QFETCH(QSize, kernelSize);

    const double kernel[] = {1, 1, 1};
    const QImage pixels = Noise(QSize(140, 130), 51);
    RGBAImage tiled = TileGrid::FromQImage(pixels);
    KLImageConvolution(kernel, kernelSize)(tiled);
    KLImageConvoluteAlpha(kernel, kernelSize)(tiled);
    QCOMPARE(TileGrid::ToQImage(tiled), pixels);

    const QImage premultiplied = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage picture = premultiplied;
    KLImageConvolution(kernel, kernelSize)(picture);
    KLImageConvoluteAlpha(kernel, kernelSize)(picture);
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(picture, premultiplied);
}

VARNEX_TEST_MAIN(TestConvolution)
#include "tst_convolution.moc"
