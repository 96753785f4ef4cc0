// The brush preview and its paint function: the stroke path, the tip limit,
// dabs composed over the stroke's base with halves rounded up, airbrush
// scattering against a replay, changes during a painting and destruction
// during a painting with a change pending.

#include "BrushPreview.h"
#include "BrushTestSupport.h"
#include "IBrushFactory.h"
#include "IPixmapBrush.h"
#include "VNBrushPainter.h"
#include "VNBrushPreviewFunction.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>

namespace
{
IBrushFactory* PreviewFactory()
{
    return VNApplication::GetBrushFactory();
}

// A brush of the test plug-in with a square tip of the colour.
IBrush* PreviewFactoryBrush(const QColor& colour, int tipSide, int size)
{
    IBrush* brush = PreviewFactory()->CreateBrush(BrushTestSupport::PixmapBrushKind());
    QImage tip(tipSide, tipSide, QImage::Format_ARGB32);
    tip.fill(colour);
    PreviewFactory()->ToPixmapBrush(brush)->SetImage(tip);
    brush->SetSize(size);
    return brush;
}

int PreviewCountPixels(const QImage& image, const std::function<bool(QColor)>& test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

// Paints one preview stroke and returns the picture.
QImage PreviewPaint(BrushPreview& preview, const IBrush* brush)
{
    auto* painter = preview.findChild<VNBrushPainter*>();
    if (!painter)
    {
        preview.SetBrush(brush);
        painter = preview.findChild<VNBrushPainter*>();
        QSignalSpy finished(painter, &VNBrushPainter::PaintFinished);
        if (!finished.wait(10000))
            return QImage();
    }
    else
    {
        QSignalSpy finished(painter, &VNBrushPainter::PaintFinished);
        preview.SetBrush(brush);
        if (!finished.wait(10000))
            return QImage();
    }
    return preview.grab().toImage();
}
} // namespace

class tst_BrushPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void scatter();
    void dabsOverTheBase();
    void dabsFromSizeDynamics();
    void strokeAndTipLimit();
    void hiddenPreviewWaits();
    void changesDuringAPainting();
    void destroyedDuringAPainting();
    void withoutBrushOrFactoryCopy();

private:
    QList<IBrush*> made;
    IBrush* Make(const QColor& colour, int tipSide, int size)
    {
        made << PreviewFactoryBrush(colour, tipSide, size);
        return made.last();
    }
};

void tst_BrushPreview::initTestCase()
{
    QVERIFY2(QFile::exists(BrushTestSupport::TestPluginFile()), "the test plug-in is built with the tests");
    VNApplication::LoadPlugin(BrushTestSupport::TestPluginFile());
    QVERIFY(PreviewFactory());
}

void tst_BrushPreview::cleanupTestCase()
{
    VNApplication::UnloadPlugins();
}

void tst_BrushPreview::cleanup()
{
    for (IBrush* brush : qAsConst(made))
        QVERIFY(PreviewFactory()->ReleaseBrush(brush));
    made.clear();
}

void tst_BrushPreview::scatter()
{
    QImage tip(16, 8, QImage::Format_ARGB32);
    tip.fill(QColor(10, 200, 30, 255));
    const QImage original = tip;

    QImage full = tip;
    ScatterAirbrushDab(full, 1.0);
    QCOMPARE(full, original);

    QImage none = tip;
    ScatterAirbrushDab(none, 0.0);
    QCOMPARE(PreviewCountPixels(none, [](QColor c) { return c.rgba() != 0; }), 0);

    // Intensity 0.5 against a replay of the same engine.
    QImage half = tip;
    std::mt19937 engine(20261213u);
    ScatterAirbrushDab(half, 0.5, engine);
    std::mt19937 replay(20261213u);
    std::uniform_int_distribution<int> draws(0, 1000);
    int kept = 0;
    for (int y = 0; y < tip.height(); ++y)
    {
        for (int x = 0; x < tip.width(); ++x)
        {
            const bool stays = draws(replay) / 1000.0 > 0.5;
            kept += stays;
            QCOMPARE(half.pixel(x, y), stays ? original.pixel(x, y) : 0u);
        }
    }
    QVERIFY(kept > 20 && kept < 108);
}

void tst_BrushPreview::dabsOverTheBase()
{
    QImage target(12, 12, QImage::Format_ARGB32);
    target.fill(Qt::white);
    VNBrushPreviewFunction function;
    PlainRecordingBrush brush;
    brush.image = QImage(3, 3, QImage::Format_ARGB32);
    brush.image.fill(QColor(255, 0, 0, 128));

    // Nothing without a target.
    function.Clear();
    QCOMPARE(function.PaintDab(&brush, QPointF(5, 5), 0), QRect());

    function.SetTarget(&target);
    function.Clear();
    QCOMPARE(target.pixel(0, 0), 0u);
    // Corners (3.5, 3.5) and (4.5, 3.5) round up to 4 and 5.
    QCOMPARE(function.PaintDab(&brush, QPointF(5, 5), 0), QRect());
    QCOMPARE(function.PaintDab(&brush, QPointF(6, 5), 1), QRect());
    // Half a pixel left of the image rounds up too: -1.5 gives -1.
    function.PaintDab(&brush, QPointF(0, 10), 2);

    QImage expected(12, 12, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(4, 4), brush.image);
        painter.drawImage(QPoint(5, 4), brush.image);
        painter.drawImage(QPoint(-1, 9), brush.image);
    }
    QCOMPARE(target, expected);
    QVERIFY(qAlpha(target.pixel(5, 5)) > qAlpha(target.pixel(4, 4)));
    QCOMPARE(target.pixel(3, 4), 0u);
    QCOMPARE(target.pixel(8, 4), 0u);

    // Airbrush at 0.0 leaves no pixel of the dab.
    function.Clear();
    brush.useAirbrush = true;
    brush.intensity = 0.0;
    function.PaintDab(&brush, QPointF(5, 5), 0);
    QCOMPARE(PreviewCountPixels(target, [](QColor c) { return c.rgba() != 0; }), 0);
}

