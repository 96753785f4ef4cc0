/*
 * Sets up the eraser's paint function before each stroke and stores the tool's settings.
 * PrepareStroke reads the current document, the selected layer, the mask state and the toolbar,
 * and writes the result into the shared paintFunction, which keeps its values until the next
 * stroke prepares it.
 */
#include "VNEraserTool.h"

#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "private/VNBrushToolSettings.h"
#include "VNEraserToolbar.h"

namespace
{
// The layer blend mode that composes the stroke as destination-out.
constexpr int EraserDestinationOut = 32;
} // namespace

VNEraserTool::VNEraserTool()
    : VNPaintFunctionTool(QStringLiteral("{00000000-0000-0000-0000-000000000006}"), QStringLiteral("Eraser Tool"),
                          QStringLiteral("theme:eraser.png"), tr("Eraser tool"), QStringLiteral("erasertool_brushes.pre"))
{
}

int VNEraserTool::GetToolBoxIndex()
{
    return 6;
}

VNBrushToolbarWidget* VNEraserTool::CreateToolbar()
{
    return new VNEraserToolbar(nullptr);
}

QKeySequence VNEraserTool::GetShortcut()
{
    return QKeySequence(Qt::Key_E);
}

bool VNEraserTool::PrepareStroke(const QPointF&)
{
    // Without a paint function there is nothing to prepare, and the stroke is still accepted.
    if (!paintFunction)
        return true;
    KLDocumentInterface* document = CurrentDocument();
    auto* bar = qobject_cast<VNEraserToolbar*>(GetToolbar());
    const bool toMask = IsMaskSelected();
    const int layer = GetSelectedLayerIndex();
    // The layer index is -1 unless exactly one layer is selected, so it is tested before the
    // conversion to unsigned; the flags then count as 0.
    const uint flags = document && layer >= 0 ? document->GetLockFlags(uint(layer)) : 0;
    // A mask takes the colour path whatever the lock flags say. The paint function outlives a
    // stroke, so both branches set blend mode and fill; otherwise a locked layer's fill would
    // carry over to the next layer.
    if (toMask || flags & 1)
    {
        paintFunction->SetBlendMode(0);
        paintFunction->SetFillWithColor(1);
        paintFunction->SetColor(toMask ? VNApplication::GetMaskBackground() : VNApplication::GetBackground());
    }
    else
    {
        paintFunction->SetBlendMode(EraserDestinationOut);
        paintFunction->SetFillWithColor(0);
    }
    paintFunction->SetDocument(document);
    paintFunction->SetLayerIndex(layer);
    paintFunction->SetToMask(toMask);
    paintFunction->SetOpacity(bar ? bar->GetOpacity() : 100);
    return true;
}

void VNEraserTool::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    if (auto* bar = qobject_cast<VNEraserToolbar*>(GetToolbar()))
    {
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "opacity"), bar->GetOpacity());
    }
    VNBrushToolSettings::SavePanelPreview(*this);
}

void VNEraserTool::LoadSettings()
{
    // The opacity falls back to 100 when none is stored, the same value PrepareStroke uses without
    // a toolbar.
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 0);
    if (VNBrushToolbarWidget* bar = GetToolbar())
        bar->SetOpacity(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "opacity"), 100).toInt());
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}
