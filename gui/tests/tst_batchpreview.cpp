// One rendering of the batch preview: the fit into the view, the crop frame,
// the two effect phases, background, drop shadow and custom canvas at preview
// scale, and steps that would divide by a side without length.

#include "KLBatchPreview.h"

#include "../../VarnexBatch/tests/BatchFixtureAdjustment.h"
#include "KLFileIOManager.h"
#include "KLTileManager.h"
#include "VNAdjustmentManager.h"
#include "VarnexTestLog.h"

#include <QtTest/QtTest>

#include <memory>
#include <vector>

namespace BatchPreviewTest
{
// The registries a preview rendering reads, with the fixture adjustments.
class PreviewRegistries
{
public:
    // Sets up the three global managers before registering anything. The loop relies on the
    // fixture kinds from Invert to Watermark being consecutive enum values. Register gets a raw
    // pointer, while ownership stays in m_adjustments.
    PreviewRegistries()
    {
        KLFileIOManager::InitInstance();
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
        for (int kind = BatchFixtureAdjustment::Invert; kind <= BatchFixtureAdjustment::Watermark; ++kind)
        {
            m_adjustments.push_back(std::make_unique<BatchFixtureAdjustment>(BatchFixtureAdjustment::Kind(kind)));
            VNAdjustmentManager::GetInstance()->Register(m_adjustments.back().get());
        }
    }
    // Unregisters while the adjustments still exist: members are destroyed after the destructor
    // body, so the manager is gone before the objects it pointed to. The managers are shut down in
    // the reverse order of their start.
    ~PreviewRegistries()
    {
        for (const auto& adjustment : m_adjustments)
            VNAdjustmentManager::GetInstance()->Unregister(adjustment->GetAdjustmentUID());
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
        KLFileIOManager::Stop();
    }
    // The destructor tears down global managers, so a copy would release them a second time.
    PreviewRegistries(const PreviewRegistries&) = delete;
    PreviewRegistries& operator=(const PreviewRegistries&) = delete;

private:
    std::vector<std::unique_ptr<BatchFixtureAdjustment>> m_adjustments;
};
} // namespace BatchPreviewTest

