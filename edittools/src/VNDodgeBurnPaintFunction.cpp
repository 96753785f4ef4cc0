/*
 * Clear prepares a stroke: it resets the old one, takes the snapshot and gives the layer a blend
 * function built from the current exposure and range. PaintDab then lays the scattered dabs. A
 * changed setting reaches the layer only at the next Clear.
 */
#include "VNDodgeBurnPaintFunction.h"

#include "DodgeBurnBlendFunction.h"
#include "KLDocumentInterface.h"
#include "VNDodgeBurnCorrection.h"

#include <algorithm>

template <class Correction>
void VNCorrectionPaintFunction<Correction>::SetExposure(int percent)
{
    exposure = std::clamp(percent, 0, 100);
}

template <class Correction>
void VNCorrectionPaintFunction<Correction>::SetRange(int value)
{
    if (value >= 0 && value <= 2)
        range = value;
}

template <class Correction>
void VNCorrectionPaintFunction<Correction>::Clear()
{
    ResetStroke();
    TakeSnapshot(QPointF());
    if (!document)
        return;
    // The percentage becomes a fraction: 50 gives 0.5.
    const DodgeBurnBlendFunction<Correction> function(exposure / 100.0,
                                                      static_cast<typename Correction::RangeType>(range));
    document->SetAdditionalLayerParams(uint(layerIndex), &function);
}

template <class Correction>
QRect VNCorrectionPaintFunction<Correction>::PaintDab(const IBrush* brush, const QPointF& position, int index)
{
    QImage dab = DabImage(brush, index);
    Scatter(brush, dab);
    return LayDab(dab, position, true);
}

// The member bodies are visible only here and the header declares these instantiations extern, so
// another correction type needs its own line.
template class VNCorrectionPaintFunction<VNDodgeCorrection>;
template class VNCorrectionPaintFunction<VNBurnCorrection>;
