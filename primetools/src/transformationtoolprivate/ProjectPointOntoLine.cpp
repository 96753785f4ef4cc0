/*
 * Projects a point onto a line by the dot product divided by the direction's squared length, so
 * the direction needs no normalising.
 */
#include "ProjectPointOntoLine.h"

#include "KLLog.h"

QPointF ProjectPointOntoLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint)
{
    const double lengthSquared = direction.x() * direction.x() + direction.y() * direction.y();
    if (lengthSquared == 0.0)
    {
        KL_LOG_ERROR("src/transformationtoolprivate/TransformationTool_p", QStringLiteral("Arithmetic error."));
        return linePoint;
    }
    const QPointF offset = point - linePoint;
    // Point (3, 4), direction (2, 0), linePoint (1, 1): offset (2, 3), along 4 / 4 = 1, foot (3,
    // 1).
    const double along = (offset.x() * direction.x() + offset.y() * direction.y()) / lengthSquared;
    return linePoint + direction * along;
}