namespace
{
using PreviewTransformation = KLBatchOutputSettings::Transformation;
using PreviewCrop = KLBatchOutputSettings::Crop;

// RGB32 pixels are opaque, which lets the tests find the picture in a result by its alpha, against
// canvas areas that stay transparent.
QSharedPointer<QImage> PreviewPicture(int width, int height, QRgb color = qRgb(255, 0, 0))
{
    QSharedPointer<QImage> image(new QImage(width, height, QImage::Format_RGB32));
    image->fill(color);
    return image;
}

// A transformation that shows the picture alone: no background, no shadow.
PreviewTransformation PreviewBareTransformation()
{
    // The margins keep their defaults, so a test that depends on the picture's position either
    // sets them or allows for the default of 5.
    PreviewTransformation t;
    t.state = true;
    t.backgroundOpacity = 0.0;
    t.shadowEnabled = false;
    return t;
}

QImage PreviewRender(const QSharedPointer<QImage>& source, QSize view, QSize full, const PreviewTransformation& t,
                     const PreviewCrop& crop = PreviewCrop(), const QStringList& effects = QStringList())
{
    // Effects and parameters are parallel lists, so every effect gets an empty parameter block.
    // ApplyTransformation returns a callable that does the rendering. A null result becomes a null
    // QImage, which callers test with isNull().
    QList<QByteArray> parameters;
    for (int i = 0; i < effects.size(); ++i)
        parameters.append(QByteArray());
    const QSharedPointer<QImage> result = KLBatchPreview::ApplyTransformation(effects, parameters)(
        source, view, full, t, crop);
    return result ? *result : QImage();
}

// The bounding box of the pixels whose alpha is at least threshold.
QRect PreviewAlphaBox(const QImage& image, int threshold = 128)
{
    // Starts as a null rectangle, and uniting that with a 1 x 1 rectangle gives the latter. If no
    // pixel reaches the threshold, the null rectangle is returned. The default of 128 puts the
    // edge of a blurred shadow about where the unblurred edge was; a threshold of 1 includes its
    // faintest pixels.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            if (qAlpha(image.pixel(x, y)) >= threshold)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Allows one pixel of rounding on each edge. QRect's right and bottom are inclusive: a rectangle
// at 10 with width 20 ends at 29, so position and size may both be slightly off as long as the
// edges hold.
bool PreviewNear(const QRect& actual, const QRect& expected)
{
    return qAbs(actual.left() - expected.left()) <= 1 && qAbs(actual.top() - expected.top()) <= 1
        && qAbs(actual.right() - expected.right()) <= 1 && qAbs(actual.bottom() - expected.bottom()) <= 1;
}

QString PreviewRect(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
} // namespace

class TestBatchPreviewRendering : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nullSource();
    void emptySourcePicture();
    void fitWithoutTransformation_data();
    void fitWithoutTransformation();
    void cropFrame_data();
    void cropFrame();
    void effectPhases_data();
    void effectPhases();
    void failingAndSkippedEffects();
    void noBackgroundAtZeroOpacity_data();
    void noBackgroundAtZeroOpacity();
    void backgroundColour();
    void shadowRadiusAtPreviewScale_data();
    void shadowRadiusAtPreviewScale();
    void shadowBelowPicture();
    void customCanvasHalvesSizes();
    void noRoomForPicture();
    void sideWithoutLength_data();
    void sideWithoutLength();
    void unknownBlendMode();

private:
    // Lives from initTestCase to cleanupTestCase, so all test functions share one set of managers
    // and fixture adjustments.
    std::unique_ptr<BatchPreviewTest::PreviewRegistries> m_registries;
};

void TestBatchPreviewRendering::initTestCase()
{
    m_registries = std::make_unique<BatchPreviewTest::PreviewRegistries>();
}

void TestBatchPreviewRendering::cleanupTestCase()
{
    // Released here explicitly, after the last test function, instead of waiting for the test
    // object's own destruction.
    m_registries.reset();
}

void TestBatchPreviewRendering::nullSource()
{
    // A null pointer yields a null result even with the transformation switched on. This differs
    // from the next test, where the pointer is valid but the image it holds is empty.
    const QSharedPointer<QImage> result = KLBatchPreview::ApplyTransformation({}, {})(
        QSharedPointer<QImage>(), QSize(400, 300), QSize(100, 100), PreviewBareTransformation(), PreviewCrop());
    QVERIFY(result.isNull());
}

void TestBatchPreviewRendering::emptySourcePicture()
{
    // A file whose preview could not be read: nothing to show, except the
    // background of a canvas of its own.
    const QSharedPointer<QImage> empty(new QImage);
    PreviewTransformation t;
    t.state = true;
    QVERIFY(PreviewRender(empty, QSize(400, 300), QSize(100, 50), PreviewTransformation()).isNull());
    QVERIFY(PreviewRender(empty, QSize(400, 300), QSize(100, 50), t).isNull());
    t.backgroundCustomOutput = true;
    t.backgroundColor = QColor(0, 0, 255);
    // The custom width and height are left at their defaults, whose 4:3 shape gives 400 x 300 in
    // the square view. The size of the file, 100 x 50, has no influence on this canvas.
    const QImage canvas = PreviewRender(empty, QSize(400, 400), QSize(100, 50), t);
    QCOMPARE(canvas.size(), QSize(400, 300));
    QCOMPARE(canvas.pixel(200, 150), qRgb(0, 0, 255));
}

void TestBatchPreviewRendering::fitWithoutTransformation_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QSize>("expected");
    // The smaller of the two side ratios decides. For 800 x 600 in 400 x 400 they are 0.5 and
    // 0.67, giving 400 x 300; for 300 x 600 in 400 x 300 they are 1.33 and 0.5, giving 150 x 300.
    // In the last row both exceed 1, and the size is kept.
    QTest::newRow("wider than the view") << QSize(800, 600) << QSize(400, 400) << QSize(400, 300);
    QTest::newRow("taller than the view") << QSize(300, 600) << QSize(400, 300) << QSize(150, 300);
    QTest::newRow("smaller: never enlarged") << QSize(100, 50) << QSize(400, 300) << QSize(100, 50);
}

