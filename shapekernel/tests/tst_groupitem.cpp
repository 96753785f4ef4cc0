/*
 * Checks how a group merges the outlines of its member items in list order, and what joining or
 * leaving it does to a member's parent, visibility and place in the scene. The tests hand items to
 * a group, then read back its member list and combined path; those with a scene also drive
 * selection and the mouse. One edit mode shows the members and another turns the group by its
 * corner nodes, and deselection ends either. The copy tests compare scene positions, because an
 * item copied out of a group loses the parent that placed it.
 */
#include "ControlNode.h"
#include "EllipseItem.h"
#include "GeometryGroupItem.h"
#include "PolygonItem.h"
#include "RectangleItem.h"
#include "SceneMouse.h"

#include <QtWidgets/QGraphicsScene>

// QVariant carries the test data, so the enum must be a known metatype before addColumn and QFETCH
// can use it.
Q_DECLARE_METATYPE(GeometryGroupItem::Operation)

class TestGroupItem : public QObject
{
    Q_OBJECT

private slots:
    // The large square and a small one inside it.
    void operationOrder_data()
    {
        QTest::addColumn<bool>("smallFirst");
        QTest::addColumn<GeometryGroupItem::Operation>("firstOperation");
        QTest::addColumn<GeometryGroupItem::Operation>("secondOperation");
        // Expected hit at (10, 10), which only the large square covers; innerPart is the same for
        // (50, 50), which both squares cover.
        QTest::addColumn<bool>("outerPart");
        QTest::addColumn<bool>("innerPart");
        // Cutting the small square out of the large one leaves a ring, so the middle is a miss.
        QTest::newRow("add, subtract") << false << GeometryGroupItem::Add << GeometryGroupItem::Subtract << true
                                       << false;
        // The subtraction comes first and has nothing to cut from, so the large square added after
        // it stays whole. Applying the operations in another order would give the ring of the row
        // above.
        QTest::newRow("subtract, add") << true << GeometryGroupItem::Subtract << GeometryGroupItem::Add << true
                                       << true;
        // Only the area common to both squares is left, which is the small one.
        QTest::newRow("add, intersect") << false << GeometryGroupItem::Add << GeometryGroupItem::Intersect << false
                                        << true;
        QTest::newRow("add, unite") << true << GeometryGroupItem::Add << GeometryGroupItem::Unite << true << true;
    }

    void operationOrder()
    {
        QFETCH(bool, smallFirst);
        QFETCH(GeometryGroupItem::Operation, firstOperation);
        QFETCH(GeometryGroupItem::Operation, secondOperation);
        QFETCH(bool, outerPart);
        QFETCH(bool, innerPart);

        // The large square spans 0 to 100 and the small one 25 to 75 on both axes. Both become
        // children of the group, whose destructor deletes them, so they must come from the heap.
        auto* large = new RectangleItem(0, 0, 100, 100, nullptr);
        auto* small = new RectangleItem(25, 25, 50, 50, nullptr);
        GeometryGroupItem group;
        group.addItem(smallFirst ? small : large, firstOperation);
        group.addItem(smallFirst ? large : small, secondOperation);
        QCOMPARE(group.geometryPath().contains(QPointF(10, 10)), outerPart);
        QCOMPARE(group.geometryPath().contains(QPointF(50, 50)), innerPart);
        QCOMPARE(group.itemsDesc().size(), 2);
        // The first operation is kept as given, even where it had no outline to work on.
        QCOMPARE(group.itemsDesc().first().operation, firstOperation);
    }

    void membersKeepTheirScenePlace()
    {
        QGraphicsScene scene;
        auto* group = new GeometryGroupItem;
        scene.addItem(group);
        group->setPos(30, 40);
        auto* member = new RectangleItem(0, 0, 20, 10, nullptr);
        scene.addItem(member);
        member->setTransform(QTransform().rotate(30));
        // The rectangle's origin is its centre, so (-10, -5) is its top left corner. The value is
        // taken before grouping as the reference for both later checks.
        const QPointF corner = member->mapToScene(QPointF(-10, -5));

        // The group sits at (30, 40) and the member is turned by 30 degrees. A plain change of
        // parent would shift the member by the group's offset, so its own placement has to make up
        // for that.
        group->addItem(member, GeometryGroupItem::Add);
        QCOMPARE(member->parentItem(), group);
        QVERIFY(!member->isVisible());
        const QPointF after = member->mapToScene(QPointF(-10, -5));
        QVERIFY(qAbs(after.x() - corner.x()) < 1e-9 && qAbs(after.y() - corner.y()) < 1e-9);

        group->removeItem(member);
        // Leaving the group undoes the whole change: no parent, visible again and at the same
        // scene place, with nothing left in the group's list or outline.
        QCOMPARE(member->parentItem(), nullptr);
        QVERIFY(member->isVisible());
        const QPointF back = member->mapToScene(QPointF(-10, -5));
        QVERIFY(qAbs(back.x() - corner.x()) < 1e-9 && qAbs(back.y() - corner.y()) < 1e-9);
        QVERIFY(group->itemsDesc().isEmpty());
        QVERIFY(group->geometryPath().isEmpty());
    }

