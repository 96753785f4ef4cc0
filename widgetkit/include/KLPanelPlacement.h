#pragma once
// Where a floating panel goes: inside an area of the screen and clear of the
// rectangles that the other panels take, as pure arithmetic.

#include "widgetkit_export.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QVector>
#include <QtCore/Qt>

namespace KLPanelPlacement
{
// The top-left for the panel whose frame is `current`. The frame stays where it
// is when it lies inside `area` and meets none of `taken`. Otherwise it goes to
// the first free place at the area's `side` edge (Qt::LeftEdge or
// Qt::RightEdge), then beside each taken rectangle towards the other edge,
// nearest first, at the area's other edge and beside each taken rectangle
// back towards `side`, each column tried from the top down below every taken
// rectangle, `margin` pixels from the area's sides and from the taken
// rectangles. With no free place the panel goes to the area's top corner at
// `side`, pulled inside the area where it is larger.
WIDGETKIT_EXPORT QPoint Place(const QRect& current, const QRect& area, const QVector<QRect>& taken, int margin,
                              Qt::Edge side);
// The top-left for the panel whose frame `current` lies inside `area`, at a
// place the panel was given or the user chose, when another panel came or
// grew over it: the panel never goes further into the area than it stands.
// It stays where it is when it meets none of `taken`. Otherwise it goes to the
// free place in its own column nearest to where it stands (at the area's top,
// or just below or just above a taken rectangle), else to the first free
// place at the area's `side` edge and then at the other edge, each column
// tried from the top down, `margin` pixels from the area's sides and from the
// taken rectangles. With no free place it stays where it is.
WIDGETKIT_EXPORT QPoint Keep(const QRect& current, const QRect& area, const QVector<QRect>& taken, int margin,
                             Qt::Edge side);
} // namespace KLPanelPlacement
