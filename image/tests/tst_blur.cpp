// Box passes, box and Gaussian blurs against plain window sums written out
// pixel by pixel, on images whose rectangles and windows cross tile borders;
// masked blurs, rectangles that limit the change, radii of 0 or less, the
// QImage forms and their formats, and the box cascade against the closed-form
// Gaussian it approximates.

#include "KLBoxBlur.h"
#include "KLBoxBlurH.h"
#include "KLBoxBlurV.h"
#include "KLFileIOManager.h"
#include "KLGaussianBlur.h"
#include "KLImage"
#include "KLTileManager.h"
#include "TileGrid.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <cmath>
#include <random>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// Pixels with every channel varied; opaque ones, or alphas from 0 to 255.
QImage Noise(const QSize& size, quint32 seed, bool opaque)
{
    QImage image(size, QImage::Format_ARGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
    {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = quint32(random()) | (opaque ? 0xFF000000u : 0u);
    }
    return image;
}

quint32 Channel(quint32 word, int c)
{
    return (word >> (8 * c)) & 0xFF;
}

// One box pass as written down: each channel of each pixel of the rectangle
// becomes (R + the sum of the 2R + 1 pixels around it, edge pixels repeated)
// divided by 2R + 1.
QImage NaivePass(const QImage& in, const QRect& rect, int radius, bool horizontal)
{
    QImage out = in.copy();
    const QRect area = (rect.isNull() ? in.rect() : rect) & in.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            quint32 sums[4] = {quint32(radius), quint32(radius), quint32(radius), quint32(radius)};
            for (int k = -radius; k <= radius; ++k)
            {
                const int sx = horizontal ? qBound(0, x + k, in.width() - 1) : x;
                const int sy = horizontal ? y : qBound(0, y + k, in.height() - 1);
                const quint32 word = reinterpret_cast<const quint32*>(in.constScanLine(sy))[sx];
                for (int c = 0; c < 4; ++c)
                    sums[c] += Channel(word, c);
            }
            quint32 result = 0;
            for (int c = 0; c < 4; ++c)
                result |= sums[c] / quint32(2 * radius + 1) << (8 * c);
            reinterpret_cast<quint32*>(out.scanLine(y))[x] = result;
        }
    }
    return out;
}

// The blurs as written down: boxes horizontal then boxes vertical passes over
// the whole image, or, for a smaller rectangle r, passes over r grown by
// n * R and (n - 1) * R on a copy whose r alone is copied back.
QImage NaiveBlur(const QImage& in, const QRect& rect, int radius, int boxes)
{
    QImage work = in;
    if (!rect.isValid() || rect == in.rect())
    {
        for (int i = 0; i < boxes; ++i)
            work = NaivePass(work, QRect(), radius, true);
        for (int i = 0; i < boxes; ++i)
            work = NaivePass(work, QRect(), radius, false);
        return work;
    }
    for (int n = boxes; n >= 1; --n)
    {
        const int h = n * radius;
        const int v = (n - 1) * radius;
        work = NaivePass(work, rect.adjusted(-h, -h, h, h), radius, true);
        work = NaivePass(work, rect.adjusted(-v, -v, v, v), radius, false);
    }
    QImage out = in.copy();
    const QRect copied = rect & in.rect();
    for (int y = copied.top(); y <= copied.bottom(); ++y)
        for (int x = copied.left(); x <= copied.right(); ++x)
            out.setPixel(x, y, work.pixel(x, y));
    return out;
}

// Alpha 255 and 0 in 24-pixel squares, colour bytes the other way round
// (only the alpha byte may count).
QImage CheckerMask(const QSize& size)
{
    QImage mask(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            mask.setPixel(x, y, (x / 24 + y / 24) % 2 ? 0xFF000000u : 0x00FFFFFFu);
    return mask;
}

QImage Line(const QVector<int>& values, bool horizontal)
{
    QImage image(horizontal ? QSize(values.size(), 1) : QSize(1, values.size()), QImage::Format_ARGB32);
    for (int i = 0; i < values.size(); ++i)
        image.setPixel(horizontal ? i : 0, horizontal ? 0 : i, quint32(values[i]) * 0x01010101u);
    return image;
}

enum class Form
{
    Tiled,
    Picture
};

// Runs op on a tiled image or a QImage made from pixels, and gives back the
// pixels afterwards (the QImage as it comes out, format included).
template <class Op>
QImage Run(Form form, const QImage& pixels, Op op)
{
    if (form == Form::Tiled)
    {
        RGBAImage image = TileGrid::FromQImage(pixels);
        op(image);
        return TileGrid::ToQImage(image);
    }
    QImage image = pixels;
    op(image);
    return image;
}
} // namespace

