/*
 * Makes a stroked path item movable and announces its new position through positionChanged.
 */
#include "PathStrokeElement.h"

PathStrokeElement::PathStrokeElement(const QPainterPath& path, QGraphicsItem* parent)
    : QObject(nullptr), PathStrokeItem(path, parent)
{
    // Qt sends position changes to itemChange only while ItemSendsGeometryChanges is set.
    setFlags(ItemIsMovable | ItemSendsGeometryChanges);
    setZValue(1);
}

PathStrokeElement::PathStrokeElement(QGraphicsItem* parent) : PathStrokeElement(QPainterPath(), parent) {}

QVariant PathStrokeElement::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged)
        emit positionChanged(value.toPointF());
    return PathStrokeItem::itemChange(change, value);
}