void TestBatchPreviewRendering::fitWithoutTransformation()
{
    QFETCH(QSize, source);
    QFETCH(QSize, view);
    QFETCH(QSize, expected);
    const QSharedPointer<QImage> picture = PreviewPicture(source.width(), source.height());
    // The file size of 4000 x 3000 must not affect the result here, because neither a crop nor a
    // transformation needs the preview scale.
    const QImage result = PreviewRender(picture, view, QSize(4000, 3000), PreviewTransformation());
    QCOMPARE(result.size(), expected);
    // The source is RGB32, but the result always has to carry an alpha channel, as later steps may
    // leave parts of it transparent.
    QCOMPARE(result.format(), QImage::Format_ARGB32);
    QCOMPARE(result.pixel(expected.width() / 2, expected.height() / 2), qRgb(255, 0, 0));
    // The source picture is only read.
    QCOMPARE(picture->size(), source);
    QCOMPARE(picture->pixel(0, 0), qRgb(255, 0, 0));
}

void TestBatchPreviewRendering::cropFrame_data()
{
    QTest::addColumn<QSize>("full");
    // The alignment travels as an int, which QtTest can store without further declaration, and is
    // turned back into Qt::Alignment in the test.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("cropSize");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QRect>("expectedPicture");
    // A 100 x 50 source picture in a view of 400 x 300.
    QTest::newRow("larger frame, top-left") << QSize(100, 50) << int(Qt::AlignLeft | Qt::AlignTop) << QSize(200, 100)
                                            << QSize(200, 100) << QRect(0, 0, 100, 50);
    // Centring halves the spare room: (200 - 100) / 2 = 50 across and (100 - 50) / 2 = 25 down.
    QTest::newRow("larger frame, centred") << QSize(100, 50) << int(Qt::AlignCenter) << QSize(200, 100)
                                           << QSize(200, 100) << QRect(50, 25, 100, 50);
    QTest::newRow("larger frame, bottom-right") << QSize(100, 50) << int(Qt::AlignRight | Qt::AlignBottom)
                                                << QSize(200, 100) << QSize(200, 100) << QRect(100, 50, 100, 50);
    // With contradictory horizontal flags the centre wins, so x is 50 and not 100. Changing the
    // order in which the flags are tested would break this row.
    QTest::newRow("centre tested before right") << QSize(100, 50) << int(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignTop)
                                                << QSize(200, 100) << QSize(200, 100) << QRect(50, 0, 100, 50);
    // The crop size is in pixels of the full file. The 100 pixel wide source stands for 200, a
    // scale of 0.5, so a frame of 400 x 200 becomes 200 x 100.
    QTest::newRow("source at half scale") << QSize(200, 100) << int(Qt::AlignLeft | Qt::AlignTop) << QSize(400, 200)
                                          << QSize(200, 100) << QRect(0, 0, 100, 50);
    // The frame is narrower than the picture: 25 columns are cut on either side, and what remains
    // fills the frame.
    QTest::newRow("smaller frame cuts") << QSize(100, 50) << int(Qt::AlignCenter) << QSize(50, 50) << QSize(50, 50)
                                        << QRect(0, 0, 50, 50);
    // The frame of 1000 x 500 must fit 400 x 300. The ratios are 0.4 and 0.6, so all is scaled by
    // 0.4: the frame to 400 x 200 and the picture to 40 x 20.
    QTest::newRow("frame wider than the view") << QSize(100, 50) << int(Qt::AlignLeft | Qt::AlignTop)
                                               << QSize(1000, 500) << QSize(400, 200) << QRect(0, 0, 40, 20);
}

