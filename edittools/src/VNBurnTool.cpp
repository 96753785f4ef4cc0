/*
 * Configures the shared correction tool as the burn tool and builds its tool bar.
 */
#include "VNBurnTool.h"

#include "VNDodgeToolbar.h"
#include "VNStringHelper.h"

VNBurnTool::VNBurnTool()
    : VNCorrectionTool(QStringLiteral("{00000000-0000-0000-0000-000000000013}"), QStringLiteral("Burn Tool"),
                       QStringLiteral("theme:tool-bar-burn.png"), tr("Burn tool"), QStringLiteral("burntool_brushes.pre"))
{
}

VNBrushToolbarWidget* VNBurnTool::CreateToolbar()
{
    // The base reads range and exposure through a cast to VNDodgeToolbar, so this type matters.
    auto* bar = new VNDodgeToolbar(nullptr);
    bar->setWindowTitle(tr("Burn brush toolbar"));
    bar->SetIcon(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-burn.png")));
    return bar;
}
