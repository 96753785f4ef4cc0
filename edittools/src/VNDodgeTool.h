#pragma once
// Lightens the pixels under the brush.

#include "VNCorrectionTool.h"

class VNDodgeTool : public VNCorrectionTool<VNDodgePaintFunction>
{
    Q_OBJECT
public:
    VNDodgeTool();

    VNBrushToolbarWidget* CreateToolbar() override;

private:
    Q_DISABLE_COPY(VNDodgeTool)
};
