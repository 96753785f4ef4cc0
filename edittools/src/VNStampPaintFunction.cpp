/*
 * Clones by shifting the source by target minus source anchor: (10, 10) to (50, 30) gives (40,
 * 20).
 */
#include "VNStampPaintFunction.h"

void VNStampPaintFunction::Clear()
{
    ResetStroke();
    TakeSnapshot(anchorTarget - anchorSource);
}

QRect VNStampPaintFunction::PaintDab(const IBrush* brush, const QPointF& position, int index)
{
    QImage dab = DabImage(brush, index);
    Scatter(brush, dab);
    return LayDab(dab, position, true);
}
