#include "VNEraserTool.h"

#include "VNStringHelper.h"

VNEraserTool::VNEraserTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000006}"), QStringLiteral("Eraser Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:eraser.png")), tr("Eraser tool"),
                         QStringLiteral("erasertool_brushes.pre"))
{
}

int VNEraserTool::GetToolBoxIndex()
{
    return 6;
}