class TestBlur : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void boxPassOnOneLine_data();
    void boxPassOnOneLine();
    void boxPassMatchesWindowSums_data();
    void boxPassMatchesWindowSums();
    void blurMatchesPasses_data();
    void blurMatchesPasses();
    void blurLeavesSharingImagesAlone();
    void maskedBlur_data();
    void maskedBlur();
    void nonPositiveRadiusChangesNothing_data();
    void nonPositiveRadiusChangesNothing();
    void qimageFormatAfterBlur_data();
    void qimageFormatAfterBlur();
    void gaussianFollowsClosedForm();
};

void TestBlur::init()
{
    KLTileManager::InitInstance(true);
}

void TestBlur::cleanup()
{
    KLTileManager::ReleaseInstance();
}

void TestBlur::cleanupTestCase()
{
    KLFileIOManager::Stop();
}

void TestBlur::boxPassOnOneLine_data()
{
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QVector<int>>("expected");

    QTest::newRow("impulse") << QVector<int>{0, 0, 255, 0, 0} << 1 << QVector<int>{0, 85, 85, 85, 0};
    // 1 + 1 + 2 + R = 5, 5 / 3 = 1; 1 + 2 + 2 + R = 6, 6 / 3 = 2.
    QTest::newRow("rounds to nearest, down") << QVector<int>{1, 1, 2} << 1 << QVector<int>{1, 1, 2};
    QTest::newRow("rounds to nearest, up") << QVector<int>{1, 2, 2} << 1 << QVector<int>{1, 2, 2};
    // Column 0 counts three times at radius 2: (90 + 2) / 5, (60 + 2) / 5, (30 + 2) / 5.
    QTest::newRow("edge pixel repeats") << QVector<int>{30, 0, 0, 0, 0, 0} << 2 << QVector<int>{18, 12, 6, 0, 0, 0};
    QTest::newRow("radius 0") << QVector<int>{9, 200, 3} << 0 << QVector<int>{9, 200, 3};
}

// The same line through both passes and both image kinds.
void TestBlur::boxPassOnOneLine()
{
    QFETCH(QVector<int>, values);
    QFETCH(int, radius);
    QFETCH(QVector<int>, expected);

    for (bool horizontal : {true, false})
    {
        for (Form form : {Form::Tiled, Form::Picture})
        {
            const QImage result = Run(form, Line(values, horizontal), [&](auto& image) {
                if (horizontal)
                    KLBoxBlurH{radius}(image, QRect());
                else
                    KLBoxBlurV{radius}(image, QRect());
            });
            QCOMPARE(result, Line(expected, horizontal));
        }
    }
}

void TestBlur::boxPassMatchesWindowSums_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("radius");

    QTest::newRow("null rectangle") << QSize(300, 200) << QRect() << 1;
    QTest::newRow("whole image") << QSize(300, 200) << QRect(0, 0, 300, 200) << 7;
    QTest::newRow("across tile borders") << QSize(300, 200) << QRect(100, 90, 150, 60) << 5;
    QTest::newRow("partly outside") << QSize(300, 200) << QRect(250, -20, 100, 100) << 9;
    QTest::newRow("radius beyond a tile") << QSize(300, 200) << QRect(110, 100, 40, 40) << 150;
    QTest::newRow("radius beyond the image") << QSize(140, 130) << QRect() << 400;
    QTest::newRow("outside the image") << QSize(300, 200) << QRect(400, 10, 10, 10) << 3;
}

void TestBlur::boxPassMatchesWindowSums()
{
    QFETCH(QSize, size);
    QFETCH(QRect, rect);
    QFETCH(int, radius);

    const QImage pixels = Noise(size, 7, false);
    for (bool horizontal : {true, false})
    {
        const QImage expected = NaivePass(pixels, rect, radius, horizontal);
        for (Form form : {Form::Tiled, Form::Picture})
        {
            const QImage result = Run(form, pixels, [&](auto& image) {
                if (horizontal)
                    KLBoxBlurH{radius}(image, rect);
                else
                    KLBoxBlurV{radius}(image, rect);
            });
            QVERIFY2(result == expected, horizontal ? "horizontal" : "vertical");
        }
    }
}

