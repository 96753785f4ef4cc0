/*
 * Carries a dab from the brush to the document's additional layer or mask. ResetStroke makes that
 * target anew, DabImage and Scatter prepare the pixels, LayDab writes them under the lock and
 * widens the stroke rectangle, and ProcessInvalidatedRect refreshes the document. The helpers pick
 * layer or mask by toMask, so target, index and document must stay the same during a stroke.
 * TakeSnapshot fills the additional image from a source layer instead.
 */
#include "VNPaintFunction.h"

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushShapeDynamics.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLStraightImage.h"
#include "VNBrushPreviewFunction.h"

#include <algorithm>

void VNPaintFunction::SetOpacity(int percent)
{
    // 150 percent is stored as 1.0, -5 as 0.0 and 35 as 0.35.
    opacity = std::clamp(percent, 0, 100) / 100.0;
}

QRect VNPaintFunction::PlaceDab(const QSize& size, const QPointF& position)
{
    if (size.isEmpty())
        return QRect(0, 0, -1, -1);
    // A 5 by 5 dab centred at (10, 10) starts at 7.5, which rounds to (8, 8).
    const QPoint topLeft = QPointF(position.x() - size.width() * 0.5, position.y() - size.height() * 0.5).toPoint();
    return QRect(topLeft, size);
}

QImage VNPaintFunction::DabImage(const IBrush* brush, int index)
{
    if (!brush)
        return QImage();
    // Dynamics are an optional interface of a brush, so a brush without it, or with it switched
    // off, gives the same image for every index.
    const auto* dynamics = dynamic_cast<const IBrushShapeDynamics*>(brush);
    QImage dab = dynamics && dynamics->GetUseSizeDynamics() ? dynamics->GetImageAtStep(index) : brush->GetImage();
    return KLStraightImage(dab);
}

QPair<int, int> VNPaintFunction::ColorSteps(const IBrush* brush, int index)
{
    const auto* dynamics = dynamic_cast<const IBrushColorDynamics*>(brush);
    if (dynamics && dynamics->GetUseColorDynamics())
        return {index, dynamics->GetColorDynamicsSteps()};
    return {0, 0};
}

void VNPaintFunction::Scatter(const IBrush* brush, QImage& dab)
{
    if (brush && brush->GetUseAirbrush() && !dab.isNull())
        ScatterAirbrushDab(dab, brush->GetAirbrushIntensity());
}

void VNPaintFunction::ResetStroke()
{
    strokeRect = QRect(0, 0, -1, -1);
    if (!document)
        return;
    // Opacity and blend mode are set after the creation because they belong to the newly made
    // target; a mask receives the opacity only.
    const uint index = uint(layerIndex);
    if (toMask)
    {
        document->CreateAdditionalMask(index, true);
        document->SetAdditionalMaskOpacity(index, opacity);
    }
    else
    {
        document->CreateAdditionalLayer(index, true);
        document->SetAdditionalLayerBlendMode(index, blendMode);
        document->SetAdditionalLayerOpacity(index, opacity);
    }
}

// The lock and its Unlock both look at toMask and layerIndex, so neither may change in between.
// The document must not be null; the callers check it.
void VNPaintFunction::LockForWrite()
{
    if (toMask)
        document->LockAdditionalMaskForWrite(uint(layerIndex));
    else
        document->LockAdditionalLayerForWrite(uint(layerIndex));
}

void VNPaintFunction::Unlock()
{
    if (toMask)
        document->UnlockAdditionalMask(uint(layerIndex));
    else
        document->UnlockAdditionalLayer(uint(layerIndex));
}

VNPaintFunction::Image* VNPaintFunction::AdditionalImage()
{
    return toMask ? document->GetAdditionalMask(uint(layerIndex)) : document->GetAdditionalLayer(uint(layerIndex));
}

VNPaintFunction::Image* VNPaintFunction::Buffer()
{
    return toMask ? document->GetAdditionalMaskBuffer(uint(layerIndex))
                  : document->GetAdditionalLayerBuffer(uint(layerIndex));
}

QRect VNPaintFunction::AdditionalRect()
{
    return toMask ? document->GetAdditionalMaskRect(uint(layerIndex))
                  : document->GetAdditionalLayerRect(uint(layerIndex));
}

