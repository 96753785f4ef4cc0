#include "PathStrokeItem.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>

PathStrokeItem::PathStrokeItem(const QPainterPath& path, QGraphicsItem* parent) : QGraphicsPathItem(path, parent) {}

PathStrokeItem::PathStrokeItem(QGraphicsItem* parent) : QGraphicsPathItem(parent) {}

PathStrokeItem::~PathStrokeItem() = default;

void PathStrokeItem::useInverseColor(bool on)
{
    if (m_inverseColor == on)
        return;
    m_inverseColor = on;
    update();
}

void PathStrokeItem::setShapeAsBoundRect(bool on)
{
    m_shapeAsBoundRect = on;
}

// The path item's bounding rectangle is built from shape(), so the rectangle
// used as the hit shape is computed here as the path item computes it from the
// thin stroke; asking boundingRect() would recurse.
QPainterPath PathStrokeItem::shape() const
{
    if (!m_shapeAsBoundRect)
        return thinStroke();
    const bool hairline = pen().style() == Qt::NoPen || pen().widthF() == 0.0;
    QPainterPath hit;
    hit.addRect(hairline ? path().controlPointRect() : thinStroke().controlPointRect());
    return hit;
}

QPainterPath PathStrokeItem::thinStroke() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    return stroker.createStroke(QGraphicsPathItem::shape());
}

void PathStrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    QPen hairline = pen();
    hairline.setWidth(0);
    if (m_inverseColor)
    {
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
        hairline.setColor(Qt::white);
    }
    painter->setPen(hairline);
    QPainterPath stroke = path();
    stroke.setFillRule(Qt::WindingFill);
    painter->drawPath(stroke);
    painter->restore();
}
