#pragma once
// Lightens the pixels under the brush.

#include "VNBrushToolGeneral.h"

class VNDodgeTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNDodgeTool();

    int GetToolBoxIndex() override;
    // The tool lives in a group button only.
    OToolBoxButton* CreateToolButton() override;

private:
    Q_DISABLE_COPY(VNDodgeTool)
};
