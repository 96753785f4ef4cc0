#include "VNStampTool.h"

#include "KLDocumentInterface.h"
#include "KLMessageBox.h"
#include "KeloAppKeyHook.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNPixelRatioRound.h"
#include "VNStampToolbar.h"
#include "private/VNBrushToolSettings.h"

VNStampTool::VNStampTool()
    : VNPaintFunctionTool(QStringLiteral("{00000000-0000-0000-0000-000000000008}"), QStringLiteral("Stamp Tool"),
                          QStringLiteral("theme:tool-bar-stamp.png"), tr("Stamp tool"),
                          QStringLiteral("stamptool_brushes.pre"))
    , pixelRatio(VNPixelRatioRound::GetPixelRatio())
{
}

int VNStampTool::GetToolBoxIndex()
{
    return 8;
}

VNBrushToolbarWidget* VNStampTool::CreateToolbar()
{
    return new VNStampToolbar(nullptr);
}

QKeySequence VNStampTool::GetShortcut()
{
    return QKeySequence(Qt::Key_S);
}

bool VNStampTool::IsAllLayers() const
{
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    return !bar || bar->IsAllLayers();
}

bool VNStampTool::IsAligned() const
{
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    return !bar || bar->IsAligned();
}

void VNStampTool::MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    const bool alt = hook && (hook->KeyState(Qt::Key_Alt) || hook->KeyState(Qt::Key_AltGr));
    if (!alt || buttons != Qt::LeftButton)
    {
        VNPaintFunctionTool::MousePress(scenePos, button, buttons);
        return;
    }
    SetSource(CurrentDocument(), scenePos, GetSelectedLayerIndex());
}

void VNStampTool::SetSource(KLDocumentInterface* document, const QPointF& point, int layer)
{
    if (sourceDocument)
    {
        disconnect(sourceDocument, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveStampSource);
        disconnect(sourceDocument, &KLDocumentInterface::LayerDeleted, this, &VNStampTool::OnSourceLayerDeleted);
        disconnect(sourceDocument, &KLDocumentInterface::LayerCreated, this, &VNStampTool::OnSourceLayerCreated);
        ClearReferences();
    }
    sourceDocument = document;
    sourceLayer = layer;
    sourcePoint = point;
    if (!document)
        return;
    connect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveStampSource);
    connect(document, &KLDocumentInterface::LayerDeleted, this, &VNStampTool::OnSourceLayerDeleted);
    connect(document, &KLDocumentInterface::LayerCreated, this, &VNStampTool::OnSourceLayerCreated);
}

void VNStampTool::ClearReferences()
{
    for (const auto& entry : references)
        disconnect(entry.first, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    references.clear();
}

void VNStampTool::RememberReference(KLDocumentInterface* document, const QPointF& point)
{
    const auto it = references.find(document);
    if (it == references.end())
    {
        references.emplace(document, point);
        connect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    }
    else if (!IsAligned())
        it->second = point;
}

QPointF VNStampTool::GetReference(KLDocumentInterface* document) const
{
    const auto it = references.find(document);
    return it == references.end() ? QPointF() : it->second;
}

void VNStampTool::OnRemoveAligned(KLDocumentInterface* document)
{
    disconnect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    references.erase(document);
}

void VNStampTool::OnRemoveStampSource(KLDocumentInterface* document)
{
    if (document == sourceDocument)
        SetSource(nullptr, QPointF(), -1);
}

void VNStampTool::OnSourceLayerCreated(uint index)
{
    if (sourceLayer != -1 && sourceLayer >= int(index))
        ++sourceLayer;
}

void VNStampTool::OnSourceLayerDeleted(uint index)
{
    if (int(index) == sourceLayer)
        sourceLayer = -1;
    else if (sourceLayer != -1 && int(index) < sourceLayer)
        --sourceLayer;
}

void VNStampTool::ShowSourceError(const QString& text)
{
    KLMessageBox::Critical(GetView(), QStringLiteral("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
}

bool VNStampTool::CanUseSource()
{
    if (!sourceDocument)
    {
        ShowSourceError(tr("Source area is not defined! Use 'Alt-Click' to define it."));
        return false;
    }
    if (IsAllLayers())
        return true;
    if (sourceLayer == -1)
    {
        ShowSourceError(tr("Could not use the stamp because the source layer is moved or deleted. Use \"Alt-click\" "
                           "to define source area"));
        return false;
    }
    const uint layer = uint(sourceLayer);
    if (IsMaskSelected() && sourceDocument->HasMask(layer))
        return true;
    if (sourceDocument->GetLayerType(layer) == KLDocumentInterface::AdjustmentLayer)
    {
        ShowSourceError(tr("Could not use the stamp because the source layer is an adjustment layer."));
        return false;
    }
    return true;
}

bool VNStampTool::PrepareStroke(const QPointF& imagePos)
{
    if (!CanUseSource())
        return false;
    KLDocumentInterface* document = CurrentDocument();
    RememberReference(document, imagePos / pixelRatio);
    if (!paintFunction)
        return true;
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    const bool all = IsAllLayers();
    paintFunction->SetSourceLayerIndex(all ? 0 : sourceLayer);
    paintFunction->SetAnchorSource(sourcePoint * pixelRatio);
    paintFunction->SetAnchorTarget(GetReference(document) * pixelRatio);
    paintFunction->SetDocument(document);
    paintFunction->SetBlendMode(bar ? bar->GetBlendMode() : 0);
    paintFunction->SetLayerIndex(GetSelectedLayerIndex());
    paintFunction->SetToMask(IsMaskSelected());
    paintFunction->SetOpacity(bar ? bar->GetOpacity() : 100);
    paintFunction->SetSourceDocument(sourceDocument);
    if (!all)
    {
        sourceDocument->EmitAboutRequesAdditionalLayer(uint(sourceLayer));
        sourceDocument->EmitAboutRequesAdditionalMask(uint(sourceLayer));
    }
    paintFunction->SetSourceLayerIndex(all ? 0 : sourceLayer);
    return true;
}

void VNStampTool::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    if (bar)
    {
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "opacity"), bar->GetOpacity());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "mode"), bar->GetBlendMode());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "alllayers"), bar->IsAllLayers());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "aligned"), bar->IsAligned());
    }
    VNBrushToolSettings::SavePanelPreview(*this);
}

void VNStampTool::LoadSettings()
{
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 0);
    if (auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar()))
    {
        bar->SetOpacity(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "opacity"), 100).toInt());
        bar->SetBlendMode(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "mode"), 0).toInt());
        bar->SetAllLayers(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "alllayers"), true).toBool());
        bar->SetAligned(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "aligned"), true).toBool());
    }
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}
