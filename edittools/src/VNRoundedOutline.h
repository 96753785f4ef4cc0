#pragma once
// The outline of a closed polygon with rounded corners: one circular arc per
// corner, tangent to the two edges that meet there, joined by straight
// segments. Radii are lowered where a corner is too sharp or its edges too
// short, so that neighbouring arcs never overlap.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtGui/QPainterPath>

// The rounded outline through the points, left open (filling closes it);
// empty for an empty list or when some corner cannot be rounded at all.
QPainterPath MakeRoundedOutline(const QList<QPointF>& points, double radius);

// The largest radius to try at corner b between its neighbours a and c.
double LimitCornerRadius(const QPointF& a, const QPointF& b, const QPointF& c, double radius);

// The arc of the radius at corner b: its centre, the tangent points t1 on the
// edge b-a and t2 on b-c, its start angle and signed sweep in degrees. False
// when no such arc fits; the centre and tangent points are written whenever
// the edges are not parallel, the angles only on success.
bool FitCornerArc(const QPointF& a, const QPointF& b, const QPointF& c, QPointF& centre, QPointF& t1, QPointF& t2,
                  double& start, double& sweep, double radius);
