#pragma once
// The order of points around a centre: by the counter-clockwise angle from a
// reference line through the centre, in whole degrees, where 359 degrees and
// more count as 0 so that points just short of the reference line sort
// with those on it.

#include <QtCore/QPointF>

// True when a's angle is smaller than b's; the reference line runs from
// centre to reference.
bool CompareByAngle(const QPointF& centre, const QPointF& reference, const QPointF& a, const QPointF& b);
