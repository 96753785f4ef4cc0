#pragma once
// Removes small blemishes: the marks painted with the brush show as a
// half-transparent stroke in the foreground colour, and when the stroke ends
// the pixels under them are rebuilt from their surroundings behind a
// progress dialog, as one undo step. It heals only the pixels of a raster
// layer and lives in the healing group button only.

#include "VNBrushPaintFunction.h"
#include "VNPaintFunctionTool.h"

class VNSpotHealingTool : public VNPaintFunctionTool<VNBrushPaintFunction>
{
    Q_OBJECT
public:
    VNSpotHealingTool();

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    // The tool lives in a group button only.
    OToolBoxButton* CreateToolButton() override;
    VNBrushToolbarWidget* CreateToolbar() override;
    // A single selected raster layer, its mask not selected, its image
    // pixels not locked.
    bool CanPaint() override;
    bool PrepareStroke(const QPointF& imagePos) override;
    // The healing step instead of the framework's commit; the target is
    // always the layer.
    void CommitStroke(bool toMask, int layerIndex, bool applyOnFirstRedo) override;

private:
    Q_DISABLE_COPY(VNSpotHealingTool)
};
