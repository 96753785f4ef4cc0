/*
 * Sets up the shared correction tool as the dodge tool through its constructor arguments, and
 * supplies the matching toolbar.
 */
#include "VNDodgeTool.h"

#include "VNDodgeToolbar.h"

VNDodgeTool::VNDodgeTool()
    : VNCorrectionTool(QStringLiteral("{00000000-0000-0000-0000-000000000012}"), QStringLiteral("Dodge Tool"),
                       QStringLiteral("theme:tool-bar-dodge.png"), tr("Dodge tool"),
                       QStringLiteral("dodgetool_brushes.pre"))
{
}

VNBrushToolbarWidget* VNDodgeTool::CreateToolbar()
{
    return new VNDodgeToolbar(nullptr);
}
