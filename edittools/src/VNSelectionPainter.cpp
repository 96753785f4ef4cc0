/*
 * Strokes the path of a geometry item with a solid black cosmetic pen, reading the path anew at
 * each paint so that the outline follows an item still being drawn.
 */
#include "VNSelectionPainter.h"

#include "GeometryItem.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

VNSelectionPainter::VNSelectionPainter(GeometryItem* item)
    : QObject(nullptr)
    , CustomGeometryPaint(item)
{
}

VNSelectionPainter::~VNSelectionPainter() = default;

void VNSelectionPainter::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*, int)
{
    const QPainterPath& path = item()->geometryPath();
    if (path.isEmpty())
        return;
    QPen pen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawPath(path);
}