QRect VNPaintFunction::LayDab(const QImage& dab, const QPointF& position, bool buffer)
{
    if (dab.isNull() || !document)
        return QRect(0, 0, -1, -1);
    Image* target = buffer ? Buffer() : AdditionalImage();
    const QRect rect = PlaceDab(dab.size(), position);
    if (!target || rect.isEmpty())
        return QRect(0, 0, -1, -1);
    LockForWrite();
    // The image may have been replaced before the lock was taken.
    target = buffer ? Buffer() : AdditionalImage();
    // If the image vanished before the lock was taken, the lock is still released below, and the
    // stroke rectangle does not grow.
    if (target)
        BlendOn(dab, dab.rect(), 0, *target, rect, 1.0, false);
    Unlock();
    if (!target)
        return QRect(0, 0, -1, -1);
    AddToStroke(rect);
    return rect;
}

void VNPaintFunction::AddToStroke(const QRect& rect)
{
    // The reset rectangle QRect(0, 0, -1, -1) is empty but not null for Qt, so united alone would
    // stretch the stroke to the document's origin.
    strokeRect = strokeRect.isEmpty() ? rect : strokeRect.united(rect);
}

void VNPaintFunction::ProcessInvalidatedRect(const QRect& rect)
{
    // The reset rectangle has its right edge at -2, left of 0, and stops here; a rectangle one
    // pixel wide has equal edges and goes on.
    if (!document || rect.right() < rect.left() || rect.bottom() < rect.top())
        return;
    const uint index = uint(layerIndex);
    const bool selection = document->HasSelection();
    if (toMask)
    {
        if (selection)
            document->DeleteSelectionFromMask(index, rect);
        else
            document->ClearMaskRect(index, rect);
    }
    else
    {
        if (selection)
            document->DeleteSelectionFromLayer(index, rect);
        else
            document->ClearLayerRect(index, rect);
    }
    document->Recompose(rect);
}

// Without both documents nothing is changed. A source at (30, 40) with a shift of (-10, 5) puts
// the snapshot at (20, 45).
void VNSourcePaintFunction::TakeSnapshot(const QPointF& shift)
{
    if (!document || !sourceDocument)
        return;
    const uint index = uint(layerIndex);
    const uint source = uint(sourceLayerIndex);
    // Everything that takes the source layer's lock itself is read before
    // the read locker: the layer locks are not recursive.
    const bool fromMask = toMask && sourceLayerIndex != 0 && sourceDocument->HasMask(source);
    // The rectangle must come from the same place as the pixels copied below, so fromMask decides
    // both.
    const QRect sourceRect = fromMask ? sourceDocument->GetMaskOffset(source) : sourceDocument->GetLayerOffset(source);
    const QPointF offset = QPointF(sourceRect.topLeft()) + shift;
    // The buffer has the size of the target document, not of the source, and starts transparent:
    // none of the snapshot shows until dabs are laid into it.
    Image blank(uint(document->GetWidth()), uint(document->GetHeight()));
    blank.Fill(KLRGBA32i(0));
    // The record's lock is taken inside the layer's, as the document does:
    // the other way round a composition holding the layer would wait for the
    // record while this waits for the layer. The mask is switched on while
    // the tool image is still transparent, so nothing shows before the
    // buffer is there.
    if (toMask)
        document->SetAdditionalMaskMaskEnabled(index, true);
    else
        document->SetAdditionalLayerMaskEnabled(index, true);
    {
        KLDocumentLayerLockerForRead locker(sourceDocument, source);
        LockForWrite();
        if (Image* buffer = Buffer())
            *buffer = blank;
        if (Image* image = AdditionalImage())
        {
            // A source without pixels still replaces the additional image, with an empty one, so
            // nothing of an earlier snapshot stays.
            const Image* pixels = fromMask ? sourceDocument->GetMaskImage(source) : sourceDocument->GetLayerImage(source);
            *image = pixels ? *pixels : Image();
        }
        Unlock();
    }
    if (toMask)
    {
        document->SetAdditionalMaskBlendMode(index, fromMask ? 88 : 89);
        document->SetAdditionalMaskOffset(index, offset.toPoint());
    }
    else
    {
        document->SetAdditionalLayerOffset(index, offset.toPoint());
    }
}
