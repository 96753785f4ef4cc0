/*
 * Runs the handle's drag: a press opens the span in which position changes are emitted as the
 * user's, the release closes it, and drawing is left to CenterItemLook.
 */
#include "VNCenterTransformItem.h"

#include "CenterItemLook.h"

VNCenterTransformItem::VNCenterTransformItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsItem(parent)
{
    CenterItemLook::Prepare(this);
}

QRectF VNCenterTransformItem::boundingRect() const
{
    return CenterItemLook::Bounds();
}

void VNCenterTransformItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    CenterItemLook::Paint(painter, option);
}

void VNCenterTransformItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressed = true;
    QGraphicsItem::mousePressEvent(event);
    emit MousePressed();
    update();
}

void VNCenterTransformItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    pressed = false;
    QGraphicsItem::mouseReleaseEvent(event);
    emit MouseReleased();
    update();
}

QVariant VNCenterTransformItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Tests the change that comes after the move, so the value is the position the item already
    // has, in parent coordinates.
    if (change == ItemPositionHasChanged && pressed)
        emit PositionChangedByUser(value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}
