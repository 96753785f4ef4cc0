#pragma once
// Paints the current brush in the foreground colour, a pattern, a gradient
// or random colours onto the selected layer, or in the mask colour onto the
// layer's mask.

#include "VNBrushToolGeneral.h"

class VNBrushPaintFunction;

class VNBrushTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNBrushTool();
    ~VNBrushTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    QPixmap GetIcon() override;
    VNBrushToolbarWidget* CreateToolbar() override;
    QKeySequence GetShortcut() override;
    bool PrepareStroke(const QPointF& imagePos) override;
    VNBrushTraceProcessor* CreateTraceProcessor() override;
    void ReleasePaintFunction() override;
    QRect GetDirtyRect() override;

    // The paint function mode of a tool bar fill mode (any other index: 0).
    static int PaintModeOfStyle(unsigned int style);

private:
    Q_DISABLE_COPY(VNBrushTool)
    VNBrushPaintFunction* paintFunction = nullptr;
};
