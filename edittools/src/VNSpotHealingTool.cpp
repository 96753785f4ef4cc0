/*
 * Turns a brush stroke into a healing job. PrepareStroke sets the paint function up to collect
 * plain marks in an additional layer, and CommitStroke hands that layer to VNSpotHealingFinilizer
 * behind the progress dialog. The marks are then removed and the healed copy goes to the framework
 * as a paint command. The marks have to stay in the document until the job has read them.
 */
#include "VNSpotHealingTool.h"

#include "KLDocumentInterface.h"
#include "KLMdiArea.h"
#include "KLUndefinedOperationProgress.h"
#include "VNApplication.h"
#include "VNBrushPanel.h"
#include "VNSpotHealingFinilizer.h"
#include "VNSpotHealingToolbar.h"
#include "private/VNBrushToolSettings.h"

#include <QtWidgets/QMainWindow>

VNSpotHealingTool::VNSpotHealingTool()
    : VNPaintFunctionTool(QStringLiteral("{00000000-0000-0000-0000-000000000011}"), QStringLiteral("Spot Healing Tool"),
                          QStringLiteral("theme:healing-brush_white.png"), tr("Healing: Spot removal"),
                          QStringLiteral("spothealingtool.pre"))
{
}

void VNSpotHealingTool::Initialize()
{
    VNPaintFunctionTool::Initialize();
    // The stroke opacity is fixed in PrepareStroke, so a slider for it would have no effect.
    if (auto* panel = qobject_cast<VNBrushPanel*>(GetBrushPanel()))
        panel->HideOpacity(true);
}

void VNSpotHealingTool::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    if (auto* bar = qobject_cast<VNSpotHealingToolbar*>(GetToolbar()))
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
    VNBrushToolSettings::SavePanelPreview(*this);
}

void VNSpotHealingTool::LoadSettings()
{
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 0);
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}

int VNSpotHealingTool::GetToolBoxIndex()
{
    return -1;
}

OToolBoxButton* VNSpotHealingTool::CreateToolButton()
{
    return nullptr;
}

VNBrushToolbarWidget* VNSpotHealingTool::CreateToolbar()
{
    return new VNSpotHealingToolbar(nullptr);
}

bool VNSpotHealingTool::CanPaint()
{
    // The framework's rule lets a selected mask be painted; healing never does.
    return VNPaintFunctionTool::CanPaint() && !IsMaskSelected();
}

bool VNSpotHealingTool::PrepareStroke(const QPointF&)
{
    // A missing paint function does not refuse the stroke; there is just nothing to set up.
    if (!paintFunction)
        return true;
    paintFunction->SetBlendMode(0);
    paintFunction->SetDocument(CurrentDocument());
    paintFunction->SetLayerIndex(GetSelectedLayerIndex());
    paintFunction->SetToMask(IsMaskSelected());
    // The marks show at half strength whatever the panel says.
    paintFunction->SetOpacity(50);
    paintFunction->SetPaintColor(VNApplication::GetForeground());
    paintFunction->SetMode(VNBrushPaintFunction::SolidColor);
    return true;
}

// Both flags of the framework are ignored: the target is the layer, and the command is pushed with
// its last argument set to true.
void VNSpotHealingTool::CommitStroke(bool, int layerIndex, bool)
{
    KLDocumentInterface* document = StrokeDocument();
    if (!document)
        return;
    const QSize size = document->GetSize();
    // Dabs may reach past the canvas edge, so the dirty rectangle is cut to the document before
    // the job sees it.
    const QRect stroke = GetDirtyRect() & QRect(0, 0, size.width(), size.height());
    VNSpotHealingFinilizer finilizer(document, layerIndex, stroke);
    {
        // The inner scope destroys the progress dialog before the document is changed below.
        KLUndefinedOperationProgressTemplate<VNSpotHealingFinilizer> progress(&finilizer, KLMdiArea::MainWindow(),
                                                                             Qt::WindowFlags());
        progress.SetProgressLabel(tr("Healing:"));
        progress.Execute();
    }
    // The job took its mask from this additional layer, so it can be removed only after Execute.
    document->RemoveAdditionalLayer(uint(layerIndex));
    // The first redo writes the healed pixels into the layer.
    PushPaintCommand(finilizer.treatedArea, finilizer.layerRect, finilizer.savedCopy, finilizer.savedRect,
                     finilizer.result, finilizer.resultRect, layerIndex, true);
}
