/*
 * Checks rectangle and ellipse items, which keep their origin at their centre and their local
 * rectangle symmetric around it. Constructors and setRect take parent coordinates and are tested
 * for the split into position and local rectangle. Mouse tests then follow the corner nodes
 * through a left drag, which resizes, and a right drag, which rotates, and also move the item as a
 * whole. Edit mode has to be on before nodes can be dragged, and deselecting the item ends it.
 */
#include "ControlNode.h"
#include "EllipseItem.h"
#include "RectangleItem.h"
#include "SceneMouse.h"

#include <QtWidgets/QGraphicsScene>

namespace
{
bool sameTransform(const QTransform& a, const QTransform& b)
{
    const double values[][2] = {{a.m11(), b.m11()}, {a.m12(), b.m12()}, {a.m13(), b.m13()},
                                {a.m21(), b.m21()}, {a.m22(), b.m22()}, {a.m23(), b.m23()},
                                {a.m31(), b.m31()}, {a.m32(), b.m32()}, {a.m33(), b.m33()}};
    for (const auto& pair : values)
    {
        // An absolute limit is used because a quarter turn has elements that are zero, where a
        // relative comparison is of no use.
        if (qAbs(pair[0] - pair[1]) > 1e-9)
            return false;
    }
    return true;
}
} // namespace

