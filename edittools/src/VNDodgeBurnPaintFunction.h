#pragma once
// The dodge and burn tools' paint functions: a snapshot of the source layer
// is laid over the layer through the stroke's coverage by a blend function
// that lightens (dodge) or darkens (burn) it.

#include "VNPaintFunction.h"

// Correction: VNDodgeCorrection or VNBurnCorrection.
template <class Correction>
class VNCorrectionPaintFunction : public VNSourcePaintFunction
{
public:
    VNCorrectionPaintFunction() = default;

    // Percent, taken within 0..100.
    void SetExposure(int percent);
    // 0 shadows, 1 midtones, 2 highlights; another value keeps the range.
    void SetRange(int value);

    void Clear();
    QRect PaintDab(const IBrush* brush, const QPointF& position, int index);

private:
    int exposure = 50;
    int range = 0;
};

class VNDodgeCorrection;
class VNBurnCorrection;
extern template class VNCorrectionPaintFunction<VNDodgeCorrection>;
extern template class VNCorrectionPaintFunction<VNBurnCorrection>;

class VNDodgePaintFunction : public VNCorrectionPaintFunction<VNDodgeCorrection>
{
};

class VNBurnPaintFunction : public VNCorrectionPaintFunction<VNBurnCorrection>
{
};
