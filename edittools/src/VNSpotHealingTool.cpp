#include "VNSpotHealingTool.h"

#include "VNStringHelper.h"

VNSpotHealingTool::VNSpotHealingTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000011}"), QStringLiteral("Spot Healing Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:healing-brush_white.png")), tr("Healing: Spot removal"),
                         QStringLiteral("spothealingtool.pre"))
{
}

int VNSpotHealingTool::GetToolBoxIndex()
{
    return -1;
}

OToolBoxButton* VNSpotHealingTool::CreateToolButton()
{
    return nullptr;
}