void TestBatchPreviewRendering::cropFrame()
{
    QFETCH(QSize, full);
    QFETCH(int, alignment);
    QFETCH(QSize, cropSize);
    QFETCH(QSize, expectedSize);
    QFETCH(QRect, expectedPicture);
    PreviewCrop crop;
    crop.enabled = true;
    crop.alignment = Qt::Alignment(alignment);
    crop.width = cropSize.width();
    crop.height = cropSize.height();
    const QImage result = PreviewRender(PreviewPicture(100, 50), QSize(400, 300), full, PreviewTransformation(), crop);
    QCOMPARE(result.size(), expectedSize);
    // Finding the picture by alpha works because the part of the frame that it does not cover
    // stays transparent.
    const QRect box = PreviewAlphaBox(result);
    QVERIFY2(PreviewNear(box, expectedPicture), qPrintable(PreviewRect(box)));
}

void TestBatchPreviewRendering::effectPhases_data()
{
    QTest::addColumn<bool>("transformed");
    QTest::newRow("transformation off") << false;
    QTest::newRow("transformation on") << true;
}

void TestBatchPreviewRendering::effectPhases()
{
    QFETCH(bool, transformed);
    // A blue background, the default shadow, a margin of 10: the picture
    // takes (10, 10) to (29, 29) of the 40 x 40 canvas.
    PreviewTransformation t;
    // Margins and background are set in both rows. With the state off they must have no effect,
    // and the picture fills the whole 40 x 40.
    t.state = transformed;
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundColor = QColor(0, 0, 255);
    // The signature is listed before the inversion on purpose. Run in list order, its green would
    // be inverted to magenta (255, 0, 255), and the check of the corner pixel would fail.
    const QStringList effects{BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Signature),
                              BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Invert)};
    const QImage result = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t, PreviewCrop(), effects);
    QCOMPARE(result.size(), QSize(40, 40));
    // The signature lies on the finished canvas, over background and shadow,
    // although it comes first in the list.
    QCOMPARE(result.pixel(0, 0), qRgba(0, 255, 0, 255));
    // The other effects work on the picture only.
    QCOMPARE(result.pixel(20, 20), qRgb(0, 255, 255));
    // Beside the picture: the blue background (darkened by the shadow's
    // edge, never inverted), or the inverted picture itself.
    const QRgb beside = result.pixel(35, 20);
    if (transformed)
        QVERIFY2(qRed(beside) == 0 && qGreen(beside) == 0 && qBlue(beside) > 128, qPrintable(QString::number(beside, 16)));
    else
        QCOMPARE(beside, qRgb(0, 255, 255));
}

void TestBatchPreviewRendering::failingAndSkippedEffects()
{
    const VarnexTestLog log;
    // Invert stands last, so its cyan result shows that neither the skipped effects nor the
    // failing one end the loop or spoil the picture.
    const QStringList effects{QStringLiteral("{00000000-1111-2222-3333-444444444444}"),
                              BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::NotForBatches),
                              BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Failing),
                              BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Invert)};
    const QImage result = PreviewRender(PreviewPicture(20, 20), QSize(400, 300), QSize(20, 20),
                                        PreviewTransformation(), PreviewCrop(), effects);
    // Unknown and not-for-batches effects are skipped silently, the failing
    // one is logged, and the next effect follows.
    QCOMPARE(result.pixel(10, 10), qRgb(0, 255, 255));
    // Exactly one message: the failing effect reports once, and the two skipped ones must not add
    // the same text.
    QCOMPARE(VarnexTestLog::Messages().count(QStringLiteral("Adjustment error.")), 1);
}

