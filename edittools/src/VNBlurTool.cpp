#include "VNBlurTool.h"

#include "VNStringHelper.h"

VNBlurTool::VNBlurTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000009}"), QStringLiteral("Blur Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-blurbrush.png")), tr("Blur tool"),
                         QStringLiteral("blurtool_brushes.pre"))
{
}

int VNBlurTool::GetToolBoxIndex()
{
    return 5;
}
