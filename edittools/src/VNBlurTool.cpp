/*
 * Connects the blur tool bar to the paint function. PrepareStroke copies the document, layers,
 * mode and strength into it before a stroke, while SaveSettings and LoadSettings carry the bar's
 * values to and from the user settings. Without the bar a stroke samples the composite, uses blend
 * mode 0 and blurs at full strength.
 */
#include "VNBlurTool.h"

#include "VNApplication.h"
#include "VNBlurToolbar.h"
#include "private/VNBrushToolSettings.h"

VNBlurTool::VNBlurTool()
    : VNPaintFunctionTool(QStringLiteral("{00000000-0000-0000-0000-000000000009}"), QStringLiteral("Blur Tool"),
                          QStringLiteral("theme:tool-bar-blurbrush.png"), tr("Blur tool"),
                          QStringLiteral("blurtool_brushes.pre"))
{
}

int VNBlurTool::GetToolBoxIndex()
{
    return 5;
}

VNBrushToolbarWidget* VNBlurTool::CreateToolbar()
{
    return new VNBlurToolbar(nullptr);
}

int VNBlurTool::StrengthWeight(int percent)
{
    // Multiplied first, because percent / 100 in whole numbers would be 0 for anything below 100.
    // So 50 gives 12750 / 100 = 127, and 100 gives 255.
    return percent * 255 / 100;
}

bool VNBlurTool::PrepareStroke(const QPointF&)
{
    if (!paintFunction)
        return true;
    auto* bar = qobject_cast<VNBlurToolbar*>(GetToolbar());
    KLDocumentInterface* document = CurrentDocument();
    const int layer = GetSelectedLayerIndex();
    paintFunction->SetBlendMode(bar ? bar->GetBlendMode() : 0);
    paintFunction->SetDocument(document);
    paintFunction->SetLayerIndex(layer);
    paintFunction->SetSourceDocument(document);
    // Layer 0 is the composite of all layers.
    paintFunction->SetSourceLayerIndex(!bar || bar->SampleAll() ? 0 : layer);
    paintFunction->SetToMask(IsMaskSelected());
    paintFunction->SetOpacity(100);
    // The bar's opacity value serves as the blur strength, and the stroke's own opacity stays at
    // 100. A bar value of 50 therefore weakens the kernel, not the blending.
    paintFunction->SetStrength(StrengthWeight(bar ? bar->GetOpacity() : 100));
    return true;
}

void VNBlurTool::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    if (auto* bar = qobject_cast<VNBlurToolbar*>(GetToolbar()))
    {
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "strength"), bar->GetOpacity());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "sampleall"), bar->SampleAll());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "mode"), bar->GetBlendMode());
    }
    VNBrushToolSettings::SavePanelPreview(*this);
}

void VNBlurTool::LoadSettings()
{
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 0);
    if (auto* bar = qobject_cast<VNBlurToolbar*>(GetToolbar()))
    {
        bar->SetOpacity(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "strength"), 100).toInt());
        bar->SetBlendMode(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "mode"), 0).toInt());
        bar->SetSampleAll(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "sampleall"), true).toBool());
    }
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}
