#include "VNSelectionTool.h"

VNSelectionTool::VNSelectionTool()
    : VNUserInteractionTool(QStringLiteral("{00000000-0000-0000-0000-000000000004}"),
                            QStringLiteral("Selection Tool"), 1)
{
}

int VNSelectionTool::GetToolBoxIndex()
{
    return 0;
}
