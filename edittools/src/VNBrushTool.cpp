/*
 * Sets up the brush tool's strokes from its tool bar and the application's colours, and keeps its
 * settings. CreateTraceProcessor makes the paint function, PrepareStroke fills it before a stroke,
 * and GetDirtyRect reports the area it has painted. The tool owns the paint function and hands the
 * trace processor a plain pointer, so the painter has to be gone before the function is deleted.
 */
#include "VNBrushTool.h"

#include "IBrush.h"
#include "KLBrushSettings.h"
#include "PatternSelectWidget.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNBrushPaintFunction.h"
#include "VNBrushPanel.h"
#include "VNBrushToolbar.h"
#include "VNBrushTracePaintProcessor.h"
#include "VNStringHelper.h"

#include <array>

namespace
{
QString BrushToolKey(const VNBrushTool* tool, const char* key)
{
    // The tool's name without its spaces is the group, so "Brush Tool" and "size" give
    // "BrushTool/size". Changing the name would lose the values users have saved.
    return tool->GetName().remove(QLatin1Char(' ')) + QLatin1Char('/') + QLatin1String(key);
}
} // namespace

VNBrushTool::VNBrushTool()
    : VNBrushToolGeneral(QStringLiteral("{00000000-0000-0000-0000-000000000005}"), QStringLiteral("Brush Tool"),
                         VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-brush.png")), tr("Brush tool"),
                         QStringLiteral("brushtool_brushes.pre"))
{
}

VNBrushTool::~VNBrushTool()
{
    // Must run here and not in the base destructor: it waits for the painter, which works with
    // paintFunction, and then calls the virtual ReleasePaintFunction, which reaches this class
    // only while its own destructor runs. The delete below matters when there was no painter left
    // to release.
    ReleasePainter();
    delete paintFunction;
}

int VNBrushTool::GetToolBoxIndex()
{
    return 3;
}

QPixmap VNBrushTool::GetIcon()
{
    return QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-brush.png")));
}

VNBrushToolbarWidget* VNBrushTool::CreateToolbar()
{
    return new VNBrushToolbar(nullptr);
}

QKeySequence VNBrushTool::GetShortcut()
{
    return QKeySequence(Qt::Key_B);
}

int VNBrushTool::PaintModeOfStyle(unsigned int style)
{
    // Colour, pattern, pattern+colour, gradient, pattern+gradient, random.
    static const std::array<int, 6> modes = {0, 1, 3, 2, 5, 4};
    // The tool bar's order differs from the paint function's: style 2 (pattern and colour) gives
    // mode 3, style 3 (gradient) gives mode 2. The index is unsigned, so one comparison covers the
    // whole range, and 6 or more gives 0.
    return style < modes.size() ? modes[style] : 0;
}

bool VNBrushTool::PrepareStroke(const QPointF&)
{
    if (!paintFunction)
        return true;
    auto* bar = qobject_cast<VNBrushToolbar*>(GetToolbar());
    const bool toMask = IsMaskSelected();
    paintFunction->SetDocument(CurrentDocument());
    paintFunction->SetLayerIndex(GetSelectedLayerIndex());
    paintFunction->SetToMask(toMask);
    paintFunction->SetOpacity(bar ? bar->GetOpacity() : 100);
    paintFunction->SetBlendMode(bar ? bar->GetBlendMode() : 0);
    paintFunction->SetPaintColor(toMask ? VNApplication::GetMaskForeground() : VNApplication::GetForeground());
    PatternSelectWidget* patterns = bar ? bar->GetPatterns() : nullptr;
    // Set anew for each stroke, because PrepareColoring overwrites the paint function's texture
    // with its tinted form. A null image takes the previous stroke's pattern away.
    paintFunction->SetTextureImage(patterns ? patterns->GetPattern() : QImage());
    paintFunction->SetGradientBrush(VNApplication::GetGradient());
    paintFunction->SetMode(PaintModeOfStyle(bar ? bar->GetStyle() : 0));
    return true;
}

VNBrushTraceProcessor* VNBrushTool::CreateTraceProcessor()
{
    // No painter may still be using the old function at this point. OnErrorPaint sees to that by
    // deleting the painter before it asks for a new processor.
    delete paintFunction;
    paintFunction = new VNBrushPaintFunction;
    return new VNBrushTracePaintProcessor<VNBrushPaintFunction>(paintFunction);
}

