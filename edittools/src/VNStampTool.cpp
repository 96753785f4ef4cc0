#include "VNStampTool.h"

#include "VNStringHelper.h"

VNStampTool::VNStampTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000008}"), QStringLiteral("Stamp Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-stamp.png")), tr("Stamp tool"),
                         QStringLiteral("stamptool_brushes.pre"))
{
}

int VNStampTool::GetToolBoxIndex()
{
    return 8;
}