    void memberAddedTwice()
    {
        auto* group = new GeometryGroupItem;
        auto* member = new RectangleItem(0, 0, 20, 10, nullptr);
        group->addItem(member, GeometryGroupItem::Add);
        // A second add of the same item is ignored and does not change its operation, which is
        // still Add below.
        group->addItem(member, GeometryGroupItem::Subtract);
        // The list form skips a duplicate and a null entry as well, and the next call shows that a
        // group refuses itself.
        group->addItems({{member, GeometryGroupItem::Add}, {nullptr, GeometryGroupItem::Add}});
        group->addItem(group, GeometryGroupItem::Add);
        QCOMPARE(group->itemsDesc().size(), 1);
        QCOMPARE(group->itemsDesc().first().operation, GeometryGroupItem::Add);
        // The total is 224, taken with the one member that got in.
        QCOMPARE(group->serializedSize(), 92u + 12u + 120u);

        // A group that holds this one cannot become its member.
        auto* outer = new GeometryGroupItem;
        // Now outer is the parent of group, so taking outer as a member of group would close a
        // loop of parents. Deleting outer also deletes group and, through it, the rectangle.
        outer->addItem(group, GeometryGroupItem::Add);
        group->addItem(outer, GeometryGroupItem::Add);
        QCOMPARE(group->itemsDesc().size(), 1);
        // Each member is deleted once.
        delete outer;
    }

    void replaceAndClear()
    {
        auto* a = new RectangleItem(0, 0, 10, 10, nullptr);
        auto* b = new EllipseItem(0, 0, 10, 10, nullptr);
        auto* c = new RectangleItem(50, 50, 10, 10, nullptr);
        GeometryGroupItem group;
        group.addItems({{a, GeometryGroupItem::Add}, {b, GeometryGroupItem::Unite}});
        // The former members come back in their old order with their operations, and c becomes the
        // only member.
        const QList<GeometryGroupItem::ItemDesc> former = group.replace(c);
        QCOMPARE(former.size(), 2);
        QCOMPARE(former[1].item, b);
        QCOMPARE(former[1].operation, GeometryGroupItem::Unite);
        QCOMPARE(a->parentItem(), nullptr);
        QCOMPARE(group.itemsDesc().size(), 1);
        QCOMPARE(group.itemsDesc().first().item, c);
        // The rectangle c covers 50 to 60 on both axes, and the group's bounds add 1 on every
        // side: 49 to 61, a width of 12.
        QCOMPARE(group.boundingRect(), QRectF(49, 49, 12, 12));
        // After replace the former members have no parent and were never in a scene, so the test
        // has to delete them itself.
        delete a;
        delete b;
        group.clear();
        QVERIFY(group.itemsDesc().isEmpty());
        QVERIFY(group.geometryPath().isEmpty());
    }

    void editObjectsAndBack()
    {
        QGraphicsScene scene;
        auto* group = new GeometryGroupItem;
        scene.addItem(group);
        auto* a = new RectangleItem(0, 0, 10, 10, nullptr);
        auto* b = new RectangleItem(20, 0, 10, 10, nullptr);
        group->addItems({{a, GeometryGroupItem::Add}, {b, GeometryGroupItem::Add}});

        // The group is not selected yet, so the call has no effect and the members stay hidden.
        group->editObjectsActivate(false);
        QVERIFY(!a->isVisible());

        group->setSelected(true);
        // Created after setSelected(true), so that the spy records only what entering and leaving
        // the mode emits.
        QSignalSpy groupSelection(group, &GeometryItem::selectionChanged);
        group->editObjectsActivate(false);
        QVERIFY(a->isVisible() && b->isVisible());
        // Entering the mode passes the selection from the group to its first member. The combined
        // outline is empty meanwhile, as the members show themselves.
        QVERIFY(a->isSelected());
        QVERIFY(!group->isSelected());
        QCOMPARE(group->selectedChilds(), 1);
        QVERIFY(group->geometryPath().isEmpty());

        // With its only selected member deselected, the group leaves the mode: it hides both
        // members and builds its outline again.
        a->setSelected(false);
        QVERIFY(!a->isVisible() && !b->isVisible());
        QVERIFY(!group->geometryPath().isEmpty());
        QCOMPARE(groupSelection.last().first().toBool(), false);
    }

    void editGroupRotatesOnRightDrag()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* group = new GeometryGroupItem;
        scene.addItem(group);
        // Zero-width pens keep a pen margin out of the bounds, so that a corner node lies exactly
        // at (40, 20).
        group->setPen(QPen(Qt::black, 0));
        auto* member = new RectangleItem(0, 0, 40, 20, nullptr);
        member->setPen(QPen(Qt::black, 0));
        group->addItem(member, GeometryGroupItem::Add);
        group->setSelected(true);
        group->editGroupActivate(false);
        // Asking for the other mode while this one is active must not replace it; the checks below
        // still find the nodes visible and the group not movable.
        group->editObjectsActivate(false);
        QVERIFY(!(group->flags() & QGraphicsItem::ItemIsMovable));

