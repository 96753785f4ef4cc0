#pragma once
// Questions about the elements of a path made of moves, lines and cubic segments.

#include <QtGui/QPainterPath>

namespace PathElements
{
// Element i exists and is of the given kind.
bool is(const QPainterPath& path, int i, QPainterPath::ElementType type);
// A cubic segment (curve element and two data elements) begins at element i.
bool cubicStartsAt(const QPainterPath& path, int i);
// Element i is a control point rather than an on-curve point.
bool isControlPoint(const QPainterPath& path, int i);
QPointF at(const QPainterPath& path, int i);
} // namespace PathElements