void TestBatchPreviewRendering::noBackgroundAtZeroOpacity_data()
{
    QTest::addColumn<int>("type");
    // The numbers are the values of backgroundType; backgroundColour() below uses the same 1 and
    // 2.
    QTest::newRow("colour") << 0;
    QTest::newRow("pattern") << 1;
    QTest::newRow("picture") << 2;
}

void TestBatchPreviewRendering::noBackgroundAtZeroOpacity()
{
    QFETCH(int, type);
    PreviewTransformation t = PreviewBareTransformation();
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundType = type;
    t.backgroundOpacity = 0.0;
    t.backgroundColor = QColor(0, 0, 255);
    const QImage result = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t);
    // Pixel (2, 2) lies in the margin of 10, where nothing but a background could show. The
    // picture's own pixel must stay fully opaque, since the background opacity does not apply to
    // it.
    QCOMPARE(qAlpha(result.pixel(2, 2)), 0);
    QCOMPARE(result.pixel(20, 20), qRgb(255, 0, 0));
}

void TestBatchPreviewRendering::backgroundColour()
{
    PreviewTransformation t = PreviewBareTransformation();
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundOpacity = 0.5;
    t.backgroundColor = QColor(0, 0, 255);
    const QImage colour = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t);
    // An opacity of 0.5 gives alpha 127.5, rounded to 128. The blue stays 255 because the result
    // is ARGB32, whose colours are not premultiplied.
    QCOMPARE(colour.pixel(2, 2), qRgba(0, 0, 255, 128));
    // A pattern that does not load and a picture that does not exist leave
    // the canvas transparent.
    t.backgroundType = 1;
    // The blue colour and the opacity of 0.5 are still set from above, so an alpha of 0 also shows
    // that a pattern or picture that fails to load does not fall back to the colour.
    t.backgroundPattern = 1000;
    QCOMPARE(qAlpha(PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t).pixel(2, 2)), 0);
    t.backgroundType = 2;
    t.backgroundImage = QStringLiteral("/no/such/background.png");
    QCOMPARE(qAlpha(PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t).pixel(2, 2)), 0);
}

void TestBatchPreviewRendering::shadowRadiusAtPreviewScale_data()
{
    QTest::addColumn<int>("shadowSize");
    QTest::addColumn<bool>("shadowDrawn");
    // A 40 x 40 source of a 400 x 400 file: preview scale 0.1.
    QTest::newRow("rounds to 0") << 4 << false;
    QTest::newRow("rounds to 1") << 5 << true;
}

void TestBatchPreviewRendering::shadowRadiusAtPreviewScale()
{
    QFETCH(int, shadowSize);
    QFETCH(bool, shadowDrawn);
    PreviewTransformation t = PreviewBareTransformation();
    // Sizes are given in pixels of the full file: margins and distance of 100 become 10 each at
    // scale 0.1. An angle of 90 moves the shadow straight down.
    t.margins = QMargins(100, 100, 100, 100);
    t.shadowEnabled = true;
    t.shadowSize = shadowSize;
    t.shadowDistance = 100;
    t.shadowAngle = 90;
    t.shadowOpacity = 1.0;
    const QImage result = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(400, 400), t);
    // The picture takes (10, 10) to (29, 29); a shadow falls 10 pixels lower.
    QCOMPARE(qAlpha(result.pixel(20, 35)) > 0, shadowDrawn);
    // With a shadow, the box joins the picture's rows 10 to 29 and the shadow's rows 20 to 39,
    // giving a height of 30. Without one, it is the 20 x 20 picture.
    QVERIFY(PreviewNear(PreviewAlphaBox(result), shadowDrawn ? QRect(10, 10, 20, 30) : QRect(10, 10, 20, 20)));
}

