#pragma once
// Darkens the pixels under the brush.

#include "VNBrushToolGeneral.h"

class VNBurnTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNBurnTool();

    int GetToolBoxIndex() override;
    // The tool lives in a group button only.
    OToolBoxButton* CreateToolButton() override;

private:
    Q_DISABLE_COPY(VNBurnTool)
};
