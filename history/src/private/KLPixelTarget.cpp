/*
 * Gives the paint and raster commands one interface to two kinds of pixels, a layer's image and
 * its mask. Each class forwards to the matching document calls and keeps no state, so a command
 * picks Layer() or Mask() once and then runs the same code for both.
 */
#include "KLPixelTarget.h"

namespace
{
class KLLayerPixelTarget : public KLPixelTarget
{
public:
    QRect Rect(const KLDocumentInterface* document, uint index) const override
    {
        return document->GetLayerOffset(index);
    }
    Image* Pixels(KLDocumentInterface* document, uint index) const override { return document->GetLayerImage(index); }
    void SetPosition(KLDocumentInterface* document, uint index, const QPoint& position) const override
    {
        document->SetLayerOffset(index, position);
    }
    void Announce(KLDocumentInterface* document, uint index) const override
    {
        document->LayerDataChangedExternal(index);
    }
    // Zero in all four channels, so area that a layer gains is fully transparent.
    KLRGBA32i Background(const KLDocumentInterface*, uint) const override { return KLRGBA32i(0u); }
    bool Shows(const KLDocumentInterface*, uint) const override { return true; }
};

class KLMaskPixelTarget : public KLPixelTarget
{
public:
    QRect Rect(const KLDocumentInterface* document, uint index) const override
    {
        return document->GetMaskOffset(index);
    }
    Image* Pixels(KLDocumentInterface* document, uint index) const override { return document->GetMaskImage(index); }
    void SetPosition(KLDocumentInterface* document, uint index, const QPoint& position) const override
    {
        document->SetMaskOffset(index, position);
    }
    void Announce(KLDocumentInterface* document, uint index) const override
    {
        document->LayerMaskChangedExternal(index);
    }
    // The mask type picks the fill: opaque for true, clear for false.
    KLRGBA32i Background(const KLDocumentInterface* document, uint index) const override
    {
        // Set beforehand, so the fill is 0xFF000000 if GetMaskType leaves the value alone.
        bool maskType = true;
        document->GetMaskType(index, maskType);
        return KLRGBA32i(maskType ? 0xFF000000u : 0u);
    }
    bool Shows(const KLDocumentInterface* document, uint index) const override
    {
        // A disabled mask does not show, so replacing its pixels leaves the composite as it is.
        return document->GetMaskEnabled(index);
    }
};
} // namespace

const KLPixelTarget& KLPixelTarget::Layer()
{
    // Made on the first call and shared by all later ones; callers get a reference and must not
    // delete it.
    static const KLLayerPixelTarget target;
    return target;
}

const KLPixelTarget& KLPixelTarget::Mask()
{
    static const KLMaskPixelTarget target;
    return target;
}