class TestRectangleItem : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        RectangleItem item(10, 20, 100, 50, nullptr);
        // The centre is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45. The local rectangle is laid out
        // around it.
        QCOMPARE(item.pos(), QPointF(60, 45));
        QCOMPARE(item.rect(), QRectF(-50, -25, 100, 50));
        QPainterPath closed;
        closed.addPolygon(QPolygonF(QRectF(-50, -25, 100, 50)));
        QCOMPARE(item.geometryPath(), closed);
        QCOMPARE(item.controlNodes().size(), 4);
        for (ControlNode* node : item.controlNodes())
            QVERIFY(!node->isVisible());
        // Nodes are numbered from the top left by way of the top right, so 2 is the bottom right
        // corner. An index past the last node gives null.
        QCOMPARE(item.getCNodeByIndex(0)->pos(), QPointF(-50, -25));
        QCOMPARE(item.getCNodeByIndex(2)->pos(), QPointF(50, 25));
        QCOMPARE(item.getCNodeByIndex(4), nullptr);
        // This is Qt's UserType, 65536, plus the geometry type 2.
        QCOMPARE(item.type(), 65538);
        QCOMPARE(item.geometryType(), 2);
    }

    void negativeSizeMirrorsNodes()
    {
        RectangleItem item(10, 20, -100, 50, nullptr);
        QCOMPARE(item.rect(), QRectF(-50, -25, 100, 50));
        // Node 0 stays on the corner that was passed in. With a width of -100 that corner is on
        // the right, at local x = 50, while the rectangle itself is normalized.
        QCOMPARE(item.getCNodeByIndex(0)->pos(), QPointF(50, -25));
    }

    void setRectTakesParentCoordinates()
    {
        RectangleItem item;
        // The rectangle covers x from 10 to 30 and y from 30 to 40, so its centre is (20, 35).
        // Unlike the constructor, setRect does not mirror the nodes: node 1 is at the top right.
        item.setRect(QRectF(30, 40, -20, -10));
        QCOMPARE(item.pos(), QPointF(20, 35));
        QCOMPARE(item.rect(), QRectF(-10, -5, 20, 10));
        QCOMPARE(item.getCNodeByIndex(1)->pos(), QPointF(10, -5));
    }

    void cornerDragAndRelease()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* item = new RectangleItem(10, 20, 100, 50, nullptr);
        scene.addItem(item);
        item->editActivate(true);
        QVERIFY(item->getCNodeByIndex(0)->isVisible());
        QVERIFY(!(item->flags() & QGraphicsItem::ItemIsMovable));

        mouse.press(QPointF(10, 20), Qt::LeftButton);
        mouse.move(QPointF(15, 25), Qt::LeftButton);
        // During the drag node 0 follows the mouse by (5, 5), node 1 takes over its y and node 3
        // its x. The opposite node 2 stays, so the local rectangle is off centre for now.
        QCOMPARE(item->getCNodeByIndex(0)->pos(), QPointF(-45, -20));
        QCOMPARE(item->getCNodeByIndex(1)->pos(), QPointF(50, -20));
        QCOMPARE(item->getCNodeByIndex(3)->pos(), QPointF(-45, 25));
        QCOMPARE(item->getCNodeByIndex(2)->pos(), QPointF(50, 25));
        QCOMPARE(item->rect(), QRectF(-45, -20, 95, 45));

        mouse.release(QPointF(15, 25), Qt::LeftButton, Qt::LeftButton);
        // Releasing the button centres the item again. The local centre had moved by (2.5, 2.5),
        // which goes into the position, and the rectangle becomes symmetric while the dragged
        // corner stays at (15, 25) in the scene.
        QCOMPARE(item->pos(), QPointF(62.5, 47.5));
        QCOMPARE(item->rect(), QRectF(-47.5, -22.5, 95, 45));
        QCOMPARE(item->getCNodeByIndex(0)->scenePos(), QPointF(15, 25));
    }

    void rightDragRotates()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* item = new RectangleItem(10, 20, 100, 50, nullptr);
        scene.addItem(item);
        item->editActivate(true);
        ControlNode* topRight = item->getCNodeByIndex(1);
        QCOMPARE(topRight->scenePos(), QPointF(110, 20));

        // Mapped before the drag, while the item has no transform. Turning the node's local (50,
        // -25) by -90 degrees gives (-25, -50), so the node should end up under the mouse.
        const QPointF mouseAt = item->mapToScene(QPointF(-25, -50));
        mouse.press(QPointF(110, 20), Qt::RightButton);
        // The value 2 equals Qt::RightButton.
        QCOMPARE(topRight->mouseButtonState(), 2);
        mouse.move(mouseAt, Qt::RightButton);
        mouse.release(mouseAt, Qt::RightButton, Qt::RightButton);

        QVERIFY(sameTransform(item->transform(), QTransform().rotate(-90)));
        // Only the item's transform changes; the node keeps its local place and the item its
        // position, which is the pivot.
        QCOMPARE(topRight->pos(), QPointF(50, -25));
        const QPointF nodeOnScene = topRight->scenePos();
        QVERIFY(qAbs(nodeOnScene.x() - mouseAt.x()) < 1e-9 && qAbs(nodeOnScene.y() - mouseAt.y()) < 1e-9);
        QCOMPARE(item->pos(), QPointF(60, 45));
    }

    void leftDragOfItemItselfMovesIt()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* item = new RectangleItem(10, 20, 100, 50, nullptr);
        scene.addItem(item);
        // The outline is the hit shape; the left edge lies at x = 10.
        mouse.drag(QPointF(10, 45), QPointF(20, 55), Qt::LeftButton);
        QCOMPARE(item->pos(), QPointF(70, 55));
        QVERIFY(item->isSelected());
        // The selected item is raised to 1, and deselecting it below puts it back to 0.
        QCOMPARE(item->zValue(), 1.0);
        item->setSelected(false);
        QCOMPARE(item->zValue(), 0.0);
    }

    void deselectionEndsEditMode()
    {
        QGraphicsScene scene;
        auto* item = new RectangleItem(0, 0, 40, 20, nullptr);
        scene.addItem(item);
        item->setSelected(true);
        item->editActivate(true);
        // Switching the mode on twice must not need two steps to leave it: one deselection hides
        // the nodes and makes the item movable again, with the rectangle unchanged.
        item->editActivate(true);
        QVERIFY(item->getCNodeByIndex(2)->isVisible());
        item->setSelected(false);
        QVERIFY(!item->getCNodeByIndex(2)->isVisible());
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
        QCOMPARE(item->rect(), QRectF(-20, -10, 40, 20));
    }

    void ellipsePaths()
    {
        EllipseItem ellipse(0, 0, 40, 20, nullptr);
        QPainterPath expected;
        expected.addEllipse(QRectF(-20, -10, 40, 20));
        QCOMPARE(ellipse.geometryPath(), expected);
        QCOMPARE(ellipse.geometryType(), 3);

        std::unique_ptr<GeometryItem> clone(cloneEllipseItem(&ellipse));
        QVERIFY(clone);
        QCOMPARE(clone->geometryPath(), expected);
        // A clone function returns null for an item of another kind, although the ellipse is also
        // defined by a rectangle.
        QCOMPARE(cloneRectangleItem(&ellipse), nullptr);

        // The path must be built anew around the new centre, so it spans -5 to 5 in local
        // coordinates.
        ellipse.setRect(QRectF(0, 0, 10, 10));
        QPainterPath small;
        small.addEllipse(QRectF(-5, -5, 10, 10));
        QCOMPARE(ellipse.geometryPath(), small);
    }
};

VARNEX_TEST_MAIN(TestRectangleItem)
#include "tst_rectangleitem.moc"
