// The roundness control: angles from pointing, handle drags for the
// roundness, clamping setters, signals only where they are due, and the
// figure drawn in the palette's text colour.

#include "BrushRoundnessControl.h"

#include <QtTest/QtTest>

// Replays short mouse and setter scripts on a shown control and compares its final angle,
// roundness and signal counts with a table row. The data method supplies start values, script and
// expected results, and each row gets a fresh control. The signal spies are attached after the
// start values are set, so setup is not counted. The drawing test is separate: it grabs the
// control with a red text colour and probes single pixels.
class tst_BrushRoundnessControl : public QObject
{
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void drawnInTheTextColour();
};

void tst_BrushRoundnessControl::gestures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("startAngle");
    QTest::addColumn<int>("startRoundness");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("roundness");
    QTest::addColumn<int>("angleSignals");
    QTest::addColumn<int>("roundnessSignals");

    const QSize square(90, 90);
    // The press points along the angle the control already has, yet one signal is expected.
    // Pointing differs here from the setters, which stay silent for the current value.
    QTest::newRow("right of the centre") << square << 0 << 100 << QStringList{"press 80 45"} << 0 << 100 << 1 << 0;
    QTest::newRow("above") << square << 0 << 100 << QStringList{"press 45 2"} << 90 << 100 << 1 << 0;
    QTest::newRow("left") << square << 0 << 100 << QStringList{"press 10 45"} << 180 << 100 << 1 << 0;
    QTest::newRow("below") << square << 0 << 100 << QStringList{"press 45 88"} << -90 << 100 << 1 << 0;
    // The press is 115 to the right of the middle (150, 45) and 1 below it, about half a degree,
    // and must give -1 rather than 0.
    QTest::newRow("just below the axis") << QSize(300, 90) << 0 << 100 << QStringList{"press 265 46"} << -1 << 100 << 1 << 0;
    QTest::newRow("pointing and moving") << square << 0 << 100 << QStringList{"press 80 45", "move 45 10", "release 45 10"}
                                         << 90 << 100 << 2 << 0;
    QTest::newRow("handle press changes nothing") << square << 0 << 50 << QStringList{"press 45 27"} << 0 << 50 << 0 << 0;
    QTest::newRow("lower handle to the centre line")
        << square << 0 << 50 << QStringList{"press 45 63", "move 45 45", "release 45 45"} << 0 << 0 << 0 << 1;
    // The first move is 43 from the middle, past the 36 that stands for 100, so the roundness
    // stops there. The second move changes nothing and must not signal again.
    QTest::newRow("handle beyond the edge") << square << 0 << 50 << QStringList{"press 45 27", "move 45 2", "move 45 1"}
                                            << 0 << 100 << 0 << 1;
    // At 90 degrees the handles lie on the horizontal line. Roundness 50 puts one 18 from the
    // middle, at x = 27; dragging it to x = 10 gives 35 / 36, so 97.
    QTest::newRow("turned handles at 90 degrees")
        << square << 90 << 50 << QStringList{"press 27 45", "move 10 45"} << 90 << 97 << 0 << 1;
    QTest::newRow("after the release pointing sets the angle")
        << square << 0 << 50 << QStringList{"press 45 27", "release 45 27", "press 10 45"} << 180 << 50 << 1 << 0;
    QTest::newRow("setters clamp") << square << 0 << 100 << QStringList{"angle 200", "round -5"} << 180 << 0 << 1 << 1;
    // Two of the three steps repeat current values, so the single signal comes from -400 being
    // clamped to -180.
    QTest::newRow("setting the current values") << square << 0 << 100 << QStringList{"angle 0", "round 100", "angle -400"}
                                                << -180 << 100 << 1 << 0;
}

void tst_BrushRoundnessControl::gestures()
{
    QFETCH(QSize, size);
    QFETCH(int, startAngle);
    QFETCH(int, startRoundness);
    QFETCH(QStringList, script);

    BrushRoundnessControl control;
    QCOMPARE(control.GetAngle(), 0);
    QCOMPARE(control.GetRoundness(), 100);
    control.SetAngle(startAngle);
    control.SetRoundness(startRoundness);
    control.setFixedSize(size);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // The native window exists only once the control has been shown, so this cannot move above
    // show().
    QWindow* window = control.windowHandle();
    QSignalSpy angles(&control, &BrushRoundnessControl::AngleChanged);
    QSignalSpy roundnesses(&control, &BrushRoundnessControl::RoundnessChanged);
    for (const QString& line : script)
    {
        const QStringList w = line.split(QLatin1Char(' '));
        const QPoint at = w.size() > 2 ? QPoint(w.at(1).toInt(), w.at(2).toInt()) : QPoint();
        if (w.first() == QLatin1String("press"))
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        else if (w.first() == QLatin1String("move"))
            QTest::mouseMove(window, at);
        else if (w.first() == QLatin1String("release"))
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        else if (w.first() == QLatin1String("angle"))
            control.SetAngle(w.at(1).toInt());
        else
            control.SetRoundness(w.at(1).toInt());
    }
    QTEST(control.GetAngle(), "angle");
    QTEST(control.GetRoundness(), "roundness");
    // QTEST needs the same type as the data column, and count() returns a wider type than int in
    // Qt 6.
    QTEST(int(angles.count()), "angleSignals");
    QTEST(int(roundnesses.count()), "roundnessSignals");
}

void tst_BrushRoundnessControl::drawnInTheTextColour()
{
    BrushRoundnessControl control;
    QPalette palette = control.palette();
    palette.setColor(QPalette::Text, Qt::red);
    control.setPalette(palette);
    control.SetRoundness(50);
    control.resize(90, 90);
    const QImage picture = control.grab().toImage();
    // The margin of 60 accepts antialiased edge pixels but rejects white and grey, whose channels
    // are equal.
    auto reddish = [&picture](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
    };
    // The axis, its arrow head, the minor axis and the ellipse's sides.
    QVERIFY(reddish(20, 44) || reddish(20, 45));
    QVERIFY(reddish(45, 20) || reddish(44, 20));
    QVERIFY(reddish(9, 44) || reddish(9, 45));
    // The handles are filled circles on the ellipse at y = 27 and 63.
    QVERIFY(reddish(45, 27) || reddish(44, 27));
    QVERIFY(reddish(45, 63) || reddish(44, 62));
    // Nothing inside the ellipse away from the axes, nothing in the corners.
    QVERIFY(!reddish(30, 35));
    QVERIFY(!reddish(3, 3));
    // This point is on the line of the minor axis but beyond its end, which the probe at y = 20
    // still finds drawn.
    QVERIFY(!reddish(45, 10));
}

VARNEX_TEST_MAIN(tst_BrushRoundnessControl)
#include "tst_brushroundnesscontrol.moc"