void TestBatchPreviewRendering::shadowBelowPicture()
{
    // Scale 1; the picture is drawn fully transparent so that the canvas
    // shows the shadow alone.
    PreviewTransformation t = PreviewBareTransformation();
    t.margins = QMargins(20, 20, 20, 20);
    // The shadow must not inherit the picture's opacity, otherwise nothing would be left to
    // measure.
    t.opacity = 0.0;
    t.shadowEnabled = true;
    t.shadowSize = 1;
    t.shadowDistance = 10;
    t.shadowAngle = 90;
    t.shadowOpacity = 1.0;
    t.shadowColor = QColor(10, 20, 30);
    const QImage result = PreviewRender(PreviewPicture(100, 100), QSize(400, 300), QSize(100, 100), t);
    const QRect box = PreviewAlphaBox(result);
    // The margins of 20 leave the picture columns and rows 20 to 79. The shadow has the same 60 x
    // 60 size, moved down by 10.
    QVERIFY2(PreviewNear(box, QRect(20, 30, 60, 60)), qPrintable(PreviewRect(box)));
    // This pixel is at the centre of the shadow, far from the blurred edge, so it shows the exact
    // shadow colour at full opacity.
    QCOMPARE(result.pixel(50, 60), qRgb(10, 20, 30));
}

void TestBatchPreviewRendering::customCanvasHalvesSizes()
{
    // A custom output of 800 x 600 in a view of 400 x 400: a 400 x 300
    // canvas at scale 0.5. The 200 x 150 picture (the whole file) becomes
    // 100 x 75 at the canvas's top-left, less margins of 20 / 2.
    PreviewTransformation t = PreviewBareTransformation();
    t.backgroundCustomOutput = true;
    t.backgroundCustomWidth = 800;
    t.backgroundCustomHeight = 600;
    t.margins = QMargins(20, 20, 20, 20);
    const QSharedPointer<QImage> source = PreviewPicture(200, 150);
    const QImage picture = PreviewRender(source, QSize(400, 400), QSize(200, 150), t);
    QCOMPARE(picture.size(), QSize(400, 300));
    const QRect pictureBox = PreviewAlphaBox(picture);
    // The margins leave 80 x 55 of the 100 x 75 area. A 4:3 picture fits that with a height of 55
    // and a width of about 73.3, and centring it puts its left edge at 10 + (80 - 73.3) / 2, about
    // 13.
    QVERIFY2(PreviewNear(pictureBox, QRect(13, 10, 74, 55)), qPrintable(PreviewRect(pictureBox)));

    // Shadow distance 20 and size 2 become 10 and 1.
    t.opacity = 0.0;
    t.shadowEnabled = true;
    t.shadowSize = 2;
    t.shadowDistance = 20;
    t.shadowAngle = 90;
    t.shadowOpacity = 1.0;
    const QImage shadow = PreviewRender(source, QSize(400, 400), QSize(200, 150), t);
    const QRect shadowBox = PreviewAlphaBox(shadow);
    // Compared with the measured picture box instead of fixed numbers, so the rounding of the
    // picture's position does not count a second time.
    QVERIFY2(PreviewNear(shadowBox, pictureBox.translated(0, 10)), qPrintable(PreviewRect(shadowBox)));
    // A radius of 1: four passes spread the edge by at most 4 pixels.
    const QRect spread = PreviewAlphaBox(shadow, 1);
    // The faintest pixels must reach above the half-opaque edge, which proves that a radius of 1
    // still blurs.
    QVERIFY2(spread.top() >= shadowBox.top() - 4 && spread.top() < shadowBox.top(), qPrintable(PreviewRect(spread)));
}

void TestBatchPreviewRendering::noRoomForPicture()
{
    // Margins that leave no room: background (and shadow) only.
    PreviewTransformation t;
    t.state = true;
    // Two margins of 30 on a side of 40 leave 40 - 60 = -20 pixels. The canvas must still keep its
    // size and be filled.
    t.margins = QMargins(30, 30, 30, 30);
    t.backgroundColor = QColor(0, 0, 255);
    const QImage result = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t);
    QCOMPARE(result.size(), QSize(40, 40));
    // The shadow still darkens the blue; no red of the picture.
    const QRgb centre = result.pixel(20, 20);
    QVERIFY2(qRed(centre) == 0 && qGreen(centre) == 0 && qBlue(centre) > 0, qPrintable(QString::number(centre, 16)));
}

