// Where floating panels go: inside the area, clear of the taken rectangles,
// and left alone where they already stand so.
#include "KLPanelPlacement.h"

Q_DECLARE_METATYPE(QVector<QRect>)

class TestKLPanelPlacement : public QObject
{
    Q_OBJECT
private slots:
    void place_data()
    {
        QTest::addColumn<QRect>("current");
        QTest::addColumn<QVector<QRect>>("taken");
        QTest::addColumn<QPoint>("expected");
        // The area runs from (100, 50) to (899, 649); the margin is 8.
        QTest::newRow("inside and free stays") << QRect(300, 200, 200, 100) << QVector<QRect>() << QPoint(300, 200);
        QTest::newRow("never placed: top-left of the screen") << QRect(0, 0, 200, 100) << QVector<QRect>()
                                                               << QPoint(692, 58);
        QTest::newRow("off the screen") << QRect(-5000, 3000, 200, 100) << QVector<QRect>() << QPoint(692, 58);
        QTest::newRow("partly outside") << QRect(850, 300, 200, 100) << QVector<QRect>() << QPoint(692, 58);
        QTest::newRow("under another panel goes below it")
            << QRect(700, 60, 200, 100) << QVector<QRect>{QRect(692, 58, 200, 300)} << QPoint(692, 366);
        QTest::newRow("right column full: beside it")
            << QRect(0, 0, 200, 300) << QVector<QRect>{QRect(692, 58, 200, 300), QRect(692, 366, 200, 280)}
            << QPoint(484, 58);
        QTest::newRow("a column kept clear at the right: left of it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(650, 50, 250, 600)} << QPoint(442, 58);
        QTest::newRow("kept clear at both sides: between")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(100, 50, 300, 600), QRect(650, 50, 250, 600)}
            << QPoint(442, 58);
        QTest::newRow("wide column kept clear: left of it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(320, 50, 580, 600)} << QPoint(112, 58);
        QTest::newRow("touching a taken edge counts as free")
            << QRect(300, 200, 200, 100) << QVector<QRect>{QRect(300, 300, 10, 10)} << QPoint(300, 200);
        QTest::newRow("larger than the area: top-right corner inside")
            << QRect(0, 0, 900, 700) << QVector<QRect>() << QPoint(100, 50);
        QTest::newRow("no free place: top-right corner")
            << QRect(0, 0, 300, 500) << QVector<QRect>{QRect(100, 50, 800, 600)} << QPoint(592, 58);
    }

    void place()
    {
        QFETCH(QRect, current);
        QFETCH(QVector<QRect>, taken);
        QFETCH(QPoint, expected);
        const QRect area(100, 50, 800, 600);
        const QPoint placed = KLPanelPlacement::Place(current, area, taken, 8);
        QCOMPARE(placed, expected);
    }

    // Panels placed one after the other never meet and all stay inside.
    void placeSeveral()
    {
        const QRect area(0, 30, 1000, 700);
        QVector<QRect> taken;
        for (const QSize& size : {QSize(250, 300), QSize(250, 200), QSize(300, 280), QSize(200, 150)})
        {
            const QRect frame(KLPanelPlacement::Place(QRect(QPoint(0, 0), size), area, taken, 8), size);
            QVERIFY(area.contains(frame));
            for (const QRect& other : qAsConst(taken))
                QVERIFY(!other.intersects(frame));
            taken << frame;
        }
    }
};

VARNEX_TEST_MAIN(TestKLPanelPlacement)
#include "tst_klpanelplacement.moc"
