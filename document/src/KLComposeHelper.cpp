/*
 * Flattens a list of layers into one image that covers the union of their rectangles, and returns
 * that union in document coordinates. Layers are blended in list order, each onto the result of
 * those before it: pixel layers bring their own image, adjustment layers an adjusted copy of the
 * result so far. Layer and mask pixels are read under the layer's read lock.
 */
#include "KLComposeHelper.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "VNAdjustment.h"

namespace
{
using ComposeImage = KLImage<KLRGBA32i, 128, 128>;

bool ComposeUsesMask(const KLDocumentInterface* document, uint index)
{
    return document->GetMaskEnabled(index) && document->HasMask(index);
}

void ComposePixelLayer(KLDocumentInterface* document, uint index, unsigned mode, double opacity, ComposeImage& image,
                       const QRect& area)
{
    const QRect layerRect = document->GetLayerOffset(index);
    const QRect clip = layerRect & area;
    if (clip.isEmpty())
        return;
    const bool masked = ComposeUsesMask(document, index);
    QRect maskRect;
    bool maskType = true;
    if (masked)
    {
        // The mask's rectangle and type are fetched before the layer is locked, and only the image
        // pointers under the lock. ComposeAdjustmentLayer keeps the same order by unlocking in
        // between.
        maskRect = document->GetMaskOffset(index);
        document->GetMaskType(index, maskType);
    }
    KLDocumentLayerLockerForRead lock(document, index);
    const ComposeImage* source = document->GetLayerImage(index);
    const ComposeImage* mask = masked ? document->GetMaskImage(index) : nullptr;
    if (!source)
        return;
    // Moves the shared rectangle from document coordinates into those of each image. For a layer
    // at (30, 20) and an area starting at (10, 10), a clip starting at (30, 20) becomes (0, 0) in
    // the source and (20, 10) in the target.
    const QRect sourceRect = clip.translated(-layerRect.topLeft());
    const QRect targetRect = clip.translated(-area.topLeft());
    if (mask)
        BlendMaskOn(*source, sourceRect, mode, image, targetRect, opacity, *mask,
                    clip.translated(-maskRect.topLeft()), maskType, false);
    else
        BlendOn(*source, sourceRect, mode, image, targetRect, opacity, false);
}

void ComposeAdjustmentLayer(KLDocumentInterface* document, uint index, unsigned mode, double opacity,
                            ComposeImage& image, const QRect& area)
{
    KLDocumentLayerLockerForRead lock(document, index);
    VNAdjustment* adjustment = nullptr;
    QString session;
    if (!document->GetAdjustment(index, adjustment) || !document->GetAdjustmentUID(index, session))
        return;
    // The adjustment works in place, while the blend below still needs the unadjusted picture as
    // its backdrop, hence the copy.
    ComposeImage adjusted = image;
    if (adjustment)
        adjustment->Apply(session, &adjusted, adjusted.GetRect(), adjusted.GetSize());
    lock.Unlock();
    if (ComposeUsesMask(document, index))
    {
        const QRect maskRect = document->GetMaskOffset(index);
        bool maskType = true;
        document->GetMaskType(index, maskType);
        lock.Relock();
        if (const ComposeImage* mask = document->GetMaskImage(index))
        {
            BlendMaskOn(adjusted, adjusted.GetRect(), mode, image, image.GetRect(), opacity, *mask,
                        area.translated(-maskRect.topLeft()), maskType, false);
            return;
        }
    }
    // Also reached when a mask is enabled but its image is null; the adjustment then covers the
    // whole area.
    BlendOn(adjusted, adjusted.GetRect(), mode, image, image.GetRect(), opacity, false);
}
} // namespace

QRect KLComposeHelper::ComposeLayers(KLImage<KLRGBA32i, 128, 128>& image, const QList<uint>& layers,
                                     KLDocumentInterface* document)
{
    QRect area;
    // Hidden layers and layers of types not drawn below count too, so toggling visibility does not
    // change the size or position of the result.
    for (uint index : layers)
        area |= document->GetLayerOffset(index);
    // Whatever the caller's image held is replaced. An empty layer list gives a 0 by 0 image and a
    // null rectangle.
    image = ComposeImage(unsigned(area.width()), unsigned(area.height()));
    for (uint index : layers)
    {
        if (!document->GetVisible(index))
            continue;
        const auto type = document->GetLayerType(index);
        const double opacity = document->GetOpacity(index);
        const unsigned mode = IndexToMode(int(document->GetBlendingMode(index)));
        if (type == KLDocumentInterface::RasterLayer || type == KLDocumentInterface::TextLayer)
            ComposePixelLayer(document, index, mode, opacity, image, area);
        else if (type == KLDocumentInterface::AdjustmentLayer)
            ComposeAdjustmentLayer(document, index, mode, opacity, image, area);
    }
    return area;
}

// A code without a blend rule falls back to mode 0.
uint KLComposeHelper::IndexToMode(int index)
{
    const unsigned mode = KLBlendModeFromLayerCode(index);
    return mode == KLBlendMode::NoRule ? 0u : mode;
}
