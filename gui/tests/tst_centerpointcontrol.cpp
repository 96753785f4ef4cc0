// The centre-point picker: squares scaled to the widget, hits, signals only
// on real changes and the chosen square filled.
#include "TransformationCenterPointControl.h"

#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace CenterPointTest
{
// Paints the control into an image of its own size. The empty render flags leave out the window
// background and child widgets, so a pixel the control does not draw itself keeps alpha 0, which
// picture() relies on for the gaps.
QImage Rendered(TransformationCenterPointControl& control)
{
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    control.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// A 40 x 40 picker that has had its first resize.
void Prepare(TransformationCenterPointControl& control)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the size is set
    // first and the wait below lets the event arrive before a test presses or renders.
    control.resize(40, 40);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
}
} // namespace CenterPointTest

// QtTest calls presses() and setStateSignals() once per row of their _data slots. Every run builds
// its own control, so no state carries over.
class tst_CenterPointControl : public QObject
{
    Q_OBJECT
private slots:
    // Squares are numbered row by row from 1 at the top left to 9 at the bottom right, and 0 means
    // none is chosen. At 40 x 40 square 1 covers pixels 4 to 11 both ways.
    void presses_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("emitted"); // -1: nothing
        QTest::newRow("between squares") << 0 << QPoint(2, 2) << -1;
        QTest::newRow("centre") << 0 << QPoint(20, 20) << 5;
        QTest::newRow("bottom left") << 0 << QPoint(5, 30) << 7;
        QTest::newRow("top left corner pixel") << 0 << QPoint(4, 4) << 1;
        // 4 + 8 - 1 = 11 is still a hit, while x = 13 in the next row is already in the gap.
        QTest::newRow("last pixel of square 1") << 0 << QPoint(11, 11) << 1;
        QTest::newRow("gap after square 1") << 0 << QPoint(13, 6) << -1;
        QTest::newRow("bottom right") << 0 << QPoint(34, 34) << 9;
        // A second press on the chosen square neither clears it nor signals.
        QTest::newRow("current square") << 5 << QPoint(20, 20) << -1;
        QTest::newRow("other square") << 5 << QPoint(30, 8) << 3;
    }

    void presses()
    {
        QFETCH(int, initial);
        QFETCH(QPoint, position);
        QFETCH(int, emitted);
        TransformationCenterPointControl control(nullptr);
        CenterPointTest::Prepare(control);
        control.SetState(initial);
        // The spy starts after SetState(initial), as the signal from setting 5 would otherwise be
        // counted as one from the press.
        QSignalSpy changed(&control, &TransformationCenterPointControl::StateChanged);
        QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, position);
        if (emitted < 0) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(control.GetState(), initial);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toInt(), emitted);
            QCOMPARE(control.GetState(), emitted);
        }
    }

    void setStateSignals_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("emits");
        QTest::newRow("same at start") << 0 << 0 << false;
        QTest::newRow("same square") << 4 << 4 << false;
        QTest::newRow("cleared") << 4 << 0 << true;
        QTest::newRow("chosen") << 0 << 9 << true;
    }

    void setStateSignals()
    {
        QFETCH(int, initial);
        QFETCH(int, state);
        QFETCH(bool, emits);
        TransformationCenterPointControl control(nullptr);
        CenterPointTest::Prepare(control);
        control.SetState(initial);
        // Connected after the initial state is set, so that "cleared" counts the change from 4 to
        // 0 and not the one from 0 to 4.
        QSignalSpy changed(&control, &TransformationCenterPointControl::StateChanged);
        control.SetState(state);
        QCOMPARE(changed.count(), emits ? 1 : 0);
        if (emits)
            QCOMPARE(changed.first().at(0).toInt(), state);
        QCOMPARE(control.GetState(), state);
    }

    void picture()
    {
        TransformationCenterPointControl control(nullptr);
        QCOMPARE(control.GetState(), 0);
        CenterPointTest::Prepare(control);
        // Square 1 at (4, 4) of 8 x 8: a black one-pixel frame, white inside.
        QImage image = CenterPointTest::Rendered(control);
        QCOMPARE(image.pixel(4, 4), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(8, 8), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));
        // (2, 2) lies in the margin before square 1 and (14, 8) in the gap to its right.
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(image.pixel(14, 8)), 0);

        control.SetState(5);
        image = CenterPointTest::Rendered(control);
        QCOMPARE(image.pixel(20, 20), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(8, 8), qRgb(255, 255, 255));

        control.SetState(0);
        image = CenterPointTest::Rendered(control);
        QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));

        // A resize rebuilds the picture at the new scale.
        control.SetState(1);
        // Twice the size doubles the scale: square 1 now starts at 8 and is 16 wide, so its middle
        // is at 16. QTRY_COMPARE renders again on every try while events are processed.
        control.resize(80, 80);
        QTRY_COMPARE(CenterPointTest::Rendered(control).pixel(16, 16), qRgb(0, 0, 0));
        QCOMPARE(CenterPointTest::Rendered(control).pixel(40, 40), qRgb(255, 255, 255));
    }
};

VARNEX_TEST_MAIN(tst_CenterPointControl)
#include "tst_centerpointcontrol.moc"