void tst_BrushPreview::dabsFromSizeDynamics()
{
    QImage target(10, 10, QImage::Format_ARGB32);
    VNBrushPreviewFunction function;
    function.SetTarget(&target);
    function.Clear();
    RecordingBrush brush;
    brush.SetTip(Qt::red, 2);
    QImage small(1, 1, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    brush.stepImages.insert(3, small);
    function.PaintDab(&brush, QPointF(2, 2), 3);
    QCOMPARE(PreviewCountPixels(target, [](QColor c) { return c.alpha() > 0; }), 4);
    brush.useSizeDynamics = true;
    function.PaintDab(&brush, QPointF(7.5, 7.5), 3);
    QCOMPARE(target.pixelColor(7, 7), QColor(Qt::blue));
    QCOMPARE(PreviewCountPixels(target, [](QColor c) { return c.alpha() > 0; }), 5);
}

void tst_BrushPreview::strokeAndTipLimit()
{
    // With a 1-pixel tip every dab shows as one pixel: the dab spacing (a
    // quarter of the tip size) shows which size the copy was given.
    BrushPreview preview;
    preview.resize(200, 90);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto dabs = [](const QImage& picture) {
        return PreviewCountPixels(picture, [](QColor c) { return c.red() > 200 && c.green() < 50; });
    };
    const QImage big = PreviewPaint(preview, Make(Qt::red, 1, 120));
    const QImage fifty = PreviewPaint(preview, Make(Qt::red, 1, 50));
    const QImage ten = PreviewPaint(preview, Make(Qt::red, 1, 10));
    QVERIFY(!big.isNull() && !ten.isNull());
    QCOMPARE(dabs(big), dabs(fifty));
    // About 155 pixels of stroke: steps of 12.5 and of 2.5.
    QVERIFY2(dabs(big) >= 12 && dabs(big) <= 14, qPrintable(QString::number(dabs(big))));
    QVERIFY2(dabs(ten) >= 55 && dabs(ten) <= 70, qPrintable(QString::number(dabs(ten))));

    // The first dab sits on the path's start, (25, 45 - sin(25 x 2 pi / 175) x 9).
    const double y25 = 45 - std::sin(25 * 6.283185307179586 / 175) * 9;
    const QPoint start(25, int(std::floor(y25)));
    QVERIFY(big.pixelColor(start).red() > 200);
    // Nothing left of x = 25 or right of x = 175.
    for (int y = 0; y < 90; ++y)
    {
        for (int x : {0, 24, 176, 199})
            QVERIFY(ten.pixelColor(x, y).red() < 200 || ten.pixelColor(x, y).green() > 50);
    }
}

void tst_BrushPreview::hiddenPreviewWaits()
{
    BrushPreview preview;
    preview.resize(200, 90);
    preview.SetBrush(Make(Qt::red, 4, 20));
    auto* painter = preview.findChild<VNBrushPainter*>();
    QVERIFY(painter);
    QSignalSpy finished(painter, &VNBrushPainter::PaintFinished);
    // Nothing is painting while hidden.
    painter->WaitForFinished();
    QCOMPARE(finished.count(), 0);
    preview.show();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
}

void tst_BrushPreview::changesDuringAPainting()
{
    BrushPreview preview;
    preview.resize(200, 90);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.SetBrush(Make(Qt::red, 4, 20));
    auto* painter = preview.findChild<VNBrushPainter*>();
    QSignalSpy finished(painter, &VNBrushPainter::PaintFinished);
    // Two changes while the first painting runs.
    preview.SetBrush(Make(Qt::green, 4, 20));
    preview.SetBrush(Make(Qt::blue, 4, 20));
    QTRY_COMPARE(finished.count(), 2);
    // The follow-up was the last one: the painter is idle now.
    painter->WaitForFinished();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 2);
    const QImage picture = preview.grab().toImage();
    QVERIFY(PreviewCountPixels(picture, [](QColor c) { return c == QColor(Qt::blue); }) > 100);
    QCOMPARE(PreviewCountPixels(picture, [](QColor c) { return c == QColor(Qt::red) || c == QColor(Qt::green); }), 0);
}

void tst_BrushPreview::destroyedDuringAPainting()
{
    auto* preview = new BrushPreview;
    preview->resize(200, 90);
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    preview->SetBrush(Make(Qt::red, 30, 50));
    preview->SetBrush(Make(Qt::green, 30, 50));
    delete preview;
}

void tst_BrushPreview::withoutBrushOrFactoryCopy()
{
    BrushPreview preview;
    preview.resize(200, 90);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // A null brush and a brush the factory cannot copy start no painting.
    preview.SetBrush(nullptr);
    auto* painter = preview.findChild<VNBrushPainter*>();
    QVERIFY(painter);
    QSignalSpy finished(painter, &VNBrushPainter::PaintFinished);
    PlainRecordingBrush foreign;
    preview.SetBrush(&foreign);
    painter->WaitForFinished();
    QCOMPARE(finished.count(), 0);
    // Without a copy the maximum size only rebuilds the path.
    preview.SetMaxSize(20);
    preview.SetMaxSize(20);
    preview.resize(0, 0);
    painter->WaitForFinished();
    QCOMPARE(finished.count(), 0);
}

VARNEX_TEST_MAIN_WITH_SETUP(tst_BrushPreview, BrushTestSupport::UseApplication)
#include "tst_brushpreview.moc"
