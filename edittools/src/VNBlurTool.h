#pragma once
// Blurs the pixels under the brush, sampled from the layer itself or from
// the composite of all layers.

#include "VNBlurPaintFunction.h"
#include "VNPaintFunctionTool.h"

class VNBlurTool : public VNPaintFunctionTool<VNBlurPaintFunction>
{
    Q_OBJECT
public:
    VNBlurTool();

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    VNBrushToolbarWidget* CreateToolbar() override;
    bool PrepareStroke(const QPointF& imagePos) override;

    // The neighbours' kernel weight (0..255) of a tool bar strength in percent.
    static int StrengthWeight(int percent);

private:
    Q_DISABLE_COPY(VNBlurTool)
};
