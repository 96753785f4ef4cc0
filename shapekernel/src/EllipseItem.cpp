/*
 * Makes an ellipse out of the rectangle item by replacing the outline and the type number.
 */
#include "EllipseItem.h"

#include "ItemCopy.h"

EllipseItem::EllipseItem() : RectangleItem()
{
    // While the base constructor runs, a virtual call cannot reach this class's makePath(), so the
    // ellipse has to be built here.
    makePath();
}

EllipseItem::EllipseItem(double x, double y, double width, double height, QGraphicsItem* parent)
    : RectangleItem(x, y, width, height, parent)
{
    makePath();
}

EllipseItem::EllipseItem(const EllipseItem& source) : RectangleItem(source)
{
    makePath();
}

int EllipseItem::geometryItemType() const
{
    return 3;
}

void EllipseItem::makePath()
{
    path() = QPainterPath();
    path().addEllipse(rect());
}

GeometryItem* createEllipseItem()
{
    return new EllipseItem;
}

GeometryItem* cloneEllipseItem(const GeometryItem* item)
{
    return cloneItemOfType<EllipseItem, 3>(item);
}
