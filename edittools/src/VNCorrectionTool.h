#pragma once
// The dodge and burn tools' common part: a stroke corrects the tonal range
// and exposure of the dodge tool bar on a raster layer's own pixels, never
// on a mask, a text or an adjustment layer.

#include "VNDodgeBurnPaintFunction.h"
#include "VNPaintFunctionTool.h"

template <class Function>
class VNCorrectionTool : public VNPaintFunctionTool<Function>
{
public:
    using VNPaintFunctionTool<Function>::VNPaintFunctionTool;

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    // The tools live in one group button only.
    OToolBoxButton* CreateToolButton() override;
    bool CanPaint() override;
    bool PrepareStroke(const QPointF& imagePos) override;
};

extern template class VNCorrectionTool<VNDodgePaintFunction>;
extern template class VNCorrectionTool<VNBurnPaintFunction>;