void TestBlur::blurMatchesPasses_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("radius");

    QTest::newRow("box, null rectangle") << 1 << QRect() << 4;
    QTest::newRow("box, whole image") << 1 << QRect(0, 0, 300, 200) << 2;
    QTest::newRow("box, invalid rectangle") << 1 << QRect(10, 10, -5, -5) << 3;
    QTest::newRow("box, across tile borders") << 1 << QRect(100, 90, 150, 60) << 6;
    QTest::newRow("box, partly outside") << 1 << QRect(-30, 150, 120, 100) << 3;
    QTest::newRow("gaussian, whole image") << 3 << QRect() << 3;
    QTest::newRow("gaussian, across tile borders") << 3 << QRect(120, 60, 40, 100) << 5;
    QTest::newRow("gaussian, at the corner") << 3 << QRect(0, 0, 20, 20) << 4;
    QTest::newRow("gaussian, margins beyond a tile") << 3 << QRect(130, 70, 30, 30) << 40;
}

// Tiled and QImage forms against the passes written down; pixels outside the
// rectangle are part of the comparison, so nothing may change there.
void TestBlur::blurMatchesPasses()
{
    QFETCH(int, boxes);
    QFETCH(QRect, rect);
    QFETCH(int, radius);

    const QImage pixels = Noise(QSize(300, 200), 11, false);
    const QImage expected = NaiveBlur(pixels, rect, radius, boxes);
    for (Form form : {Form::Tiled, Form::Picture})
    {
        const QImage result = Run(form, pixels, [&](auto& image) {
            if (boxes == 1)
                KLBoxBlur{radius}(image, rect);
            else
                KLGaussianBlur{radius}(image, rect);
        });
        QVERIFY2(result == expected, form == Form::Tiled ? "tiled" : "QImage");
    }
}

// The working copies share tiles copy-on-write; an image that shared the
// blurred image's tiles keeps its pixels.
void TestBlur::blurLeavesSharingImagesAlone()
{
    const QImage pixels = Noise(QSize(300, 200), 3, false);
    for (const QRect& rect : {QRect(), QRect(100, 90, 150, 60)})
    {
        RGBAImage image = TileGrid::FromQImage(pixels);
        const RGBAImage sharing(image);
        KLGaussianBlur{4}(image, rect);
        KLBoxBlur{4}(image, rect, TileGrid::FromQImage(CheckerMask(QSize(300, 200))), QRect(0, 0, 300, 200), true);
        QCOMPARE(TileGrid::ToQImage(sharing), pixels);
        QVERIFY(TileGrid::ToQImage(image) != pixels);
    }
}

void TestBlur::maskedBlur_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("outsideVisible");
    QTest::addColumn<QRect>("composed");

    const QRect whole(0, 0, 300, 200);
    const QRect inner(100, 40, 150, 120);
    for (bool visible : {true, false})
    {
        const char* flag = visible ? "outside visible" : "outside hidden";
        QTest::addRow("box, null rectangle, %s", flag) << 1 << QRect() << visible << whole;
        QTest::addRow("box, whole image, %s", flag) << 1 << whole << visible << whole;
        QTest::addRow("box, inner rectangle, %s", flag) << 1 << inner << visible << inner;
        QTest::addRow("gaussian, null rectangle, %s", flag) << 3 << QRect() << visible << QRect();
        QTest::addRow("gaussian, invalid rectangle, %s", flag) << 3 << QRect(5, 5, -2, 4) << visible << QRect();
        QTest::addRow("gaussian, whole image, %s", flag) << 3 << whole << visible << whole;
        QTest::addRow("gaussian, inner rectangle, %s", flag) << 3 << inner << visible << inner;
    }
}

