// The anchor picker and its buttons: arrows for every anchor, the shrink
// flags reversing them, signals only on real changes, clicks, hover and the
// arrow drawn in the Text colour.
#include "KLAnchorLabel.h"
#include "KLAnchorSelection.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

namespace AnchorSelectionTest
{
// The position in this list equals the anchor state: row is state / 3 and column is state % 3, so
// button 5 is the right one in the middle row. The clicksChoose() test depends on that.
QList<KLAnchorLabel*> Buttons(KLAnchorSelection& picker)
{
    QList<KLAnchorLabel*> buttons = picker.findChildren<KLAnchorLabel*>();
    // Creation order is the grid order, row by row.
    return buttons;
}

// The types in grid order. As arrowDirections_data() shows, 0 is right, 1 left, 2 down, 3 up, 4
// down right, 5 up left, 6 down left and 7 up right; 8 has no arrow.
QList<int> Types(KLAnchorSelection& picker)
{
    QList<int> types;
    for (KLAnchorLabel* button : Buttons(picker))
        types << button->GetType();
    return types;
}

// A point beside the arrow's axis, just behind the centre: inside the head
// of an arrow pointing in the direction, outside one pointing away.
QPointF HeadProbe(const QPointF& direction)
{
    // Diagonals such as (1, 1) have length 1.41, so they are scaled to 1 to keep the probe at the
    // same distance for every direction. A zero direction would divide by zero.
    const double length = std::hypot(direction.x(), direction.y());
    const QPointF unit = direction / length;
    const QPointF across(-unit.y(), unit.x());
    // For (1, 0) the probe is (0.45, 0.62), for (-1, 0) it is (0.55, 0.38): opposite directions
    // give points mirrored through the centre. The sideways 0.12 keeps the probe off the arrow's
    // shaft, which would otherwise contain it whichever way the arrow points.
    return QPointF(0.5, 0.5) - 0.05 * unit + 0.12 * across;
}

// Both halves are needed: the first alone would also accept a shape covering both probes. An empty
// path fails the first.
bool PointsTo(const QPainterPath& arrow, const QPointF& direction)
{
    return arrow.contains(HeadProbe(direction)) && !arrow.contains(HeadProbe(-direction));
}
} // namespace AnchorSelectionTest

class tst_AnchorSelection : public QObject
{
    Q_OBJECT
private slots:
    void startsAtCentre()
    {
        KLAnchorSelection picker(nullptr);
        QCOMPARE(picker.GetState(), 4);
        // With the anchor in the centre all eight neighbours point away from it, and the anchor
        // itself has type 8.
        QCOMPARE(AnchorSelectionTest::Types(picker), QList<int>({5, 3, 7, 1, 8, 0, 6, 2, 4}));
        QCOMPARE(AnchorSelectionTest::Buttons(picker).size(), 9);
    }

