#include "VNAdjustmentLayerMenu.h"

// The blur tool has the same uid.
VNAdjustmentLayerMenu::VNAdjustmentLayerMenu()
    : VNGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000009}"),
                    QStringLiteral("Adjustment layer menu"), 1)
{
}
