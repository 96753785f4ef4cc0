#pragma once
// The Layer menu's "New adjustment layer" sub-menu.

#include "VNGeneralTool.h"

class VNAdjustmentLayerMenu : public VNGeneralTool
{
    Q_OBJECT
public:
    VNAdjustmentLayerMenu();

private:
    Q_DISABLE_COPY(VNAdjustmentLayerMenu)
};
