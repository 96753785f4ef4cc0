#pragma once
// A painter that draws a geometry item frame by frame while the item is animated.
// It keeps the item it paints (not owned); the item owns the painter.

#include "shapekernel_export.h"

class GeometryItem;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

class SHAPEKERNEL_EXPORT CustomGeometryPaint
{
public:
    explicit CustomGeometryPaint(GeometryItem* item);
    virtual ~CustomGeometryPaint();
    CustomGeometryPaint(const CustomGeometryPaint&) = delete;
    CustomGeometryPaint& operator=(const CustomGeometryPaint&) = delete;

    virtual void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget, int frame) = 0;

    GeometryItem* item() const;

private:
    GeometryItem* m_item;
};
