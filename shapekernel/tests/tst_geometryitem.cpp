/*
 * Checks what geometry items share: animation through a custom painter, creation by type number,
 * cloning, context menus, stored forms, and the look and bounds of a shape item. Painting is
 * observed either by a painter that records frame numbers or by pixels of a rendered scene. Small
 * subclasses open up the items' menus, and one of them also stands for a class no cloner is
 * registered for.
 */
#include "CustomGeometryPaint.h"
#include "EllipseItem.h"
#include "GeometryGroupItem.h"
#include "PolygonItem.h"
#include "RectangleItem.h"
#include "ShapeItem.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QGraphicsScene>

namespace
{
// Remembers the frame of every paint it is asked for.
class RecordingPainter : public CustomGeometryPaint
{
public:
    // The optional flag is raised by the destructor, which lets a test see when the item deletes
    // its painter.
    RecordingPainter(GeometryItem* item, QList<int>& frames, bool* deleted = nullptr)
        : CustomGeometryPaint(item), m_frames(frames), m_deleted(deleted)
    {
    }
    ~RecordingPainter() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*, int frame) override { m_frames.append(frame); }

private:
    QList<int>& m_frames;
    bool* m_deleted;
};

void paintScene(QGraphicsScene& scene)
{
    // The image is never looked at; rendering serves to make the items paint, so it needs no
    // background.
    QImage image(50, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    scene.render(&painter, QRectF(0, 0, 50, 50), QRectF(0, 0, 50, 50));
}

// A rectangle class of a library of its own: no cloner is registered for it.
class OutsideRectangle : public RectangleItem
{
public:
    using GeometryItem::menu;
};

// The using declaration makes menu() callable from the test.
class MenuGroup : public GeometryGroupItem
{
public:
    using GeometryItem::menu;
};

class MenuPolyline : public PolylineItem
{
public:
    using GeometryItem::menu;
};

QStringList actionTexts(QMenu* menu)
{
    // Keeps the menu's own order, so the comparisons check the sequence of entries too.
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}
} // namespace

class TestGeometryItem : public QObject
{
    Q_OBJECT

private slots:
    void frames_data()
    {
        QTest::addColumn<unsigned>("frameCount");
        QTest::addColumn<QList<int>>("frames");
        // The frame advances before it is painted, so the first one seen is 1; after 5 the count
        // wraps to 0.
        QTest::newRow("6 frames") << 6u << QList<int>{1, 2, 3, 4, 5, 0, 1};
        QTest::newRow("1 frame") << 1u << QList<int>{0, 0, 0};
        // A count of zero behaves like a single frame and stays at 0.
        QTest::newRow("no frames") << 0u << QList<int>{0, 0, 0};
    }

    void frames()
    {
        QFETCH(unsigned, frameCount);
        QFETCH(QList<int>, frames);

        QGraphicsScene scene;
        auto* item = new RectangleItem(0, 0, 20, 20, nullptr);
        scene.addItem(item);
        QList<int> seen;
        item->setAnimated(1, frameCount, new RecordingPainter(item, seen));
        QCOMPARE(item->customPaint()->item(), item);
        auto* timer = item->findChild<QTimer*>();
        QVERIFY(timer);
        // Setting up the animation creates the timer as a child of the item, but leaves starting
        // it to startAnimate.
        QVERIFY(!timer->isActive());

        item->startAnimate();
        // A repeated start must not advance the frame twice per tick; the expected sequence would
        // then skip numbers.
        item->startAnimate();
        // Qt calls slots in the order of connection, so the item has already stepped to the next
        // frame when this one paints.
        connect(timer, &QTimer::timeout, this, [&] { paintScene(scene); });
        QTRY_VERIFY(seen.size() >= frames.size());
        // More ticks may have come in before the wait noticed, so just the leading frames are
        // compared.
        QCOMPARE(seen.mid(0, frames.size()), frames);

        item->stopAnimate();
        item->stopAnimate();
        QVERIFY(!timer->isActive());
        seen.clear();
        paintScene(scene);
        // A stopped item still paints through its custom painter, once per rendering.
        QCOMPARE(seen.size(), 1);
    }

    void setAnimatedReplacesPainter()
    {
        RectangleItem item(0, 0, 10, 10, nullptr);
        QList<int> frames;
        bool firstDeleted = false, secondDeleted = false;
        item.setAnimated(40, 6, new RecordingPainter(&item, frames, &firstDeleted));
        item.startAnimate();
        // The item owns its painter, so replacing it deletes the old one. The running animation
        // stops as well, and no second timer may be left behind.
        item.setAnimated(40, 6, new RecordingPainter(&item, frames, &secondDeleted));
        QVERIFY(firstDeleted);
        QCOMPARE(item.findChildren<QTimer*>().size(), 1);
        QVERIFY(!item.findChild<QTimer*>()->isActive());
        QVERIFY(!secondDeleted);
    }

    void destructionDeletesPainter()
    {
        QList<int> frames;
        // Declared outside the inner block so that it can be read after the item is gone.
        bool deleted = false;
        {
            RectangleItem item;
            item.setAnimated(40, 6, new RecordingPainter(&item, frames, &deleted));
            // The item is destroyed while its animation is running, without a call to stopAnimate.
            item.startAnimate();
        }
        QVERIFY(deleted);
    }

