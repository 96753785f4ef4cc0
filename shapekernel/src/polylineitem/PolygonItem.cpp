#include "PolygonItem.h"

#include "ItemCopy.h"

PolygonItem::PolygonItem() : PolylineItem() {}

PolygonItem::PolygonItem(QGraphicsItem* parent) : PolylineItem(parent) {}

// The copied vertices arrive while this part of the object is not built yet;
// the closed outline is made once it is.
PolygonItem::PolygonItem(const PolygonItem& other) : PolylineItem(other)
{
    if (isVisible())
        makePath();
}

int PolygonItem::geometryItemType() const
{
    return 5;
}

void PolygonItem::makePath()
{
    buildOutline(true);
}

GeometryItem* createPolygonItem()
{
    return new PolygonItem;
}

GeometryItem* clonePolygonItem(const GeometryItem* item)
{
    return cloneItemOfType<PolygonItem, 5>(item);
}
