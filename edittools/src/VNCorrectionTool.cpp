/*
 * Holds the bodies of the shared correction tool template and instantiates them for two paint
 * functions. CanPaint decides whether the current layer may be painted, PrepareStroke hands the
 * paint function its document, layer and tool bar values, and SaveSettings and LoadSettings carry
 * those values between the tool bar and the user values.
 */
#include "VNCorrectionTool.h"

#include "KLDocumentInterface.h"
#include "VNApplication.h"
#include "VNDodgeToolbar.h"
#include "private/VNBrushToolSettings.h"

template <class Function>
int VNCorrectionTool<Function>::GetToolBoxIndex()
{
    return -1;
}

template <class Function>
OToolBoxButton* VNCorrectionTool<Function>::CreateToolButton()
{
    return nullptr;
}

template <class Function>
bool VNCorrectionTool<Function>::CanPaint()
{
    // The framework accepts a raster layer or a selected mask; the
    // correction wants the raster layer's own pixels.
    if (!VNBrushToolGeneral::CanPaint() || this->IsMaskSelected())
        return false;
    KLDocumentInterface* document = this->CurrentDocument();
    return document && document->GetLayerType(uint(this->GetSelectedLayerIndex())) == KLDocumentInterface::RasterLayer;
}

template <class Function>
bool VNCorrectionTool<Function>::PrepareStroke(const QPointF&)
{
    // The base depends on the template parameter, so its members are found only through this->.
    Function* function = this->paintFunction;
    if (!function)
        return true;
    KLDocumentInterface* document = this->CurrentDocument();
    auto* bar = qobject_cast<VNDodgeToolbar*>(this->GetToolbar());
    const int layer = this->GetSelectedLayerIndex();
    function->SetDocument(document);
    function->SetLayerIndex(layer);
    // The snapshot comes from the layer that is painted on.
    function->SetSourceDocument(document);
    function->SetSourceLayerIndex(layer);
    function->SetToMask(this->IsMaskSelected());
    function->SetOpacity(100);
    // The fallbacks 50 and 2 equal the defaults in LoadSettings; keep both places in step.
    function->SetExposure(bar ? bar->GetExposure() : 50);
    function->SetRange(bar ? bar->GetRange() : 2);
    return true;
}

template <class Function>
void VNCorrectionTool<Function>::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    // The cast gives null for a missing or different tool bar; the brush and panel parts are still
    // saved.
    if (auto* bar = qobject_cast<VNDodgeToolbar*>(this->GetToolbar()))
    {
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "range"), bar->GetRange());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "exposure"), bar->GetExposure());
    }
    VNBrushToolSettings::SavePanelPreview(*this);
}

template <class Function>
void VNCorrectionTool<Function>::LoadSettings()
{
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 3);
    if (auto* bar = qobject_cast<VNDodgeToolbar*>(this->GetToolbar()))
    {
        // The key names must match those in SaveSettings, or stored values are never found again.
        bar->SetRange(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "range"), 2).toInt());
        bar->SetExposure(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "exposure"), 50).toInt());
    }
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}

// The header declares these instantiations extern, so another paint function needs a line there
// and here.
template class VNCorrectionTool<VNDodgePaintFunction>;
template class VNCorrectionTool<VNBurnPaintFunction>;