    void factoryKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("type");
        // In the second column -1 means that the factory makes no item. The valid keys 1 to 6
        // equal the type number the new item reports.
        QTest::newRow("0") << 0 << -1;
        QTest::newRow("group") << 1 << 1;
        QTest::newRow("rectangle") << 2 << 2;
        QTest::newRow("ellipse") << 3 << 3;
        QTest::newRow("polyline") << 4 << 4;
        QTest::newRow("polygon") << 5 << 5;
        QTest::newRow("shape") << 6 << 6;
        QTest::newRow("7") << 7 << -1;
    }

    void factoryKeys()
    {
        QFETCH(int, key);
        QFETCH(int, type);
        // Create hands over ownership and returns null for an unknown key.
        std::unique_ptr<GeometryItem> item(GeometryItem::ItemFactory.Create(key));
        QCOMPARE(item ? item->geometryType() : -1, type);
        // The type number alone would not show whether the right class was created.
        if (key == 3)
            QVERIFY(dynamic_cast<EllipseItem*>(item.get()));
    }

    void clones()
    {
        EllipseItem ellipse(0, 0, 10, 10, nullptr);
        // A cloner accepts just its own kind and answers null for others, so an ellipse is not
        // copied as a plain rectangle.
        QCOMPARE(cloneRectangleItem(&ellipse), nullptr);
        QCOMPARE(cloneRectangleItem(nullptr), nullptr);
        QCOMPARE(GeometryItem::ItemCopyFactory.Clone(nullptr), nullptr);

        std::unique_ptr<GeometryItem> copy(GeometryItem::ItemCopyFactory.Clone(&ellipse));
        QVERIFY(dynamic_cast<EllipseItem*>(copy.get()));
        QCOMPARE(copy->geometryPath(), ellipse.geometryPath());

        OutsideRectangle outside;
        // With no cloner of its own the subclass yields null, not a copy reduced to its base
        // class.
        QCOMPARE(GeometryItem::ItemCopyFactory.Clone(&outside), nullptr);

        PolygonItem polygon;
        polygon.addPoint(QPointF(1, 1));
        // The polyline cloner refuses a polygon; the factory below picks the matching one, and the
        // copy keeps type 5.
        QCOMPARE(clonePolylineItem(&polygon), nullptr);
        std::unique_ptr<GeometryItem> polygonCopy(GeometryItem::ItemCopyFactory.Clone(&polygon));
        QCOMPARE(polygonCopy->geometryType(), 5);
    }

    void contextMenus()
    {
        OutsideRectangle rectangle;
        QCOMPARE(actionTexts(rectangle.menu()), QStringList{QStringLiteral("Edit")});
        MenuGroup group;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(actionTexts(group.menu()), (QStringList{QStringLiteral("Edit objects"), QStringLiteral("Edit group")}));
        MenuPolyline polyline;
        QCOMPARE(actionTexts(polyline.menu()), QStringList{QStringLiteral("Edit")});
    }

    void shapeItemHasNoStoredForm()
    {
        ShapeItem shape;
        QCOMPARE(shape.serializedSize(), 0u);
        char buffer[16] = {};
        // The buffer has room to spare, so the refusal is due to the item and not to the size.
        QVERIFY(!shape.serialize(buffer, sizeof buffer, 0));
        QVERIFY(!shape.deserialize(buffer, sizeof buffer, 0));
    }

    void selectedShapeLook()
    {
        QGraphicsScene scene;
        auto* shape = new ShapeItem;
        scene.addItem(shape);
        QPainterPath square;
        square.addRect(10, 10, 20, 20);
        shape->setShape(square);
        // Deliberately unlike the expected look: the outline is drawn black and one pixel wide,
        // whatever pen is set.
        shape->setPen(QPen(Qt::red, 6));
        const auto render = [&scene] {
            QImage image(50, 50, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            scene.render(&painter, QRectF(0, 0, 50, 50), QRectF(0, 0, 50, 50));
            return image;
        };
        QImage image = render();
        QCOMPARE(image.pixelColor(10, 20), QColor(Qt::black));
        QCOMPARE(image.pixelColor(11, 20), QColor(Qt::white));
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));

        shape->setSelected(true);
        image = render();
        const QColor inside = image.pixelColor(20, 20);
        // Fits a half-transparent (0, 0, 128) over white: red is 255 / 2, about 127, and blue 255
        // / 2 + 128 / 2, about 191. The tolerance of 2 allows for rounding in the blending.
        QVERIFY2(qAbs(inside.red() - 127) <= 2 && qAbs(inside.blue() - 191) <= 2, qPrintable(inside.name()));
        const QColor outline = image.pixelColor(10, 20);
        // The same tint over the black outline leaves red at 0 and gives blue 128 / 2 = 64.
        QVERIFY2(outline.red() == 0 && qAbs(outline.blue() - 64) <= 2, qPrintable(outline.name()));
    }

    void shapeItemBounds()
    {
        ShapeItem shape;
        shape.setPen(QPen(Qt::black, 2.4));
        QPainterPath square;
        square.addRect(0, 0, 10, 10);
        shape.setShape(square);
        // Half of the pen width 2.4 would be 1.2, but the bounds grow by a whole 1 on each side,
        // from 10 to 12.
        QCOMPARE(shape.boundingRect(), QRectF(-1, -1, 12, 12));
        shape.clearShape();
        QVERIFY(shape.geometryPath().isEmpty());
    }
};

VARNEX_TEST_MAIN(TestGeometryItem)
#include "tst_geometryitem.moc"
