#include "VNDodgeTool.h"

#include "VNStringHelper.h"

VNDodgeTool::VNDodgeTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000012}"), QStringLiteral("Dodge Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-dodge.png")), tr("Dodge tool"),
                         QStringLiteral("dodgetool_brushes.pre"))
{
}

int VNDodgeTool::GetToolBoxIndex()
{
    return -1;
}

OToolBoxButton* VNDodgeTool::CreateToolButton()
{
    return nullptr;
}