        ControlNode* bottomRight = nullptr;
        for (ControlNode* node : group->controlNodes())
        {
            QVERIFY(node->isVisible());
            QVERIFY(!node->defualtMoveEventProcess());
            // The node is found by its position, so the test does not depend on the order of the
            // nodes.
            if (node->pos() == QPointF(40, 20))
                bottomRight = node;
        }
        QVERIFY(bottomRight);

        // A left drag does nothing.
        mouse.drag(QPointF(40, 20), QPointF(60, 60), Qt::LeftButton);
        QCOMPARE(bottomRight->pos(), QPointF(40, 20));
        QVERIFY(group->transform().isIdentity());

        // The corner turns about the centre (20, 10) onto the mouse a quarter
        // turn further on.
        const QPointF mouseAt(10, 30);
        // Seen from the centre, the corner is at (20, 10). A quarter turn makes that (-10, 20),
        // which is (10, 30) in the scene. The distance is the same, so the corner can land exactly
        // on the mouse.
        mouse.press(QPointF(40, 20), Qt::RightButton);
        mouse.move(mouseAt, Qt::RightButton);
        mouse.release(mouseAt, Qt::RightButton, Qt::RightButton);
        // The centre must stay where it was; a turn about the item's origin would move it.
        const QPointF centre = group->mapToScene(QPointF(20, 10));
        QVERIFY(qAbs(centre.x() - 20) < 1e-9 && qAbs(centre.y() - 10) < 1e-9);
        const QPointF turned = group->mapToScene(QPointF(40, 20));
        QVERIFY2(qAbs(turned.x() - mouseAt.x()) < 1e-9 && qAbs(turned.y() - mouseAt.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2").arg(turned.x()).arg(turned.y())));

        group->setSelected(false);
        QVERIFY(!bottomRight->isVisible());
        QVERIFY(group->flags() & QGraphicsItem::ItemIsMovable);
    }

    void polygonCopiedOutOfGroup()
    {
        QGraphicsScene scene;
        auto* group = new GeometryGroupItem;
        scene.addItem(group);
        group->setPos(100, 50);
        group->setTransform(QTransform().rotate(45));
        auto* polygon = new PolygonItem;
        polygon->addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        polygon->setPos(5, 5);
        scene.addItem(polygon);
        group->addItem(polygon, GeometryGroupItem::Add);

        // The copy has neither parent nor scene, so the test owns it. It must carry the group's
        // offset and 45 degree turn itself to show the vertices in the same place.
        std::unique_ptr<GeometryItem> copy(clonePolygonItem(polygon));
        QVERIFY(copy);
        QCOMPARE(copy->parentItem(), nullptr);
        for (const QPointF& vertex : {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)})
        {
            const QPointF want = polygon->mapToScene(vertex);
            const QPointF got = copy->mapToScene(vertex);
            QVERIFY(qAbs(want.x() - got.x()) < 1e-9 && qAbs(want.y() - got.y()) < 1e-9);
        }
        // Three vertices give four elements, as the last one is a line back to the first vertex.
        QCOMPARE(copy->geometryPath().elementCount(), 4);
        QCOMPARE(QPointF(copy->geometryPath().elementAt(3)), QPointF(0, 0));
        for (ControlNode* node : copy->controlNodes())
            QVERIFY(!node->isVisible());
    }

    void groupCopy()
    {
        GeometryGroupItem group;
        group.addItem(new RectangleItem(0, 0, 10, 10, nullptr), GeometryGroupItem::Add);
        group.addItem(new EllipseItem(5, 5, 10, 10, nullptr), GeometryGroupItem::Subtract);
        group.setPos(3, 4);
        std::unique_ptr<GeometryItem> copy(cloneGroupItem(&group));
        auto* copiedGroup = dynamic_cast<GeometryGroupItem*>(copy.get());
        QVERIFY(copiedGroup);
        QCOMPARE(copiedGroup->itemsDesc().size(), 2);
        QCOMPARE(copiedGroup->itemsDesc()[1].operation, GeometryGroupItem::Subtract);
        // Type 3 is the ellipse, so the members were copied in order and with their kind.
        QCOMPARE(copiedGroup->itemsDesc()[1].item->geometryType(), 3);
        // The copy shows its members where the source shows them.
        const QRectF want = group.sceneTransform().map(group.geometryPath()).boundingRect();
        // The ellipse spans 5 to 15 and cuts only into the lower right of the 10 by 10 rectangle,
        // so the bounds stay 0 to 10. With the group at (3, 4), left is 3 and bottom is 14 for
        // both groups.
        const QRectF got = copiedGroup->sceneTransform().map(copiedGroup->geometryPath()).boundingRect();
        QVERIFY(qAbs(want.left() - got.left()) < 1e-9 && qAbs(want.bottom() - got.bottom()) < 1e-9);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
VARNEX_TEST_MAIN(TestGroupItem)
#include "tst_groupitem.moc"
