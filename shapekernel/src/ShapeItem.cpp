/*
 * Implements an item that shows an arbitrary path, without control nodes or an edit mode. It has
 * no stored form: the size is 0 and both serialize and deserialize refuse.
 */
#include "ShapeItem.h"

#include "ItemCopy.h"

#include <QtGui/QPainter>

ShapeItem::ShapeItem() : GeometryItem(nullptr) {}

ShapeItem::ShapeItem(const ShapeItem& other) : GeometryItem(nullptr)
{
    path() = other.path();
    setTransform(other.transform());
    // Comes last, because for a source inside a parent it replaces the transform just copied.
    takeScenePlacement(other);
}

void ShapeItem::setShape(const QPainterPath& shapePath)
{
    path() = shapePath;
}

void ShapeItem::clearShape()
{
    prepareGeometryChange();
    path() = QPainterPath();
    // A null rectangle makes Qt repaint the whole item.
    update(QRectF());
}

unsigned ShapeItem::serializedSize() const
{
    return 0;
}

bool ShapeItem::serialize(char*, unsigned, unsigned) const
{
    return false;
}

bool ShapeItem::deserialize(const char*, unsigned, unsigned)
{
    return false;
}

QRectF ShapeItem::boundingRect() const
{
    const double half = pen().width() / 2.0;
    return path().boundingRect().adjusted(-half, -half, half, half);
}

QPainterPath ShapeItem::shape() const
{
    return path();
}

void ShapeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (paintCustom(painter, option, widget))
        return;
    // The pen is fixed, black and of width 0, which Qt draws one pixel wide at any zoom; the
    // item's own pen affects just the bounding rectangle.
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPath(path());
    paintSelection(painter);
}

void ShapeItem::editActivate(bool) {}

int ShapeItem::geometryItemType() const
{
    return 6;
}

GeometryItem* createShapeItem()
{
    return new ShapeItem;
}

GeometryItem* cloneShapeItem(const GeometryItem* item)
{
    return cloneItemOfType<ShapeItem, 6>(item);
}
