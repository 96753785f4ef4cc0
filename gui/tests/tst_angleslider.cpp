// The angle dial: the value from the mouse direction, the left button only,
// and the drawing (nothing on tiny widgets, the radius in the Text colour).
#include "KLAngleSlider.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace AngleSliderTest
{
// The slider must have its size already, as the image takes it over. Empty render flags keep the
// window background out, so any pixel that is not transparent was painted by the slider.
QImage Rendered(KLAngleSlider& slider)
{
    QImage image(slider.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    slider.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool AnyPainted(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Limits instead of an exact colour, since smoothed lines blend at their edges.
bool IsRed(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qRed(pixel) > 128 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
}
} // namespace AngleSliderTest

class tst_AngleSlider : public QObject
{
    Q_OBJECT
private slots:
    void rangeAtStart()
    {
        KLAngleSlider slider(nullptr);
        QCOMPARE(slider.minimum(), -180);
        QCOMPARE(slider.maximum(), 180);
    }

    void pressGivesDirection_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("expected");
        // The widget is 200 x 200, its centre (100, 100).
        QTest::newRow("right") << QPoint(150, 100) << 0;
        // Widget y grows downwards but the angle grows upwards: (100, 50) is 50 pixels above the
        // centre and gives 90, not -90.
        QTest::newRow("above") << QPoint(100, 50) << 90;
        QTest::newRow("below") << QPoint(100, 150) << -90;
        // Exactly left could be 180 or -180, both within the range; the dial settles on -180.
        QTest::newRow("exactly left") << QPoint(50, 100) << -180;
        // One pixel up over 100 to the left is 179.43 degrees, and the fraction is dropped. The
        // rows below show that this goes towards zero: -179.43 gives -179, 0.57 gives 0 and -0.57
        // gives 0, where rounding would give 1 and -1.
        QTest::newRow("just above left") << QPoint(0, 99) << 179;
        QTest::newRow("just below left") << QPoint(0, 101) << -179;
        QTest::newRow("under a degree above right") << QPoint(200, 99) << 0;
        QTest::newRow("under a degree below right") << QPoint(200, 101) << 0;
        QTest::newRow("up right diagonal") << QPoint(150, 50) << 45;
    }

    void pressGivesDirection()
    {
        QFETCH(QPoint, position);
        QFETCH(int, expected);
        KLAngleSlider slider(nullptr);
        slider.resize(200, 200);
        // A start value that no row expects, so a press that is ignored cannot pass.
        slider.setValue(33);
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, position);
        QCOMPARE(slider.value(), expected);
    }

    void onlyLeftButtonTurns()
    {
        KLAngleSlider slider(nullptr);
        slider.resize(200, 200);
        slider.setValue(10);
        QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
        // A press above the centre would give 90 if the right button counted.
        QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(100, 50));
        QCOMPARE(slider.value(), 10);

        // A move without the left button held changes nothing; with it, follows.
        const QPoint below(100, 150);
        QMouseEvent idle(QEvent::MouseMove, below, slider.mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&slider, &idle);
        QCOMPARE(slider.value(), 10);
        // A move event has no button of its own, so the first button argument is NoButton; the
        // held buttons are in the second. No left press came before, so the held state alone makes
        // the dial follow.
        QMouseEvent held(QEvent::MouseMove, below, slider.mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&slider, &held);
        QCOMPARE(slider.value(), -90);
        // One change in total: the right press and the idle move emitted nothing.
        QCOMPARE(changed.count(), 1);
    }

    void basePositionKeepsValue()
    {
        KLAngleSlider slider(nullptr);
        slider.setValue(20);
        QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
        // The base turns the drawing, as radiusInTextColour() shows, and leaves the value alone.
        slider.SetBasePosition(90.0);
        QCOMPARE(slider.value(), 20);
        QCOMPARE(changed.count(), 0);
    }

    void tinyWidgetPaintsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("painted");
        QTest::newRow("1 x 1") << QSize(1, 1) << false;
        // The drawing leaves one pixel free on each side, so a width or height of 2 has nothing
        // left, while 3 x 3 still has one pixel to paint.
        QTest::newRow("2 x 2") << QSize(2, 2) << false;
        QTest::newRow("2 x 10") << QSize(2, 10) << false;
        QTest::newRow("10 x 2") << QSize(10, 2) << false;
        QTest::newRow("3 x 3") << QSize(3, 3) << true;
    }

    void tinyWidgetPaintsNothing()
    {
        QFETCH(QSize, size);
        QFETCH(bool, painted);
        KLAngleSlider slider(nullptr);
        slider.resize(size);
        QCOMPARE(AngleSliderTest::AnyPainted(AngleSliderTest::Rendered(slider)), painted);
    }

    void radiusInTextColour_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("base");
        QTest::addColumn<QPoint>("onRadius");
        QTest::addColumn<QPoint>("offRadius");
        // 102 x 102: the drawing is 100 x 100 from (1, 1), its centre (51, 51).
        QTest::newRow("0 points right") << 0 << 0.0 << QPoint(80, 51) << QPoint(51, 22);
        QTest::newRow("90 points up") << 90 << 0.0 << QPoint(51, 22) << QPoint(80, 51);
        // The base is subtracted from the value: 0 - 90 gives -90, which points down to (51, 80).
        QTest::newRow("base 90 turns clockwise") << 0 << 90.0 << QPoint(51, 80) << QPoint(80, 51);
        QTest::newRow("-180 points left") << -180 << 0.0 << QPoint(22, 51) << QPoint(80, 51);
    }

    void radiusInTextColour()
    {
        QFETCH(int, value);
        QFETCH(double, base);
        QFETCH(QPoint, onRadius);
        QFETCH(QPoint, offRadius);
        KLAngleSlider slider(nullptr);
        QPalette palette = slider.palette();
        palette.setColor(QPalette::Text, Qt::red);
        slider.setPalette(palette);
        slider.resize(102, 102);
        slider.setValue(value);
        slider.SetBasePosition(base);
        const QImage image = AngleSliderTest::Rendered(slider);
        QVERIFY(AngleSliderTest::IsRed(image.pixel(onRadius)));
        // Fully transparent off the radius: the ellipse is an outline and is not filled.
        QCOMPARE(qAlpha(image.pixel(offRadius)), 0);
        // The ellipse's rightmost point.
        QVERIFY(AngleSliderTest::IsRed(image.pixel(QPoint(100, 51))) || AngleSliderTest::IsRed(image.pixel(QPoint(99, 51))));
    }
};

VARNEX_TEST_MAIN(tst_AngleSlider)
#include "tst_angleslider.moc"
