#include "VNBurnTool.h"

#include "VNStringHelper.h"

VNBurnTool::VNBurnTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000013}"), QStringLiteral("Burn Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-burn.png")), tr("Burn tool"),
                         QStringLiteral("burntool_brushes.pre"))
{
}

int VNBurnTool::GetToolBoxIndex()
{
    return -1;
}

OToolBoxButton* VNBurnTool::CreateToolButton()
{
    return nullptr;
}
