/*
 * Gives centre handles their common flags, bounds and painting through free functions, so an item
 * class only has to forward its calls.
 */
#include "CenterItemLook.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionGraphicsItem>

namespace CenterItemLook
{
void Prepare(QGraphicsItem* item)
{
    // Without ItemSendsGeometryChanges Qt would not report position changes to itemChange, and the
    // handles' drag signals would stop.
    item->setFlags(QGraphicsItem::ItemIgnoresTransformations | QGraphicsItem::ItemIsMovable |
                   QGraphicsItem::ItemSendsGeometryChanges);
    item->setZValue(2);
}

QRectF Bounds()
{
    // Symmetric about the origin, so the item's position is the middle of the disc.
    return QRectF(-5, -5, 10, 10);
}

void Paint(QPainter* painter, const QStyleOptionGraphicsItem* option)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient gradient(QPointF(-5, -5), 10);
    if (option && (option->state & QStyle::State_Sunken))
    {
        gradient.setColorAt(0, Qt::blue);
        gradient.setColorAt(1, Qt::lightGray);
    }
    else
    {
        // setCenter leaves the focal point at (-5, -5), where the constructor put it, so it is set
        // as well.
        gradient.setCenter(0, 0);
        gradient.setFocalPoint(3, 3);
        gradient.setColorAt(1, QColor(Qt::red).lighter(120));
        gradient.setColorAt(0, QColor(Qt::lightGray).lighter(120));
    }
    painter->setBrush(gradient);
    painter->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawEllipse(Bounds());
    painter->restore();
}
} // namespace CenterItemLook
