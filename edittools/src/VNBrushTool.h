#pragma once
// Paints the current colour with the brush.

#include "VNBrushToolGeneral.h"

class VNBrushTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNBrushTool();

    int GetToolBoxIndex() override;

private:
    Q_DISABLE_COPY(VNBrushTool)
};
