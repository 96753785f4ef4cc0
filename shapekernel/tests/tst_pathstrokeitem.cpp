/*
 * Checks that a stroked path is drawn one pixel thin whatever the width of its pen, while that
 * width still shapes where the item can be hit. Drawing is tested by rendering a scene into a
 * small image and counting changed pixels in one column. Hit tests ask for the shape directly,
 * both as a stroke and as a bounding rectangle. The last test drags the movable variant with the
 * mouse and reads the positions it signals.
 */
#include "PathStrokeElement.h"
#include "PathStrokeItem.h"
#include "SceneMouse.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

namespace
{
// Source and target are the same 40 by 40 area, so one scene unit is one pixel. The background is
// filled in first because the inverse colour depends on what lies under the line.
QImage renderStrokeScene(QGraphicsScene& scene, const QColor& background)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 40));
    return image;
}

QPainterPath horizontalLine()
{
    // At y = 20.5 the line runs through the middle of pixel row 20, so a one-wide stroke covers
    // that row alone. At y = 20 it would straddle two rows.
    QPainterPath line;
    line.moveTo(5, 20.5);
    line.lineTo(35, 20.5);
    return line;
}

// For a horizontal line this count is its drawn thickness in pixels.
int markedRows(const QImage& image, int column, const QColor& background)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += image.pixelColor(column, y) != background ? 1 : 0;
    return rows;
}
} // namespace

class TestPathStrokeItem : public QObject
{
    Q_OBJECT

private slots:
    void widePenDrawsHairline()
    {
        QGraphicsScene scene;
        auto* item = new PathStrokeItem(horizontalLine(), nullptr);
        item->setPen(QPen(Qt::black, 5));
        scene.addItem(item);
        const QImage image = renderStrokeScene(scene, Qt::white);
        QCOMPARE(markedRows(image, 20, Qt::white), 1);
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::black));

        // The hit shape is the 1-wide stroke of the pen-wide shape.
        const QPainterPath hit = item->shape();
        // A 5-wide pen reaches 2.5 to either side of 20.5, so its lower edge is at 23. Hits lie on
        // the line itself and within half a unit of that edge; 22 falls between the two and 26
        // beyond.
        QVERIFY(hit.contains(QPointF(20, 20.5)));
        QVERIFY(hit.contains(QPointF(20, 23)));
        QVERIFY(!hit.contains(QPointF(20, 22)));
        QVERIFY(!hit.contains(QPointF(20, 26)));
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
        auto* item = new PathStrokeItem(nullptr);
        item->setPath(horizontalLine());
        item->setPen(QPen(Qt::red, 3));
        item->useInverseColor(true);
        // Called twice on purpose: the setting is a state and not a toggle, so the second call
        // must not switch it off.
        item->useInverseColor(true);
        scene.addItem(item);
        const QImage image = renderStrokeScene(scene, background);
        // The red of the pen does not show, as the colour comes from the background: black over
        // white and white over black.
        QCOMPARE(image.pixelColor(20, 20), line);
        QCOMPARE(markedRows(image, 20, background), 1);
    }

    void boundingRectangleHits()
    {
        PathStrokeItem item(horizontalLine(), nullptr);
        QPainterPath corner;
        corner.moveTo(0, 0);
        corner.lineTo(30, 0);
        corner.lineTo(30, 30);
        item.setPath(corner);
        // The path is an open corner along the top and right sides. The point (10, 20) is away
        // from both sides, and also outside the triangle that closing the path would give, but
        // inside its bounding rectangle.
        QVERIFY(!item.shape().contains(QPointF(10, 20)));
        item.setShapeAsBoundRect(true);
        QVERIFY(item.shape().contains(QPointF(10, 20)));

        // A wide pen: the rectangle is the one the thin stroke spans.
        PathStrokeItem wide(corner, nullptr);
        wide.setPen(QPen(Qt::black, 5));
        const QRectF thin = wide.boundingRect();
        // A separate item has the rectangle mode switched on before its bounds are first asked
        // for. The mode may change what is hit, but not the bounds.
        PathStrokeItem wideByRect(corner, nullptr);
        wideByRect.setPen(QPen(Qt::black, 5));
        wideByRect.setShapeAsBoundRect(true);
        QCOMPARE(wideByRect.boundingRect(), thin);
        QVERIFY(wideByRect.shape().contains(QPointF(10, 20)));
    }

    void elementReportsMoves()
    {
        QGraphicsScene scene;
        SceneMouse mouse(scene);
        auto* sibling = new PathStrokeItem(nullptr);
        scene.addItem(sibling);
        QPainterPath box;
        box.addRect(0, 0, 20, 20);
        auto* element = new PathStrokeElement(box, nullptr);
        // Needed for the press at (10, 10): it is in the middle of the box, where the stroke shape
        // would not be hit.
        element->setShapeAsBoundRect(true);
        scene.addItem(element);
        // This places the element in front of items at Qt's default value of 0.
        QCOMPARE(element->zValue(), 1.0);
        QVERIFY(element->flags() & QGraphicsItem::ItemIsMovable);

        QSignalSpy moves(element, &PathStrokeElement::positionChanged);
        mouse.press(QPointF(10, 10), Qt::LeftButton);
        mouse.move(QPointF(15, 12), Qt::LeftButton);
        mouse.move(QPointF(25, 30), Qt::LeftButton);
        mouse.release(QPointF(25, 30), Qt::LeftButton, Qt::LeftButton);
        // One signal per move, and none for press or release. The value is the new position and
        // not the step: the second move ends (15, 20) away from the press point, though it is only
        // (10, 18) from the first.
        QCOMPARE(moves.count(), 2);
        QCOMPARE(moves[0][0].toPointF(), QPointF(5, 2));
        QCOMPARE(moves[1][0].toPointF(), QPointF(15, 20));
        QCOMPARE(element->pos(), QPointF(15, 20));
    }
};

VARNEX_TEST_MAIN(TestPathStrokeItem)
#include "tst_pathstrokeitem.moc"
