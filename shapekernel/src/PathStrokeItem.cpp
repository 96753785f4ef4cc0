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

QPainterPath PathStrokeItem::shape() const
{
    QPainterPath hit;
    if (m_shapeAsBoundRect)
    {
        hit.addRect(boundingRect());
        return hit;
    }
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
