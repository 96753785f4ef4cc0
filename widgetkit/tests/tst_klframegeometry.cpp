// Frame arithmetic of the kit's windows: hit codes, cursor kinds and resize clamps.
#include "KLFrameGeometry.h"

using namespace KLFrameGeometry;

// Checks three kinds of frame arithmetic: which edge a point hits, which cursor kind belongs to an
// edge, and what rectangle a drag produces. The hit and resize tests are table-driven: Qt Test
// calls the slot ending in _data first and then runs its partner once per row. Both use the same
// 300 by 200 frame at (100, 100). QRect counts its last pixel as part of the rectangle, so the
// right and bottom edges lie at 399 and 299, not 400 and 300.
class TestKLFrameGeometry : public QObject
{
    Q_OBJECT
private slots:
    void hitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("widthFixed");
        QTest::addColumn<bool>("heightFixed");
        // The edge travels as a plain int, so rows cast the enumerator and hitTest fetches the
        // same type; QFETCH needs the column's exact type.
        QTest::addColumn<int>("edge");
        // Frame from (100, 100) to (399, 299) inclusive.
        QTest::newRow("left band") << QPoint(103, 200) << false << false << int(Left);
        QTest::newRow("left band outer pixel") << QPoint(100, 200) << false << false << int(Left);
        // The left band is five pixels wide, 100 to 104; the next row, at 105, already counts as
        // inside.
        QTest::newRow("left band limit") << QPoint(104, 200) << false << false << int(Left);
        QTest::newRow("inside") << QPoint(105, 200) << false << false << int(None);
        QTest::newRow("right band") << QPoint(397, 150) << false << false << int(Right);
        QTest::newRow("bottom band") << QPoint(250, 296) << false << false << int(Bottom);
        QTest::newRow("top band") << QPoint(250, 102) << false << false << int(Top);
        QTest::newRow("bottom-left corner") << QPoint(101, 298) << false << false << int(BottomLeft);
        QTest::newRow("bottom-right corner") << QPoint(398, 298) << false << false << int(BottomRight);
        QTest::newRow("top-left corner") << QPoint(101, 101) << false << false << int(TopLeft);
        QTest::newRow("top-right corner") << QPoint(398, 101) << false << false << int(TopRight);
        QTest::newRow("outside") << QPoint(99, 200) << false << false << int(None);
        // A fixed dimension hands over to the 8-pixel corner squares.
        QTest::newRow("fixed width, left near bottom") << QPoint(103, 293) << true << false << int(Bottom);
        // Without the fixed width this point is a plain Left hit. At y 200 it is far from both
        // corners, so no other edge takes over.
        QTest::newRow("fixed width, left middle") << QPoint(103, 200) << true << false << int(None);
        QTest::newRow("fixed width, top-right corner") << QPoint(398, 101) << true << false << int(Top);
        // The point is five pixels from the right edge and two from the bottom. Height cannot
        // change, so the corner square yields Right alone.
        QTest::newRow("fixed height, bottom near right") << QPoint(394, 297) << false << true << int(Right);
        QTest::newRow("fixed height, top-left corner") << QPoint(101, 101) << false << true << int(Left);
        QTest::newRow("both fixed, corner") << QPoint(101, 298) << true << true << int(None);
        QTest::newRow("fixed width, right band middle") << QPoint(397, 150) << true << false << int(None);
    }

    void hitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, widthFixed);
        QFETCH(bool, heightFixed);
        QFETCH(int, edge);
        QCOMPARE(HitTest(QRect(100, 100, 300, 200), point, widthFixed, heightFixed), edge);
    }

    void hoverKinds()
    {
        // Indexed by edge code, 0 to 8. Kinds 1 to 4 occur twice, because opposite edges and
        // opposite corners share a cursor; kind 0 occurs once.
        const int kinds[] = {0, 1, 1, 2, 3, 4, 2, 4, 3};
        for (int edge = 0; edge <= 8; ++edge)
            QCOMPARE(HoverKind(edge), kinds[edge]);
    }

    void resize_data()
    {
        QTest::addColumn<int>("edge");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QRect>("expected");
        // Frame (100, 100)-(399, 299), minimum 120 by 80.
        QTest::newRow("left outwards") << int(Left) << QPoint(102, 200) << QPoint(52, 200)
                                       << QRect(QPoint(50, 100), QPoint(399, 299));
        // Following the cursor would put the left edge at 388. The right edge stays at 399 and the
        // minimum width is 120, so the left edge stops at 399 - 120 + 1 = 280.
        QTest::newRow("left past the minimum") << int(Left) << QPoint(102, 200) << QPoint(390, 200)
                                               << QRect(QPoint(280, 100), QPoint(399, 299));
        // Here the left edge is the anchor: the right one stops at 100 + 120 - 1 = 219.
        QTest::newRow("right inwards past the minimum") << int(Right) << QPoint(398, 200) << QPoint(110, 200)
                                                        << QRect(QPoint(100, 100), QPoint(219, 299));
        QTest::newRow("top past the minimum") << int(Top) << QPoint(200, 101) << QPoint(200, 290)
                                              << QRect(QPoint(100, 220), QPoint(399, 299));
        QTest::newRow("bottom outwards") << int(Bottom) << QPoint(200, 297) << QPoint(200, 347)
                                         << QRect(QPoint(100, 100), QPoint(399, 349));
        QTest::newRow("bottom-right corner") << int(BottomRight) << QPoint(397, 297) << QPoint(407, 317)
                                             << QRect(QPoint(100, 100), QPoint(409, 319));
        // Both axes clamp independently against the fixed bottom-right corner: 399 - 119 = 280
        // across and 299 - 79 = 220 down.
        QTest::newRow("top-left corner clamped") << int(TopLeft) << QPoint(101, 101) << QPoint(500, 500)
                                                 << QRect(QPoint(280, 220), QPoint(399, 299));
        QTest::newRow("no edge") << int(None) << QPoint(200, 200) << QPoint(300, 300)
                                 << QRect(QPoint(100, 100), QPoint(399, 299));
    }

    void resize()
    {
        QFETCH(int, edge);
        QFETCH(QPoint, press);
        QFETCH(QPoint, cursor);
        QFETCH(QRect, expected);
        const QRect frame(100, 100, 300, 200);
        // The offset is taken once, at the press, and keeps the grabbed pixel under the cursor. A
        // press at 102 dragged to 52 therefore moves the left edge from 100 to 50, not to 52.
        const QPoint offset = ResizeOffset(edge, frame, press);
        QCOMPARE(ResizedFrame(frame, edge, offset, cursor, QSize(120, 80)), expected);
    }
};

VARNEX_TEST_MAIN(TestKLFrameGeometry)
#include "tst_klframegeometry.moc"
