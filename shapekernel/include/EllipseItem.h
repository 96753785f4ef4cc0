/*
 * Reuses the rectangle's editing and overrides only the type id and the outline; two free
 * functions create and copy such items through GeometryItem pointers.
 */
#pragma once
// The ellipse inscribed in an editable rectangle.

#include "RectangleItem.h"

class SHAPEKERNEL_EXPORT EllipseItem : public RectangleItem
{
    Q_OBJECT

public:
    EllipseItem();
    EllipseItem(double x, double y, double width, double height, QGraphicsItem* parent);
    EllipseItem(const EllipseItem& source);

private:
    int geometryItemType() const override;
    void makePath() override;
};

SHAPEKERNEL_EXPORT GeometryItem* createEllipseItem();
SHAPEKERNEL_EXPORT GeometryItem* cloneEllipseItem(const GeometryItem* item);
