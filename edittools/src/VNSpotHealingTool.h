#pragma once
// Removes spots under the brush by filling them from their surroundings.

#include "VNBrushToolGeneral.h"

class VNSpotHealingTool : public VNBrushToolGeneral
{
    Q_OBJECT
public:
    VNSpotHealingTool();

    int GetToolBoxIndex() override;
    // The tool lives in a group button only.
    OToolBoxButton* CreateToolButton() override;

private:
    Q_DISABLE_COPY(VNSpotHealingTool)
};
