#pragma once
// Erases pixels of the layer with the brush; where the layer's transparent
// pixels are locked it paints the background colour, on a mask the mask
// background colour.

#include "VNEraserPaintFunction.h"
#include "VNPaintFunctionTool.h"

class VNEraserTool : public VNPaintFunctionTool<VNEraserPaintFunction>
{
    Q_OBJECT
public:
    VNEraserTool();

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    VNBrushToolbarWidget* CreateToolbar() override;
    QKeySequence GetShortcut() override;
    bool PrepareStroke(const QPointF& imagePos) override;

private:
    Q_DISABLE_COPY(VNEraserTool)
};
