#pragma once
// The transformation of a free transformation frame: the perspective mapping
// that carries the frame's initial rectangle (0, 0)-(width, height) onto the
// quadrilateral of its four corners top-left, top-right, bottom-right,
// bottom-left, both scaled by factor. A degenerate quadrilateral (no mapping,
// or one that cannot be inverted) logs "Transformation error." and gives the
// identity.

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

QTransform TransformFromCorners(const QSizeF& initial, const QPointF& c0, const QPointF& c2, const QPointF& c4,
                                const QPointF& c6, double factor);
