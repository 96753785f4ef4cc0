/*
 * Tells a user's drag from a move made by code. The pressed flag is set from mouse press to
 * release, and itemChange emits the position signal only while it is set.
 */
#include "CenterHandleItem.h"

#include "CenterItemLook.h"

CenterHandleItem::CenterHandleItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsItem(parent)
{
    CenterItemLook::Prepare(this);
}

QRectF CenterHandleItem::boundingRect() const
{
    return CenterItemLook::Bounds();
}

void CenterHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    CenterItemLook::Paint(painter, option);
}

void CenterHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressed = true;
    QGraphicsItem::mousePressEvent(event);
    emit MousePressed();
    update();
}

void CenterHandleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Cleared before the base handler and MouseReleased, so a slot that moves the item in response
    // raises no PositionChangedByUser.
    pressed = false;
    QGraphicsItem::mouseReleaseEvent(event);
    emit MouseReleased();
    update();
}

QVariant CenterHandleItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && pressed)
        emit PositionChangedByUser(value.toPointF());
    return QGraphicsItem::itemChange(change, value);
}
