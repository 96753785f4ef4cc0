/*
 * Draws one brush as a thumbnail in a graphics scene. The picture is made when the brush or the
 * size is set and then kept, so painting only centres the stored pixmap and frames it in black
 * while the item is selected. A null brush gives an item without picture or tooltip.
 */
#include "BrushGraphicsItem.h"

#include "IBrush.h"
#include "KLResource.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>

BrushGraphicsItem::BrushGraphicsItem(IBrush* brush, const QSize& size)
    : brush(brush)
    , size(size)
{
    setFlags(ItemIsSelectable);
    MakeThumbnail();
    if (brush)
        setToolTip(brush->GetName());
}

IBrush* BrushGraphicsItem::AssocBrush() const
{
    return brush;
}

void BrushGraphicsItem::SetSize(const QSize& value)
{
    // Must come while boundingRect still returns the old size, or the scene's index goes stale.
    prepareGeometryChange();
    size = value;
    MakeThumbnail();
}

QRectF BrushGraphicsItem::boundingRect() const
{
    return QRectF(0, 0, size.width(), size.height());
}

void BrushGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (pixmap.isNull())
        return;
    painter->save();
    painter->translate(0.5 * size.width() - 0.5 * pixmap.width(), 0.5 * size.height() - 0.5 * pixmap.height());
    painter->drawPixmap(0, 0, pixmap);
    painter->restore();
    if (option->state & QStyle::State_Selected)
    {
        painter->save();
        painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
        painter->restore();
    }
}

void BrushGraphicsItem::MakeThumbnail()
{
    if (!brush || size.width() == 0 || size.height() == 0)
        return;
    const QColor colour = KLResource::GetData(KLResource::BrushIconColor).value<QColor>();
    // A 32 by 32 item asks for 30 by 30, which leaves a one-pixel margin once paint has centred
    // it.
    pixmap = brush->GetIcon(colour).pixmap(QSize(size.width() - 2, size.height() - 2), QIcon::Normal, QIcon::Off);
}
