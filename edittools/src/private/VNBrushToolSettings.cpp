/*
 * Stores and restores a brush tool's state as application user values, with Key giving both
 * directions the same names. The values go straight between the store and the tool, its tool bar,
 * panel and action, and parts the tool lacks are passed over.
 */
#include "VNBrushToolSettings.h"

#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNBrushPanel.h"
#include "VNBrushToolGeneral.h"
#include "VNBrushToolbarWidget.h"

namespace VNBrushToolSettings
{
QString Key(const VNBrushToolGeneral& tool, const char* key)
{
    // A tool named "Latch Tool" gets "LatchTool/size" for the key "size"; renaming a tool
    // therefore loses sight of its stored values.
    return tool.GetName().remove(QLatin1Char(' ')) + QLatin1Char('/') + QLatin1String(key);
}

void SaveActiveAndBrush(const VNBrushToolGeneral& tool)
{
    const VNActivateAction* action = tool.GetAction();
    // A tool without an action is stored as not active.
    VNApplication::SetUserValue(Key(tool, "Active"), action && action->IsChecked() ? 1 : 0);
    VNApplication::SetUserValue(Key(tool, "brush"), tool.GetCurrentBrushIndex());
}

void SaveSizeAndSpacing(const VNBrushToolGeneral& tool, int size, int spacing)
{
    VNApplication::SetUserValue(Key(tool, "size"), size);
    VNApplication::SetUserValue(Key(tool, "spacing"), spacing);
}

void SavePanelPreview(const VNBrushToolGeneral& tool)
{
    // The cast gives null for a missing panel or one of another class; the stored value then stays
    // as it was.
    if (auto* panel = qobject_cast<VNBrushPanel*>(tool.GetBrushPanel()))
        VNApplication::SetUserValue(Key(tool, "panelpreview"), panel->IsPreviewVisible());
}

void LoadBrushSizeAndSpacing(VNBrushToolGeneral& tool, int defaultBrush)
{
    // The brush is selected first, so the stored size and spacing are set last.
    tool.SelectBrushByIndex(VNApplication::GetUserValue(Key(tool, "brush"), defaultBrush).toInt());
    if (VNBrushToolbarWidget* bar = tool.GetToolbar())
    {
        bar->SetSize(VNApplication::GetUserValue(Key(tool, "size"), 16).toInt());
        bar->SetSpacing(VNApplication::GetUserValue(Key(tool, "spacing"), 10).toInt());
    }
}

void LoadPanelPreviewAndActive(VNBrushToolGeneral& tool)
{
    if (auto* panel = qobject_cast<VNBrushPanel*>(tool.GetBrushPanel()))
        panel->DisplayPreview(VNApplication::GetUserValue(Key(tool, "panelpreview"), true).toBool());
    if (VNActivateAction* action = tool.GetAction())
        action->SetChecked(VNApplication::GetUserValue(Key(tool, "Active"), 0).toInt() != 0);
}
} // namespace VNBrushToolSettings
