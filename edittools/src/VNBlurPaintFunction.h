#pragma once
// The blur tool's paint function: the snapshot of the source layer is box
// blurred under every dab, and the dabs' coverage in the buffer says where
// the blurred snapshot shows.

#include "VNPaintFunction.h"

class VNBlurPaintFunction : public VNSourcePaintFunction
{
public:
    VNBlurPaintFunction() = default;

    // The weight of the two neighbours of the three-tap kernel, taken within
    // 0..255.
    void SetStrength(int value);

    void Clear();
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index);

private:
    int strength = 0;
};
