/*
 * Checks a control node alone and inside a scene: its defaults, the button state and signals it
 * reports, dragging, binding to another node, deletion during a press, and painting. Mouse input
 * goes through SceneMouse, so events reach the node by the scene's normal hit testing and
 * grabbing. Signals are counted with spies created just before the action under test, and painting
 * is judged by single pixels of a small image.
 */
#include "ControlNode.h"
#include "SceneMouse.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

namespace
{
// One press or release in a sequence; the test data pairs it with the button state expected right
// after it.
struct ButtonStep
{
    bool press;
    Qt::MouseButton button;
};

QImage renderNodeScene(QGraphicsScene& scene, const QColor& background)
{
    // Source and target are both 20 by 20, so one scene unit is one pixel and scene point (10, 10)
    // is the corner of pixel (10, 10).
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 20, 20), QRectF(0, 0, 20, 20));
    return image;
}
} // namespace

Q_DECLARE_METATYPE(QList<ButtonStep>)
Q_DECLARE_METATYPE(Qt::MouseButton)

class TestControlNode : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can store a signal's argument only if its type is known to the meta-type system.
    void initTestCase() { qRegisterMetaType<Qt::MouseButton>(); }

    void freshNode()
    {
        ControlNode node(nullptr);
        QCOMPARE(node.type(), 65537);
        QCOMPARE(node.zValue(), 1.0);
        QVERIFY(node.flags() & QGraphicsItem::ItemIsMovable);
        QVERIFY(node.flags() & QGraphicsItem::ItemIgnoresTransformations);
        // This flag comes with binding; a node that is bound to nothing does without scene
        // position reports.
        QVERIFY(!(node.flags() & QGraphicsItem::ItemSendsScenePositionChanges));
        QVERIFY(node.defualtMoveEventProcess());
        QCOMPARE(node.mouseButtonState(), 0);
        node.setLabel(QStringLiteral("A"), QPointF(8, 8), QFont());
        // The label at (8, 8) lies outside this rectangle, so setting a label must not widen the
        // bounds.
        QCOMPARE(node.boundingRect(), QRectF(-5, -5, 10, 10));
    }

    void hoverCursorIsShown()
    {
        ControlNode node(nullptr);
        node.setHoverCursor(QCursor(Qt::CrossCursor));
        QVERIFY(node.hasCursor());
        QCOMPARE(node.cursor().shape(), Qt::CrossCursor);
    }

    void buttons_data()
    {
        QTest::addColumn<QList<ButtonStep>>("steps");
        // The node's button state after each step: 1 while left is tracked, 2 while right is
        // tracked, 0 for neither.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("releases");

        const ButtonStep pressLeft{true, Qt::LeftButton}, releaseLeft{false, Qt::LeftButton};
        const ButtonStep pressRight{true, Qt::RightButton}, releaseRight{false, Qt::RightButton};
        const ButtonStep pressMiddle{true, Qt::MiddleButton}, releaseMiddle{false, Qt::MiddleButton};
        QTest::newRow("left") << QList<ButtonStep>{pressLeft, releaseLeft} << QList<int>{1, 0} << 1;
        QTest::newRow("right") << QList<ButtonStep>{pressRight, releaseRight} << QList<int>{2, 0} << 1;
        // The first tracked button keeps the state until it is lifted itself. Pressing and lifting
        // right in between leaves it at 1, and releaseNode comes once, at the end.
        QTest::newRow("left then right")
            << QList<ButtonStep>{pressLeft, pressRight, releaseRight, releaseLeft} << QList<int>{1, 1, 1, 0} << 1;
        QTest::newRow("right then left")
            << QList<ButtonStep>{pressRight, pressLeft, releaseLeft, releaseRight} << QList<int>{2, 2, 2, 0} << 1;
        // The middle button is not tracked, so the state stays 0, yet its release still brings one
        // releaseNode.
        QTest::newRow("middle") << QList<ButtonStep>{pressMiddle, releaseMiddle} << QList<int>{0, 0} << 1;
    }

    void buttons()
    {
        QFETCH(QList<ButtonStep>, steps);
        QFETCH(QList<int>, states);
        QFETCH(int, releases);

        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* node = new ControlNode(nullptr);
        scene.addItem(node);
        QSignalSpy released(node, &ControlNode::releaseNode);
        // Both mousePressed and mouseReleased are selected by argument list, as mousePressed
        // exists with and without the button.
        QSignalSpy pressedButtons(node, qOverload<ControlNode*, Qt::MouseButton>(&ControlNode::mousePressed));
        QSignalSpy pressedNodes(node, qOverload<ControlNode*>(&ControlNode::mousePressed));
        QSignalSpy releasedButtons(node, qOverload<ControlNode*, Qt::MouseButton>(&ControlNode::mouseReleased));

        Qt::MouseButtons held;
        QList<Qt::MouseButton> pressed, lifted;
        for (int i = 0; i < steps.size(); ++i)
        {
            const ButtonStep step = steps[i];
            if (step.press)
            {
                // The press gets the buttons held before it, since SceneMouse adds the new one;
                // the release below gets the set that still contains its button, since SceneMouse
                // takes it out.
                mouse.press(QPointF(0, 0), step.button, held);
                held |= step.button;
                pressed.append(step.button);
            }
            else
            {
                mouse.release(QPointF(0, 0), step.button, held);
                held &= ~Qt::MouseButtons(step.button);
                lifted.append(step.button);
            }
            QCOMPARE(node->mouseButtonState(), states[i]);
        }
        // A tracked button still held keeps releaseNode back.
        QCOMPARE(released.count(), releases);
        // A press is reported through both overloads, whether or not its button is tracked.
        QCOMPARE(pressedNodes.count(), pressed.size());
        QCOMPARE(pressedButtons.count(), pressed.size());
        for (int i = 0; i < pressed.size(); ++i)
        {
            QCOMPARE(pressedButtons[i][0].value<ControlNode*>(), node);
            QCOMPARE(pressedButtons[i][1].value<Qt::MouseButton>(), pressed[i]);
        }
        // Unlike releaseNode, this signal comes for every lifted button, in the order of lifting.
        QCOMPARE(releasedButtons.count(), lifted.size());
        for (int i = 0; i < lifted.size(); ++i)
            QCOMPARE(releasedButtons[i][1].value<Qt::MouseButton>(), lifted[i]);
    }

    void dragWithoutDefaultMoveProcessing()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* node = new ControlNode(nullptr);
        scene.addItem(node);
        // With the default processing off, the node reports the mouse but leaves its own position
        // to whoever listens.
        node->setDefualtMoveEventProcess(false);
        QSignalSpy moves(node, &ControlNode::nodeMouseMove);
        mouse.drag(QPointF(0, 0), QPointF(30, 20), Qt::LeftButton);
        QCOMPARE(node->pos(), QPointF(0, 0));
        QCOMPARE(moves.count(), 1);
        // The second argument carries the mouse position of the drag's single move event.
        QCOMPARE(moves[0][1].toPointF(), QPointF(30, 20));

        node->setDefualtMoveEventProcess(true);
        // The node has not moved yet, so the same starting point still hits it.
        mouse.drag(QPointF(0, 0), QPointF(30, 20), Qt::LeftButton);
        QCOMPARE(node->pos(), QPointF(30, 20));
    }

    void boundBothWaysMoveOnce()
    {
        QGraphicsScene scene;
        auto* a = new ControlNode(nullptr);
        auto* b = new ControlNode(nullptr);
        scene.addItem(a);
        scene.addItem(b);
        b->setPos(7, 7);
        // Binding aligns at once: b jumps from (7, 7) to a's position before anything is moved.
        a->bindNode(b);
        QCOMPARE(b->pos(), QPointF(0, 0));
        // The two bindings now form a cycle. A move must travel to the other node and stop there
        // instead of being passed back and forth.
        b->bindNode(a);
        QVERIFY(a->flags() & QGraphicsItem::ItemSendsScenePositionChanges);

        // Created after the binding, so the jump made by bindNode is not counted.
        QSignalSpy bMoves(b, &ControlNode::positionChanged);
        QSignalSpy aMoves(a, &ControlNode::positionChanged);
        a->setPos(10, 4);
        QCOMPARE(b->pos(), QPointF(10, 4));
        QCOMPARE(bMoves.count(), 1);
        QCOMPARE(aMoves.count(), 1);

        // Both connections are still in place.
        b->setPos(-3, 2);
        QCOMPARE(a->pos(), QPointF(-3, 2));
        // One more move each: a follows b this time, and the total goes from one to two on both
        // sides.
        QCOMPARE(aMoves.count(), 2);
        QCOMPARE(bMoves.count(), 2);
    }

    void unbindStopsScenePositionReports()
    {
        QGraphicsScene scene;
        auto* a = new ControlNode(nullptr);
        auto* b = new ControlNode(nullptr);
        scene.addItem(a);
        scene.addItem(b);
        a->bindNode(b);
        QSignalSpy reports(a, &ControlNode::scenePositionChanged);
        a->setPos(1, 1);
        QCOMPARE(reports.count(), 1);
        // With its last bound node gone, a gives up the flag that makes Qt report scene position
        // changes.
        a->unbindNode(b);
        QVERIFY(!(a->flags() & QGraphicsItem::ItemSendsScenePositionChanges));
        a->setPos(2, 2);
        QCOMPARE(reports.count(), 1);
        // The released node stays where the last shared move left it and does not return to an
        // earlier place.
        QCOMPARE(b->pos(), QPointF(1, 1));
    }

    void deletedWhilePressedLeavesNoGrabber()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* node = new ControlNode(nullptr);
        scene.addItem(node);
        // A press that the node accepts makes it the scene's mouse grabber, and no release follows
        // here.
        mouse.press(QPointF(0, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(scene.mouseGrabberItem(), node);
        QSignalSpy released(node, &ControlNode::releaseNode);
        // Deletion has to finish the press: releaseNode is still emitted once, and the grab is
        // given up. A grabber left behind would receive the next press in place of the item under
        // the mouse.
        delete node;
        QCOMPARE(released.count(), 1);
        QCOMPARE(scene.mouseGrabberItem(), nullptr);
        // The scene goes on taking presses.
        auto* other = new ControlNode(nullptr);
        scene.addItem(other);
        mouse.press(QPointF(0, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(scene.mouseGrabberItem(), other);
    }

    void rendersDisc()
    {
        QGraphicsScene scene;
        auto* node = new ControlNode(nullptr);
        scene.addItem(node);
        // The node reaches 5 units from its centre, so pixels (2, 2) and (10, 17) lie outside it
        // and must keep the background.
        node->setPos(10, 10);
        const QImage image = renderNodeScene(scene, Qt::white);
        const QColor centre = image.pixelColor(10, 10);
        // Compares channels and not an exact colour, so the shade may change as long as it stays
        // bluish.
        QVERIFY2(centre.blue() > centre.red(), qPrintable(centre.name()));
        QVERIFY(centre != QColor(Qt::white));
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(10, 17), QColor(Qt::white));
    }

    void inverseColour_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("line");
        QTest::newRow("over white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("over black") << QColor(Qt::black) << QColor(Qt::white);
    }

    void inverseColour()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, line);
        QGraphicsScene scene;
        auto* node = new ControlNode(nullptr);
        scene.addItem(node);
        node->setPos(10, 10);
        QPainterPath bar;
        // Seen from a node at (10, 10), y 0.5 is the middle of pixel row 10, and the bar runs from
        // x 4 to x 16. The line therefore covers pixel (10, 10) fully.
        bar.moveTo(-6, 0.5);
        bar.lineTo(6, 0.5);
        node->setShape(bar);
        // Neither colour may show up: with the inverse colour on, the line takes the opposite of
        // what lies beneath it.
        node->setColor(Qt::green, Qt::red);
        node->useInverseColor(true);
        const QImage image = renderNodeScene(scene, background);
        QCOMPARE(image.pixelColor(10, 10), line);
        // Four rows below the bar nothing is drawn, so the background must not be inverted there.
        QCOMPARE(image.pixelColor(10, 14), background);
    }
};

VARNEX_TEST_MAIN(TestControlNode)
#include "tst_controlnode.moc"