// An opaque image through a mask smaller than the image: where the mask is
// 255 the pixel is the unmasked blur's, where it is 0 the pixel keeps its
// value, and beyond the mask it follows the flag. Nothing outside the
// composed rectangle changes.
void TestBlur::maskedBlur()
{
    QFETCH(int, boxes);
    QFETCH(QRect, rect);
    QFETCH(bool, outsideVisible);
    QFETCH(QRect, composed);

    const int radius = 3;
    const QImage pixels = Noise(QSize(300, 200), 5, true);
    const QImage maskPixels = CheckerMask(QSize(200, 150));
    const QRect maskRect(10, 20, 190, 130);
    const QImage blurred = NaiveBlur(pixels, composed, radius, boxes);

    RGBAImage image = TileGrid::FromQImage(pixels);
    if (boxes == 1)
        KLBoxBlur{radius}(image, rect, TileGrid::FromQImage(maskPixels), maskRect, outsideVisible);
    else
        KLGaussianBlur{radius}(image, rect, TileGrid::FromQImage(maskPixels), maskRect, outsideVisible);
    const QImage result = TileGrid::ToQImage(image);

    for (int y = 0; y < pixels.height(); ++y)
    {
        for (int x = 0; x < pixels.width(); ++x)
        {
            const QPoint m = QPoint(x, y) - composed.topLeft() + maskRect.topLeft();
            bool takesBlur = outsideVisible;
            if (maskRect.contains(m) && maskPixels.rect().contains(m))
                takesBlur = qAlpha(maskPixels.pixel(m)) == 255;
            const QRgb expected = composed.contains(x, y) && takesBlur ? blurred.pixel(x, y) : pixels.pixel(x, y);
            if (result.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(result.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

void TestBlur::nonPositiveRadiusChangesNothing_data()
{
    QTest::addColumn<int>("radius");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("-7") << -7;
}

// Every operator and form, with semi-transparent pixels (a Source Over of the
// image onto itself would change them) and a QImage whose format a pass
// would change.
void TestBlur::nonPositiveRadiusChangesNothing()
{
    QFETCH(int, radius);

    const QImage pixels = Noise(QSize(300, 200), 9, false);
    const RGBAImage mask = TileGrid::FromQImage(CheckerMask(QSize(300, 200)));
    const QRect inner(100, 90, 150, 60);
    for (const QRect& rect : {QRect(), inner})
    {
        RGBAImage image = TileGrid::FromQImage(pixels);
        KLBoxBlurH{radius}(image, rect);
        KLBoxBlurV{radius}(image, rect);
        KLBoxBlur{radius}(image, rect);
        KLBoxBlur{radius}(image, rect, mask, mask.GetRect(), true);
        KLGaussianBlur{radius}(image, rect);
        KLGaussianBlur{radius}(image, rect, mask, mask.GetRect(), true);
        QCOMPARE(TileGrid::ToQImage(image), pixels);

        const QImage premultiplied = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage picture = premultiplied;
        KLBoxBlurH{radius}(picture, rect);
        KLBoxBlurV{radius}(picture, rect);
        KLBoxBlur{radius}(picture, rect);
        KLGaussianBlur{radius}(picture, rect);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture, premultiplied);
    }
}

void TestBlur::qimageFormatAfterBlur_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QImage::Format>("expected");

    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
    {
        const char* name = format == QImage::Format_RGB32 ? "RGB32" : "premultiplied";
        for (int boxes : {1, 3})
        {
            const char* blur = boxes == 1 ? "box" : "gaussian";
            QTest::addRow("%s, %s, whole", name, blur) << format << boxes << QRect() << QImage::Format_ARGB32;
            QTest::addRow("%s, %s, rectangle", name, blur) << format << boxes << QRect(10, 10, 30, 20) << format;
        }
    }
}

// A whole-image blur converts to Format_ARGB32; a rectangle is painted back
// from a copy and leaves the format alone. The pixels are those of the blur
// of the converted image either way (opaque pixels survive the painter).
void TestBlur::qimageFormatAfterBlur()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, boxes);
    QFETCH(QRect, rect);
    QFETCH(QImage::Format, expected);

    const QImage pixels = Noise(QSize(90, 70), 13, true);
    QImage image = pixels.convertToFormat(format);
    if (boxes == 1)
        KLBoxBlur{2}(image, rect);
    else
        KLGaussianBlur{2}(image, rect);
    QCOMPARE(image.format(), expected);
    QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), NaiveBlur(pixels, rect, 2, boxes));
}

// Three box passes each way make a kernel close to a Gaussian of variance
// R(R + 1): a sharp vertical edge becomes the Gaussian's integral.
void TestBlur::gaussianFollowsClosedForm()
{
    const int radius = 10;
    const double sigma = std::sqrt(double(radius * (radius + 1)));
    QImage pixels(300, 40, QImage::Format_ARGB32);
    for (int x = 0; x < pixels.width(); ++x)
        for (int y = 0; y < pixels.height(); ++y)
            pixels.setPixel(x, y, x < 150 ? 0xFF000000u : 0xFFFFFFFFu);
    RGBAImage image = TileGrid::FromQImage(pixels);
    KLGaussianBlur{radius}(image, QRect());
    const QImage result = TileGrid::ToQImage(image);
    for (int x = 0; x < pixels.width(); ++x)
    {
        // The edge lies between columns 149 and 150.
        const double expected = 255.0 * 0.5 * std::erfc(-(x - 149.5) / (sigma * std::sqrt(2.0)));
        for (int y = 0; y < pixels.height(); y += 13)
        {
            QCOMPARE(qAlpha(result.pixel(x, y)), 255);
            QVERIFY2(std::abs(qBlue(result.pixel(x, y)) - expected) <= 3.0,
                     qPrintable(QString("column %1: %2, Gaussian %3").arg(x).arg(qBlue(result.pixel(x, y))).arg(expected)));
        }
    }
}

VARNEX_TEST_MAIN(TestBlur)
#include "tst_blur.moc"
