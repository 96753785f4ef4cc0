/*
 * Stores the geometry item a custom painter is given and hands it back.
 */
#include "CustomGeometryPaint.h"

CustomGeometryPaint::CustomGeometryPaint(GeometryItem* item) : m_item(item) {}

CustomGeometryPaint::~CustomGeometryPaint() = default;

GeometryItem* CustomGeometryPaint::item() const
{
    return m_item;
}