void VNBrushTool::ReleasePaintFunction()
{
    delete paintFunction;
    paintFunction = nullptr;
}

QRect VNBrushTool::GetDirtyRect()
{
    return paintFunction ? paintFunction->GetStrokeRect() : QRect(0, 0, -1, -1);
}

void VNBrushTool::SaveSettings()
{
    auto* bar = qobject_cast<VNBrushToolbar*>(GetToolbar());
    VNActivateAction* action = GetAction();
    VNApplication::SetUserValue(BrushToolKey(this, "Active"), action && action->IsChecked() ? 1 : 0);
    VNApplication::SetUserValue(BrushToolKey(this, "brush"), GetCurrentBrushIndex());
    // The values below live in the tool bar's widgets; without it just the active state and the
    // brush index are stored.
    if (!bar)
        return;
    VNApplication::SetUserValue(BrushToolKey(this, "size"), bar->GetSize());
    VNApplication::SetUserValue(BrushToolKey(this, "spacing"), bar->GetSpacing());
    VNApplication::SetUserValue(BrushToolKey(this, "opacity"), bar->GetOpacity());
    VNApplication::SetUserValue(BrushToolKey(this, "type"), bar->GetStyle());
    VNApplication::SetUserValue(BrushToolKey(this, "mode"), bar->GetBlendMode());
    if (IBrush* brush = bar->GetBrushes()->GetCurrentBrush())
        VNApplication::SetUserValue(BrushToolKey(this, "hardness"), brush->GetHardness());
    if (PatternSelectWidget* patterns = bar->GetPatterns())
    {
        VNApplication::SetUserValue(BrushToolKey(this, "patternID"), patterns->CurrentIndex());
        VNApplication::SetUserValue(BrushToolKey(this, "patternOffset"), patterns->PatternOffset());
    }
    if (auto* panel = qobject_cast<VNBrushPanel*>(GetBrushPanel()))
        VNApplication::SetUserValue(BrushToolKey(this, "panelpreview"), panel->IsPreviewVisible());
}

void VNBrushTool::LoadSettings()
{
    auto* bar = qobject_cast<VNBrushToolbar*>(GetToolbar());
    // The brush is chosen before the other values, since the hardness below is applied to the
    // current brush and falls back to that brush's own value. An index below 1 changes nothing,
    // which leaves the first brush selected.
    SelectBrushByIndex(VNApplication::GetUserValue(BrushToolKey(this, "brush"), 0).toInt());
    if (bar)
    {
        KLBrushSettings* settings = bar->GetBrushes();
        // Read as a double and cut to a whole number, so a stored 62.7 is set as 62.
        if (IBrush* brush = settings->GetCurrentBrush())
            settings->SetHardness(
                int(VNApplication::GetUserValue(BrushToolKey(this, "hardness"), brush->GetHardness()).toDouble()));
        bar->SetSize(VNApplication::GetUserValue(BrushToolKey(this, "size"), 16).toInt());
        bar->SetSpacing(VNApplication::GetUserValue(BrushToolKey(this, "spacing"), 10).toInt());
        bar->SetOpacity(VNApplication::GetUserValue(BrushToolKey(this, "opacity"), 100).toInt());
        bar->SetStyle(VNApplication::GetUserValue(BrushToolKey(this, "type"), 0u).toUInt());
        bar->SetBlendMode(VNApplication::GetUserValue(BrushToolKey(this, "mode"), 0).toInt());
        if (PatternSelectWidget* patterns = bar->GetPatterns())
        {
            patterns->SelectItem(VNApplication::GetUserValue(BrushToolKey(this, "patternID"), 0).toInt());
            patterns->SetPatternOffset(
                VNApplication::GetUserValue(BrushToolKey(this, "patternOffset"), QPoint(0, 0)).toPoint());
        }
    }
    if (auto* panel = qobject_cast<VNBrushPanel*>(GetBrushPanel()))
        panel->DisplayPreview(VNApplication::GetUserValue(BrushToolKey(this, "panelpreview"), true).toBool());
    if (VNActivateAction* action = GetAction())
        action->SetChecked(VNApplication::GetUserValue(BrushToolKey(this, "Active"), 0).toInt() != 0);
}
