#include "VNBrushTool.h"

#include "VNStringHelper.h"

VNBrushTool::VNBrushTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000005}"), QStringLiteral("Brush Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-brush.png")), tr("Brush tool"),
                         QStringLiteral("brushtool_brushes.pre"))
{
}

int VNBrushTool::GetToolBoxIndex()
{
    return 3;
}
