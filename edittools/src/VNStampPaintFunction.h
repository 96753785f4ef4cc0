#pragma once
// The clone stamp's paint function: a snapshot of the source layer, shifted
// by the distance between the two anchors, shows through the coverage that
// the dabs collect in the buffer.

#include "VNPaintFunction.h"

class VNStampPaintFunction : public VNSourcePaintFunction
{
public:
    VNStampPaintFunction() = default;

    void SetAnchorSource(const QPointF& value) { anchorSource = value; }
    void SetAnchorTarget(const QPointF& value) { anchorTarget = value; }

    void Clear();
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index);

private:
    QPointF anchorSource;
    QPointF anchorTarget;
};
