/*
 * Forwards the look of the handle to CenterItemLook and turns mouse and geometry events into
 * signals, with the pressed flag deciding whether a move counts as the user's.
 */
#include "CenterTransformItem.h"

#include "CenterItemLook.h"

CenterTransformItem::CenterTransformItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsItem(parent)
{
    CenterItemLook::Prepare(this);
}

QRectF CenterTransformItem::boundingRect() const
{
    return CenterItemLook::Bounds();
}

void CenterTransformItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    CenterItemLook::Paint(painter, option);
}

void CenterTransformItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Set before MousePressed goes out, so a slot that moves the item during that signal already
    // causes a PositionChangedByUser.
    pressed = true;
    QGraphicsItem::mousePressEvent(event);
    emit MousePressed();
    update();
}

void CenterTransformItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    pressed = false;
    QGraphicsItem::mouseReleaseEvent(event);
    emit MouseReleased();
    update();
}

QVariant CenterTransformItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && pressed)
        emit PositionChangedByUser(value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}
