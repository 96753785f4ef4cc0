#pragma once
// Darkens the pixels under the brush.

#include "VNCorrectionTool.h"

class VNBurnTool : public VNCorrectionTool<VNBurnPaintFunction>
{
    Q_OBJECT
public:
    VNBurnTool();

    // A dodge tool bar with the burn tool's title and icon.
    VNBrushToolbarWidget* CreateToolbar() override;

private:
    Q_DISABLE_COPY(VNBurnTool)
};
