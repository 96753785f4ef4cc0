/*
 * Computes a shadow's whole-pixel offset and recognises two adjustments by their identifier.
 */
#include "KLBatchOutputRules.h"

#include <QtCore/QLineF>

namespace KLBatchOutputRules
{
QPoint ShadowOffset(double distance, int angle)
{
    QLineF line(0.0, 0.0, distance, 0.0);
    // The half turn puts the shadow opposite the angle: distance 10 at angle 0 gives (-10, 0).
    line.setAngle(angle - 180.0);
    return line.p2().toPoint();
}

bool IsFinishingEffect(const QString& adjustmentUID)
{
    return adjustmentUID == QLatin1String("{00000000-0000-0000-0000-000000000015}") // signature
        || adjustmentUID == QLatin1String("{00000000-0000-0000-0000-000000000016}"); // watermark
}
} // namespace KLBatchOutputRules
