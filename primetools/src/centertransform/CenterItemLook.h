#pragma once
// The look and the drag of the round handle that marks a centre of rotation,
// shared by the transformation tool's and the crop tool's centre items: a
// disc of 10 screen pixels around the item's position at every zoom.

#include <QtCore/QRectF>

class QGraphicsItem;
class QPainter;
class QStyleOptionGraphicsItem;

namespace CenterItemLook
{
// Flags, z value and nothing else: the item ignores the view's transformations,
// is movable and reports its geometry changes.
void Prepare(QGraphicsItem* item);
QRectF Bounds();
// A radial disc, blue to grey while the option says sunken, else red to grey,
// with a one-pixel black outline.
void Paint(QPainter* painter, const QStyleOptionGraphicsItem* option);
} // namespace CenterItemLook
