#pragma once
// The foot of the perpendicular from a point onto a line given by one of its
// points and its direction. The transformation handles slide along edges with
// it, and the ruler snaps its end points onto the chosen direction.

#include <QtCore/QPointF>

// linePoint + direction * ((point - linePoint) . direction / |direction|^2);
// a zero direction logs "Arithmetic error." and answers linePoint.
QPointF ProjectPointOntoLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint);
