// The two registries and their entries, filled when the library is loaded. They
// live in one unit so that the registries exist before anything is registered.
#include "EllipseItem.h"
#include "GeometryGroupItem.h"
#include "PolygonItem.h"
#include "PolylineItem.h"
#include "RectangleItem.h"
#include "ShapeItem.h"

GeometryItem::Factory GeometryItem::ItemFactory;
GeometryItem::CopyFactory GeometryItem::ItemCopyFactory;

namespace
{
bool registerItemTypes()
{
    GeometryItem::ItemFactory.Register(1, createGroupItem);
    GeometryItem::ItemFactory.Register(2, createRectangleItem);
    GeometryItem::ItemFactory.Register(3, createEllipseItem);
    GeometryItem::ItemFactory.Register(4, createPolylineItem);
    GeometryItem::ItemFactory.Register(5, createPolygonItem);
    GeometryItem::ItemFactory.Register(6, createShapeItem);

    GeometryItem::ItemCopyFactory.Register(typeid(GeometryGroupItem), cloneGroupItem);
    GeometryItem::ItemCopyFactory.Register(typeid(RectangleItem), cloneRectangleItem);
    GeometryItem::ItemCopyFactory.Register(typeid(EllipseItem), cloneEllipseItem);
    GeometryItem::ItemCopyFactory.Register(typeid(PolylineItem), clonePolylineItem);
    GeometryItem::ItemCopyFactory.Register(typeid(PolygonItem), clonePolygonItem);
    GeometryItem::ItemCopyFactory.Register(typeid(ShapeItem), cloneShapeItem);
    return true;
}

const bool itemTypesRegistered = registerItemTypes();
} // namespace
