/*
 * Angles are cut down to whole degrees before they are compared, so two points inside the same
 * degree count as equal and neither sorts first.
 */
#include "GradientAngleOrder.h"

#include <QtCore/QLineF>

namespace
{
int GradientWholeDegrees(const QLineF& reference, const QPointF& centre, const QPointF& point)
{
    const int degrees = int(reference.angleTo(QLineF(centre, point)));
    return degrees >= 359 ? 0 : degrees;
}
} // namespace

bool CompareByAngle(const QPointF& centre, const QPointF& reference, const QPointF& a, const QPointF& b)
{
    const QLineF line(centre, reference);
    return GradientWholeDegrees(line, centre, a) < GradientWholeDegrees(line, centre, b);
}
