#pragma once
// The editable polygon: a polyline whose outline runs back to its first vertex.

#include "PolylineItem.h"

class SHAPEKERNEL_EXPORT PolygonItem : public PolylineItem
{
public:
    PolygonItem();
    explicit PolygonItem(QGraphicsItem* parent);
    PolygonItem(const PolygonItem& other);

private:
    int geometryItemType() const override;
    void makePath() override;
};

SHAPEKERNEL_EXPORT GeometryItem* createPolygonItem();
SHAPEKERNEL_EXPORT GeometryItem* clonePolygonItem(const GeometryItem* item);
