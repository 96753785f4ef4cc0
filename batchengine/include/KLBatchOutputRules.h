#pragma once
// The rules that the batch server and the batch preview both follow when they
// draw an output: where the drop shadow falls and which effects go onto the
// finished canvas instead of the picture.

#include "batchengine_export.h"

#include <QtCore/QPoint>
#include <QtCore/QString>

namespace KLBatchOutputRules
{
// The adjustment flag of effects usable in styles and batches.
constexpr int BatchEffectFlag = 4;

// The shadow's shift for a light at angle degrees: a line of the distance
// turned to angle - 180 (counter-clockwise, y down), its end rounded. A light
// at 0 throws the shadow to the left, at 90 downwards.
BATCHENGINE_EXPORT QPoint ShadowOffset(double distance, int angle);

// Whether the effect of this adjustment id marks a finished output (the
// signature and the watermark): such effects run on the finished canvas, all
// others on the picture before the transformation.
BATCHENGINE_EXPORT bool IsFinishingEffect(const QString& adjustmentUID);
} // namespace KLBatchOutputRules
