/*
 * Checks that a polyline's vertices, control nodes, outline and bounds stay in step while points
 * are added, inserted, removed, dragged and cleared. A vertex is represented by a control node
 * that is a child of the item, so many checks compare the node list or the points with the
 * elements of the path. The polygon is tested only where it differs, in the line that closes its
 * outline. Mouse tests need a scene and edit mode, which shows the nodes and ends on deselection.
 */
#include "ControlNode.h"
#include "LogCapture.h"
#include "PolygonItem.h"
#include "PolylineItem.h"
#include "SceneMouse.h"

#include <QtWidgets/QGraphicsScene>

namespace
{
// Gives one point per path element and drops the element type. That suits outlines made of
// straight lines; a curve would also yield its control points.
QList<QPointF> outlinePoints(const QPainterPath& path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

// A polyline with a hairline pen, so that its bounding rectangle is its vertex bounds.
PolylineItem* hairlinePolyline()
{
    // The caller owns the new item and must give it to a smart pointer or a scene.
    auto* item = new PolylineItem;
    item->setPen(QPen(Qt::black, 0));
    return item;
}
} // namespace

class TestPolylineItem : public QObject
{
    Q_OBJECT

private slots:
    void newPolyline()
    {
        std::unique_ptr<PolylineItem> item(hairlinePolyline());
        QCOMPARE(item->count(), 0);
        QVERIFY(item->geometryPath().isEmpty());
        // An item without vertices still has to answer such queries, here with a zero rectangle at
        // the origin.
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 0, 0));
        QCOMPARE(item->serializedSize(), 92u);
        QVERIFY(item->getPoints().isEmpty());
        QCOMPARE(item->geometryType(), 4);
    }

    void boundsSequence()
    {
        std::unique_ptr<PolylineItem> item(hairlinePolyline());
        // The returned node is a child of the item and sits on the vertex. It stays hidden until
        // edit mode is switched on.
        ControlNode* node = item->addPoint(QPointF(5, 5));
        QCOMPARE(node->parentItem(), item.get());
        QCOMPARE(node->pos(), QPointF(5, 5));
        QVERIFY(!node->isVisible());
        // A single vertex gives a rectangle without size at that vertex. Bounds that started from
        // the origin would wrongly report (0, 0, 5, 5).
        QCOMPARE(item->boundingRect(), QRectF(5, 5, 0, 0));
        item->addPoint(QPointF(15, 25));
        QCOMPARE(item->boundingRect(), QRectF(5, 5, 10, 20));
        // Inserting before the first vertex widens the bounds to the left and top: x now runs from
        // -5 to 15 and y from 0 to 25.
        QVERIFY(item->insertBefore(0, QPointF(-5, 0)));
        QCOMPARE(item->boundingRect(), QRectF(-5, 0, 20, 25));
        QCOMPARE(item->getPoints(), (QList<QPointF>{{-5, 0}, {5, 5}, {15, 25}}));
        QCOMPARE(outlinePoints(item->geometryPath()), item->getPoints());
    }

    void insertBeforeRanges_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<QPointF>>("vertices");

        const QPointF p(0, 0), q(10, 0), a(1, 1), b(2, 2);
        QTest::newRow("front") << 0 << QList<QPointF>{a} << true << QList<QPointF>{a, p, q};
        // An index equal to the number of vertices is allowed and appends. The two rows after it,
        // 3 and -1, must be refused and leave the vertices as they were.
        QTest::newRow("append") << 2 << QList<QPointF>{a} << true << QList<QPointF>{p, q, a};
        QTest::newRow("past the end") << 3 << QList<QPointF>{a} << false << QList<QPointF>{p, q};
        QTest::newRow("negative") << -1 << QList<QPointF>{a} << false << QList<QPointF>{p, q};
        QTest::newRow("two in the middle") << 1 << QList<QPointF>{a, b} << true << QList<QPointF>{p, a, b, q};
    }

    void insertBeforeRanges()
    {
        QFETCH(int, index);
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, result);
        QFETCH(QList<QPointF>, vertices);

        QGraphicsScene scene;
        SceneMouse mouse(scene);
        PolylineItem* item = hairlinePolyline();
        scene.addItem(item);
        item->addPoints({QPointF(0, 0), QPointF(10, 0)});
        // One-point rows use the overload for a single point and the last row the one for a list,
        // so the refused indexes are tried on the former only.
        const bool inserted =
            points.size() == 1 ? item->insertBefore(index, points.first()) : item->insertBefore(index, points);
        QCOMPARE(inserted, result);
        QCOMPARE(item->getPoints(), vertices);
        QCOMPARE(item->controlNodes().size(), vertices.size());
        QCOMPARE(outlinePoints(item->geometryPath()), vertices);

        // A right drag on a node still turns the item.
        item->editActivate(true);
        // The vertex (10, 0) is part of the result in every row, so there is always a node to
        // press, whatever was inserted around it.
        mouse.press(QPointF(10, 0), Qt::RightButton);
        mouse.move(QPointF(5, 40), Qt::RightButton);
        mouse.release(QPointF(5, 40), Qt::RightButton, Qt::RightButton);
        QVERIFY(!item->transform().isIdentity());
    }

    void removePoints()
    {
        std::unique_ptr<PolylineItem> item(hairlinePolyline());
        const QList<ControlNode*> nodes = item->addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        // With three vertices the valid indexes are 0 to 2, so 3 and -1 are refused.
        QVERIFY(!item->removePoint(3));
        QVERIFY(!item->removePoint(-1));
        QVERIFY(item->removePoint(nodes[1]));
        QCOMPARE(item->getPoints(), (QList<QPointF>{{0, 0}, {10, 10}}));
        QVERIFY(!item->removePoint(static_cast<ControlNode*>(nullptr)));
        PolylineItem other;
        ControlNode* foreign = other.addPoint(QPointF(1, 1));
        // A node of another polyline is refused like the null pointer above; only the item's own
        // nodes can be removed.
        QVERIFY(!item->removePoint(foreign));
        QVERIFY(item->removePoint(0));
        // After the first removal the remaining vertex moves down to index 0, so the same index
        // empties the item. Bounds and outline then match those of a new polyline.
        QVERIFY(item->removePoint(0));
        QVERIFY(item->geometryPath().isEmpty());
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 0, 0));
    }

    void outlines()
    {
        PolylineItem polyline;
        PolygonItem polygon;
        const QList<QPointF> vertices{{0, 0}, {10, 0}, {10, 10}};
        polyline.addPoints(vertices);
        polygon.addPoints(vertices);
        QCOMPARE(outlinePoints(polyline.geometryPath()), vertices);
        // The polygon's path has a fourth element that repeats the first vertex, and the next
        // check confirms that it is a line. The polyline stays open.
        QCOMPARE(outlinePoints(polygon.geometryPath()), (vertices + QList<QPointF>{{0, 0}}));
        QCOMPARE(polygon.geometryPath().elementAt(3).type, QPainterPath::LineToElement);
        QCOMPARE(polygon.geometryType(), 5);
    }

    void appendedOutlineEqualsRebuilt()
    {
        PolylineItem lasso;
        QList<QPointF> points;
        for (int i = 0; i < 50; ++i)
        {
            // Integer arithmetic makes x run through 0 to 6 while y grows by one every third
            // point. Neighbours always differ, so no vertex is dropped from the path as a repeat.
            points.append(QPointF(i % 7, i / 3));
            lasso.addPoint(points.last());
        }
        // The reference is built in one go. Its loop starts with the first vertex again, but a
        // lineTo to the current position adds no element.
        QPainterPath rebuilt;
        rebuilt.moveTo(points.first());
        for (const QPointF& p : points)
            rebuilt.lineTo(p);
        QCOMPARE(lasso.geometryPath(), rebuilt);
    }

    void invisibleItemKeepsOutline()
    {
        QGraphicsScene scene;
        PolylineItem* item = hairlinePolyline();
        scene.addItem(item);
        item->addPoints({QPointF(0, 0), QPointF(10, 0)});
        item->hide();
        item->addPoint(QPointF(20, 20));
        // While the item is hidden the new vertex is stored but the outline keeps its two
        // elements.
        QCOMPARE(item->geometryPath().elementCount(), 2);
        item->show();
        // The next point added after show brings the outline up to date, including (20, 20), which
        // was added while hidden. All four vertices are expected.
        item->addPoint(QPointF(30, 20));
        QCOMPARE(outlinePoints(item->geometryPath()), item->getPoints());
    }

    void editModeDrag()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        PolylineItem* item = hairlinePolyline();
        scene.addItem(item);
        const QList<ControlNode*> nodes = item->addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        item->setSelected(true);
        item->editActivate(true);
        QVERIFY(nodes[2]->isVisible());
        QVERIFY(!(item->flags() & QGraphicsItem::ItemIsMovable));

        // Dragging a node moves its vertex, and the outline and bounds must follow: the far corner
        // goes from (10, 10) to (20, 30).
        mouse.drag(QPointF(10, 10), QPointF(20, 30), Qt::LeftButton);
        QCOMPARE(item->getPoints().last(), QPointF(20, 30));
        QCOMPARE(outlinePoints(item->geometryPath()).last(), QPointF(20, 30));
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 20, 30));

        item->setSelected(false);
        QVERIFY(!nodes[2]->isVisible());
        QVERIFY(item->flags() & QGraphicsItem::ItemIsMovable);
    }

    void clearForgetsEverything()
    {
        PolylineItem item;
        item.addPoints({QPointF(0, 0), QPointF(10, 0)});
        item.editActivate(true);
        item.clear();
        QCOMPARE(item.count(), 0);
        QVERIFY(item.controlNodes().isEmpty());
        // Edit mode was on before clear. A hidden node on the new vertex shows that clear ended
        // the mode as well as removing the points.
        item.addPoint(QPointF(3, 3));
        QVERIFY(!item.controlNodes().first()->isVisible());
    }
};

VARNEX_TEST_MAIN(TestPolylineItem)
#include "tst_polylineitem.moc"