void TestBatchPreviewRendering::sideWithoutLength_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("cropSize");
    QTest::addColumn<bool>("transformed");
    QTest::addColumn<QSize>("customSize");
    QTest::addColumn<QSize>("expected");
    // A negative size is invalid to QSize, and the test turns the step off for it. QSize() in the
    // crop column is -1 x -1 as well and works the same way.
    const QSize noCustom(-1, -1);
    QTest::newRow("unknown file size, crop on") << QSize(-1, -1) << QSize(200, 100) << false << noCustom << QSize(100, 50);
    QTest::newRow("crop without width") << QSize(100, 50) << QSize(0, 100) << false << noCustom << QSize(100, 50);
    QTest::newRow("crop without height") << QSize(100, 50) << QSize(200, 0) << false << noCustom << QSize(100, 50);
    // Without a file size there is no preview scale to compute, so the margins are applied at
    // scale 1.
    QTest::newRow("unknown file size, transformed") << QSize(-1, -1) << QSize() << true << noCustom << QSize(100, 50);
    QTest::newRow("custom canvas without width") << QSize(100, 50) << QSize() << true << QSize(0, 600) << QSize(100, 50);
    QTest::newRow("custom canvas without height") << QSize(100, 50) << QSize() << true << QSize(800, 0) << QSize(100, 50);
}

void TestBatchPreviewRendering::sideWithoutLength()
{
    QFETCH(QSize, full);
    QFETCH(QSize, cropSize);
    QFETCH(bool, transformed);
    QFETCH(QSize, customSize);
    QFETCH(QSize, expected);
    PreviewCrop crop;
    // isValid() accepts a side of 0 and rejects negative ones. A crop of 0 x 100 is therefore
    // enabled and reaches the rendering with its zero width, which is the case to test. The custom
    // canvas below is switched in the same way.
    crop.enabled = cropSize.isValid();
    crop.width = cropSize.width();
    crop.height = cropSize.height();
    PreviewTransformation t = PreviewBareTransformation();
    t.state = transformed;
    t.backgroundCustomOutput = customSize.isValid();
    t.backgroundCustomWidth = customSize.width();
    t.backgroundCustomHeight = customSize.height();
    const QImage result = PreviewRender(PreviewPicture(100, 50), QSize(400, 300), full, t, crop);
    // The step is left out: the picture, whole, at its preview size (the
    // margins of 5 at scale 1 when transformed).
    QCOMPARE(result.size(), expected);
    const QRect box = PreviewAlphaBox(result);
    // The margins of 5 leave 90 x 40. Height limits the 100 x 50 picture to a factor of 0.8,
    // giving 80 x 40, and centring adds (90 - 80) / 2 = 5 to the left margin, hence x = 10.
    const QRect expectedBox = transformed ? QRect(10, 5, 80, 40) : QRect(QPoint(0, 0), expected);
    QVERIFY2(PreviewNear(box, expectedBox), qPrintable(PreviewRect(box)));
}

void TestBatchPreviewRendering::unknownBlendMode()
{
    // A number past the painter's modes composes as source over.
    PreviewTransformation t = PreviewBareTransformation();
    t.margins = QMargins(10, 10, 10, 10);
    // Picture and shadow have separate mode numbers, and both are set out of range here. Composed
    // as source over, the opaque picture hides whatever lies beneath it, so its centre stays pure
    // red.
    t.blending = 1000;
    t.shadowEnabled = true;
    t.shadowMode = 77;
    const QImage result = PreviewRender(PreviewPicture(40, 40), QSize(400, 300), QSize(40, 40), t);
    QCOMPARE(result.pixel(20, 20), qRgb(255, 0, 0));
}

VARNEX_TEST_MAIN(TestBatchPreviewRendering)
#include "tst_batchpreview.moc"