    void arrowsOfEveryAnchor_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("types");
        // The anchor's direct neighbours point away from it and the rest stay empty. For state 0
        // that is button 1 to the right (0), button 3 below (2) and button 4 on the diagonal (4).
        // State 4 has no row because it is the starting state, and setting it would emit nothing.
        QTest::newRow("left top") << 0 << QList<int>({8, 0, 8, 2, 4, 8, 8, 8, 8});
        QTest::newRow("centre top") << 1 << QList<int>({1, 8, 0, 6, 2, 4, 8, 8, 8});
        QTest::newRow("right top") << 2 << QList<int>({8, 1, 8, 8, 6, 2, 8, 8, 8});
        QTest::newRow("left centre") << 3 << QList<int>({3, 7, 8, 8, 0, 8, 2, 4, 8});
        QTest::newRow("right centre") << 5 << QList<int>({8, 5, 3, 8, 1, 8, 8, 6, 2});
        QTest::newRow("left bottom") << 6 << QList<int>({8, 8, 8, 3, 7, 8, 8, 0, 8});
        QTest::newRow("centre bottom") << 7 << QList<int>({8, 8, 8, 5, 3, 7, 1, 8, 0});
        QTest::newRow("right bottom") << 8 << QList<int>({8, 8, 8, 8, 5, 3, 8, 1, 8});
    }

    void arrowsOfEveryAnchor()
    {
        QFETCH(int, state);
        QFETCH(QList<int>, types);
        KLAnchorSelection picker(nullptr);
        QSignalSpy changed(&picker, &KLAnchorSelection::StateChanged);
        picker.SetState(state);
        // The count is checked first, as first() below needs a recorded signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), state);
        QCOMPARE(picker.GetState(), state);
        QCOMPARE(AnchorSelectionTest::Types(picker), types);
        // Back to the centre.
        picker.SetState(4);
        // Coming back has to restore every arrow, including those that the other anchor had
        // emptied.
        QCOMPARE(AnchorSelectionTest::Types(picker), QList<int>({5, 3, 7, 1, 8, 0, 6, 2, 4}));
    }

    void currentStateSilent()
    {
        KLAnchorSelection picker(nullptr);
        QSignalSpy changed(&picker, &KLAnchorSelection::StateChanged);
        picker.SetState(4);
        QCOMPARE(changed.count(), 0);
    }

    void clicksChoose_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("emitted"); // -1: nothing
        // Button 4 is the anchor the picker starts with, so clicking it changes nothing and no
        // signal is expected.
        for (int i = 0; i < 9; ++i)
            QTest::addRow("button %d", i) << i << (i == 4 ? -1 : i);
    }

    void clicksChoose()
    {
        QFETCH(int, button);
        QFETCH(int, emitted);
        KLAnchorSelection picker(nullptr);
        picker.resize(90, 90);
        // Shown and exposed before the click, so that the buttons have their final geometry when
        // the centre of the target is taken.
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy changed(&picker, &KLAnchorSelection::StateChanged);
        KLAnchorLabel* target = AnchorSelectionTest::Buttons(picker).at(button);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        if (emitted < 0) {
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toInt(), emitted);
        }
    }

    void releaseOutsideIgnored()
    {
        KLAnchorLabel button(nullptr, 0);
        button.resize(20, 20);
        QSignalSpy clicked(&button, &KLAnchorLabel::MouseClicked);
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The button is 20 wide and covers x from 0 to 19, so 25 lies outside; a press inside is
        // not enough for a click. The corner (19, 19) below is the last pixel that still counts.
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(19, 19));
        QCOMPARE(clicked.count(), 1);
    }

    void arrowDirections_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QPointF>("direction");
        QTest::newRow("0 right") << 0 << false << false << QPointF(1, 0);
        // A flag reverses an arrow that has a part along its axis: horizontal turns 0 and 1 round,
        // vertical turns 2 and 3, and each leaves the other pair alone.
        QTest::newRow("0 horizontal left") << 0 << true << false << QPointF(-1, 0);
        QTest::newRow("0 vertical right") << 0 << false << true << QPointF(1, 0);
        QTest::newRow("1 left") << 1 << false << false << QPointF(-1, 0);
        QTest::newRow("1 horizontal right") << 1 << true << false << QPointF(1, 0);
        QTest::newRow("2 down") << 2 << false << false << QPointF(0, 1);
        QTest::newRow("2 vertical up") << 2 << false << true << QPointF(0, -1);
        QTest::newRow("2 horizontal down") << 2 << true << false << QPointF(0, 1);
        QTest::newRow("3 up") << 3 << false << false << QPointF(0, -1);
        QTest::newRow("3 vertical down") << 3 << false << true << QPointF(0, 1);
        QTest::newRow("4 down right") << 4 << false << false << QPointF(1, 1);
        // A diagonal is reversed as a whole by either flag, not mirrored along one axis: down
        // right (1, 1) becomes up left (-1, -1), not down left.
        QTest::newRow("4 horizontal up left") << 4 << true << false << QPointF(-1, -1);
        QTest::newRow("4 vertical up left") << 4 << false << true << QPointF(-1, -1);
        // Two flags do not cancel each other out; the diagonal is reversed once.
        QTest::newRow("4 both up left") << 4 << true << true << QPointF(-1, -1);
        QTest::newRow("5 up left") << 5 << false << false << QPointF(-1, -1);
        QTest::newRow("5 vertical down right") << 5 << false << true << QPointF(1, 1);
        QTest::newRow("6 down left") << 6 << false << false << QPointF(-1, 1);
        QTest::newRow("6 horizontal up right") << 6 << true << false << QPointF(1, -1);
        QTest::newRow("7 up right") << 7 << false << false << QPointF(1, -1);
        QTest::newRow("7 vertical down left") << 7 << false << true << QPointF(-1, 1);
    }

    void arrowDirections()
    {
        QFETCH(int, type);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        QFETCH(QPointF, direction);
        KLAnchorLabel button(nullptr, type);
        button.SetHorizontal(horizontal);
        button.SetVertical(vertical);
        QVERIFY(AnchorSelectionTest::PointsTo(button.GetArrow(), direction));
        QVERIFY(button.GetArrow().boundingRect().intersects(QRectF(0, 0, 1, 1)));
    }

    void emptyArrow()
    {
        KLAnchorLabel button(nullptr, 8);
        QVERIFY(button.GetArrow().isEmpty());
        // A flag has nothing to reverse here and must not bring an arrow into being.
        button.SetHorizontal(true);
        QVERIFY(button.GetArrow().isEmpty());
    }

    void shrinkReversesAroundTopLeft()
    {
        KLAnchorSelection picker(nullptr);
        picker.SetState(0);
        QSignalSpy changed(&picker, &KLAnchorSelection::StateChanged);
        // The flag changes the drawing of the arrows but not the anchor, hence no signal and the
        // same state.
        picker.ShrinkHorizontal(true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(picker.GetState(), 0);
        const QList<KLAnchorLabel*> buttons = AnchorSelectionTest::Buttons(picker);
        // From state 0, button 1 (right) now points left and button 4 (down right) points up left,
        // while button 3 (down) is unaffected by the horizontal flag.
        QVERIFY(AnchorSelectionTest::PointsTo(buttons.at(1)->GetArrow(), QPointF(-1, 0)));
        QVERIFY(AnchorSelectionTest::PointsTo(buttons.at(3)->GetArrow(), QPointF(0, 1)));
        QVERIFY(AnchorSelectionTest::PointsTo(buttons.at(4)->GetArrow(), QPointF(-1, -1)));
    }

    void sameShrinkChangesNothing()
    {
        KLAnchorSelection picker(nullptr);
        // Copies of the paths, taken before any flag is touched, serve as the reference for both
        // comparisons below.
        QList<QPainterPath> before;
        for (KLAnchorLabel* button : AnchorSelectionTest::Buttons(picker))
            before << button->GetArrow();
        picker.ShrinkHorizontal(false);
        picker.ShrinkVertical(false);
        const QList<KLAnchorLabel*> buttons = AnchorSelectionTest::Buttons(picker);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons.at(i)->GetArrow(), before.at(i));
        // Set and cleared again: the arrows are as they were.
        picker.ShrinkVertical(true);
        // Button 7 has type 2, down, around the centre anchor; pointing up proves that the flag
        // took effect before it is cleared again.
        QVERIFY(AnchorSelectionTest::PointsTo(buttons.at(7)->GetArrow(), QPointF(0, -1)));
        picker.ShrinkVertical(false);
        for (int i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons.at(i)->GetArrow(), before.at(i));
    }

    void hoverFlag()
    {
        KLAnchorLabel button(nullptr, 3);
        QVERIFY(!button.IsHovered());
        QEvent enter(QEvent::Enter);
        // Sent directly, so the flag can be read right after and the real cursor position plays no
        // part.
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.IsHovered());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.IsHovered());
    }

    void arrowInTextColour()
    {
        KLAnchorLabel button(nullptr, 3);
        QPalette palette = button.palette();
        palette.setColor(QPalette::Text, Qt::red);
        button.setPalette(palette);
        button.resize(40, 40);
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background that render() draws by default, so
        // the image stays transparent wherever the button itself paints nothing.
        button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Up: the head spans (0.5, 0.3) and the tail (0.5, 0.8).
        for (const QPoint& p : {QPoint(20, 12), QPoint(20, 32)}) {
            // Arrow coordinates run from 0 to 1 over the button: at 40 pixels, (0.5, 0.3) becomes
            // (20, 12) and (0.5, 0.8) becomes (20, 32). The limits leave room for blended edges.
            const QRgb pixel = image.pixel(p);
            QVERIFY(qRed(pixel) > 200 && qGreen(pixel) < 50 && qBlue(pixel) < 50);
        }
    }
};

VARNEX_TEST_MAIN(tst_AnchorSelection)
#include "tst_anchorselection.moc"
