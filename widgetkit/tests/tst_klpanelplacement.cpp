// Where floating panels go: inside the area, clear of the taken rectangles,
// and left alone where they already stand so.
#include "KLPanelPlacement.h"

// addColumn and QFETCH carry values through Qt's meta-type system, so a column type it does not
// know has to be declared before its first use here.
Q_DECLARE_METATYPE(QVector<QRect>)
Q_DECLARE_METATYPE(Qt::Edge)

class TestKLPanelPlacement : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a panel's current frame, the rectangles already taken and the edge to start
    // from, with the top-left point that place() expects back. QRect counts its right and bottom
    // edges inclusively, so sums are easiest with the exclusive ends: x 900 and y 650.
    void place_data()
    {
        QTest::addColumn<QRect>("current");
        QTest::addColumn<QVector<QRect>>("taken");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<Qt::Edge>("side");
        // The area runs from (100, 50) to (899, 649); the margin is 8.
        QTest::newRow("inside and free stays") << QRect(300, 200, 200, 100) << QVector<QRect>() << QPoint(300, 200) << Qt::RightEdge;
        // A frame at (0, 0) lies outside the area, so it is placed afresh: x is 900 - 8 - 200 =
        // 692 and y is 50 + 8 = 58.
        QTest::newRow("never placed: top-left of the screen") << QRect(0, 0, 200, 100) << QVector<QRect>()
                                                               << QPoint(692, 58) << Qt::RightEdge;
        QTest::newRow("off the screen") << QRect(-5000, 3000, 200, 100) << QVector<QRect>() << QPoint(692, 58) << Qt::RightEdge;
        // The frame would reach x 1050. Being partly inside is not enough to stay, and the panel
        // goes to the starting corner instead of being pushed in by the shortest way.
        QTest::newRow("partly outside") << QRect(850, 300, 200, 100) << QVector<QRect>() << QPoint(692, 58) << Qt::RightEdge;
        // The taken panel ends at y 358, and the margin of 8 is kept between panels too, which
        // gives 366.
        QTest::newRow("under another panel goes below it")
            << QRect(700, 60, 200, 100) << QVector<QRect>{QRect(692, 58, 200, 300)} << QPoint(692, 366) << Qt::RightEdge;
        // The second panel ends at y 646, leaving no room for another 300 below it. The next
        // column starts one margin left of the first: 692 - 8 - 200 = 484.
        QTest::newRow("right column full: beside it")
            << QRect(0, 0, 200, 300) << QVector<QRect>{QRect(692, 58, 200, 300), QRect(692, 366, 200, 280)}
            << QPoint(484, 58) << Qt::RightEdge;
        // The taken column does not stand at the margin itself, so x comes from its left edge: 650
        // - 8 - 200 = 442.
        QTest::newRow("a column kept clear at the right: left of it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(650, 50, 250, 600)} << QPoint(442, 58) << Qt::RightEdge;
        // The gap runs from x 400 to 649. The panel covers 442 to 641, which leaves 42 pixels to
        // the left column.
        QTest::newRow("kept clear at both sides: between")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(100, 50, 300, 600), QRect(650, 50, 250, 600)}
            << QPoint(442, 58) << Qt::RightEdge;
        // 320 - 8 - 200 = 112, only just inside the smallest x the margin allows, 108.
        QTest::newRow("wide column kept clear: left of it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(320, 50, 580, 600)} << QPoint(112, 58) << Qt::RightEdge;
        // The panel's last row is y 299 and the taken rectangle starts at 300, so they do not
        // intersect. The margin is used for choosing a new place, not for judging whether a panel
        // may stay.
        QTest::newRow("touching a taken edge counts as free")
            << QRect(300, 200, 200, 100) << QVector<QRect>{QRect(300, 300, 10, 10)} << QPoint(300, 200) << Qt::RightEdge;
        // Keeping to the right edge would give x = 900 - 8 - 900 = -8, outside the area. The
        // result is held at the area's own corner without the margin, and the panel runs over the
        // right and bottom edges.
        QTest::newRow("larger than the area: top-right corner inside")
            << QRect(0, 0, 900, 700) << QVector<QRect>() << QPoint(100, 50) << Qt::RightEdge;
        // With the whole area taken, the starting corner is used although it overlaps: 900 - 8 -
        // 300 = 592.
        QTest::newRow("no free place: top-right corner")
            << QRect(0, 0, 300, 500) << QVector<QRect>{QRect(100, 50, 800, 600)} << QPoint(592, 58) << Qt::RightEdge;
        // From the left edge: the same rules the other way round.
        QTest::newRow("from the left: never placed") << QRect(0, 0, 200, 100) << QVector<QRect>() << QPoint(108, 58)
                                                    << Qt::LeftEdge;
        QTest::newRow("from the left: inside and free stays")
            << QRect(300, 200, 200, 100) << QVector<QRect>() << QPoint(300, 200) << Qt::LeftEdge;
        QTest::newRow("from the left: under another panel goes below it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(108, 58, 200, 300)} << QPoint(108, 366) << Qt::LeftEdge;
        // Mirrors the full right column: 108 + 200 + 8 = 316.
        QTest::newRow("from the left: left column full: beside it")
            << QRect(0, 0, 200, 300) << QVector<QRect>{QRect(108, 58, 200, 300), QRect(108, 366, 200, 280)}
            << QPoint(316, 58) << Qt::LeftEdge;
        QTest::newRow("from the left: a column kept clear at the left: right of it")
            << QRect(0, 0, 200, 100) << QVector<QRect>{QRect(100, 50, 250, 600)} << QPoint(358, 58) << Qt::LeftEdge;
        QTest::newRow("from the left: larger than the area: top-left corner inside")
            << QRect(0, 0, 900, 700) << QVector<QRect>() << QPoint(100, 50) << Qt::LeftEdge;
        // At x 108 the panel would end at 903, beyond 900. The left margin gives way and x becomes
        // 900 - 795 = 105, while y keeps its margin.
        QTest::newRow("from the left: wider than the area less the margin: right edge inside")
            << QRect(0, 0, 795, 100) << QVector<QRect>() << QPoint(105, 58) << Qt::LeftEdge;
        QTest::newRow("from the left: no free place: top-left corner")
            << QRect(0, 0, 300, 500) << QVector<QRect>{QRect(100, 50, 800, 600)} << QPoint(108, 58) << Qt::LeftEdge;
    }

    void place()
    {
        QFETCH(QRect, current);
        QFETCH(QVector<QRect>, taken);
        QFETCH(QPoint, expected);
        QFETCH(Qt::Edge, side);
        const QRect area(100, 50, 800, 600);
        const QPoint placed = KLPanelPlacement::Place(current, area, taken, 8, side);
        QCOMPARE(placed, expected);
    }

    // A panel with a place over the area that another came or grew over
    // keeps its distance from the area's sides.
    void keep_data()
    {
        QTest::addColumn<QRect>("current");
        QTest::addColumn<QVector<QRect>>("taken");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<Qt::Edge>("side");
        // The area runs from (100, 50) to (899, 649); the margin is 8.
        QTest::newRow("free stays") << QRect(300, 200, 200, 100) << QVector<QRect>{QRect(108, 58, 150, 100)}
                                    << QPoint(300, 200) << Qt::LeftEdge;
        // The panel above now ends at y 258, so the covered one moves down to 258 + 8 = 266 and
        // keeps its x.
        QTest::newRow("grown over: down its column")
            << QRect(108, 180, 200, 200) << QVector<QRect>{QRect(108, 58, 200, 200)} << QPoint(108, 266)
            << Qt::LeftEdge;
        // The panel above now ends at y 158, which would allow y 166. A free panel is not pulled
        // up to close the gap.
        QTest::newRow("shrunk away above: stays")
            << QRect(108, 266, 200, 200) << QVector<QRect>{QRect(108, 58, 200, 100)} << QPoint(108, 266)
            << Qt::LeftEdge;
        // Below the newcomer the panel would start at y 648 and not fit, so it goes above: 500 - 8
        // - 150 = 342. Its x of 500 is kept, although that is not at an edge.
        QTest::newRow("came from below: up its column")
            << QRect(500, 400, 200, 150) << QVector<QRect>{QRect(450, 500, 300, 140)} << QPoint(500, 342)
            << Qt::LeftEdge;
        // Below the taken panel y would be 466 and the end 766, outside the area. Place would try
        // the next column at x 316; Keep goes to the far edge, x 692.
        QTest::newRow("column full: the other edge, not beside the panel")
            << QRect(108, 180, 200, 300) << QVector<QRect>{QRect(108, 58, 200, 400)} << QPoint(692, 58)
            << Qt::LeftEdge;
        QTest::newRow("from the right: column full, the left edge")
            << QRect(692, 180, 200, 300) << QVector<QRect>{QRect(692, 58, 200, 400)} << QPoint(108, 58)
            << Qt::RightEdge;
        // Neither above nor below is there room for a height of 400. The left edge is free, since
        // a panel at x 108 ends at 308, before the taken one begins at 380.
        QTest::newRow("a user's place in the middle, column full: an edge")
            << QRect(400, 100, 200, 400) << QVector<QRect>{QRect(380, 58, 250, 300)} << QPoint(108, 58)
            << Qt::LeftEdge;
        // Here Keep differs from Place: when nothing is free it returns the current position, not
        // a corner.
        QTest::newRow("no free place: stays")
            << QRect(108, 180, 300, 300) << QVector<QRect>{QRect(100, 50, 800, 400)} << QPoint(108, 180)
            << Qt::LeftEdge;
    }

    void keep()
    {
        QFETCH(QRect, current);
        QFETCH(QVector<QRect>, taken);
        QFETCH(QPoint, expected);
        QFETCH(Qt::Edge, side);
        const QRect area(100, 50, 800, 600);
        QCOMPARE(KLPanelPlacement::Keep(current, area, taken, 8, side), expected);
    }

    // Panels placed one after the other never meet and all stay inside.
    void placeSeveral_data()
    {
        QTest::addColumn<Qt::Edge>("side");
        QTest::newRow("from the right") << Qt::RightEdge;
        QTest::newRow("from the left") << Qt::LeftEdge;
    }

    void placeSeveral()
    {
        QFETCH(Qt::Edge, side);
        const QRect area(0, 30, 1000, 700);
        QVector<QRect> taken;
        for (const QSize& size : {QSize(250, 300), QSize(250, 200), QSize(300, 280), QSize(200, 150)})
        {
            // Each frame starts at (0, 0), above the area's top at y 30, so none can count as
            // already well placed and Place has to find a position for it.
            const QRect frame(KLPanelPlacement::Place(QRect(QPoint(0, 0), size), area, taken, 8, side), size);
            QVERIFY(area.contains(frame));
            for (const QRect& other : qAsConst(taken))
                QVERIFY(!other.intersects(frame));
            // Added only after the checks, since a frame in the list would intersect itself.
            taken << frame;
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
VARNEX_TEST_MAIN(TestKLPanelPlacement)
#include "tst_klpanelplacement.moc"
