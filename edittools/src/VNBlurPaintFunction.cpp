/*
 * Blurs the additional image in place under each dab and lays the dab's coverage into the buffer.
 * Strength and source have to be set before Clear and PaintDab: Clear takes the snapshot, and the
 * dabs then work on it one after another.
 */
#include "VNBlurPaintFunction.h"

#include "BlurBlendFunction.h"
#include "KLDocumentInterface.h"

#include "KLCompositing.h"
#include "KLConvertImage.h"
#include "KLKernels1D.h"
#include "private/VNBlurUnderDab.h"

#include <algorithm>

void VNBlurPaintFunction::SetStrength(int value)
{
    strength = std::clamp(value, 0, 255);
}

void VNBlurPaintFunction::Clear()
{
    ResetStroke();
    TakeSnapshot(QPointF());
    // In the normal mode the blurred pixels take the layer's place; the
    // other modes combine them with the layer as the user chose.
    if (!document || toMask || blendMode != 0)
        return;
    const BlurBlendFunction function;
    document->SetAdditionalLayerParams(uint(layerIndex), &function);
}

QRect VNBlurPaintFunction::PaintDab(const IBrush* brush, const QPointF& position, int index)
{
    QImage dab = DabImage(brush, index);
    Scatter(brush, dab);
    if (dab.isNull() || !document)
        return QRect(0, 0, -1, -1);
    const QRect imageRect = AdditionalRect();
    const QRect rect = PlaceDab(dab.size(), position);
    if (!Buffer() || rect.isEmpty())
        return QRect(0, 0, -1, -1);
    LockForWrite();
    Image* image = AdditionalImage();
    Image* buffer = Buffer();
    if (image && buffer)
    {
        KLSimpleBoxKernel1D kernel(strength);
        const Image shape = ConvertImage<QImage, Image>(dab);
        // The image has its own origin while rect is in document coordinates: with the image at
        // (100, 50), a dab at (130, 60) is blurred at (30, 10). The buffer below takes rect as it
        // is.
        VNBlurUnderDab::Blur(kernel, *image, rect.translated(-imageRect.topLeft()), shape, shape.GetRect());
        BlendOn(dab, dab.rect(), 0, *buffer, rect, 1.0, false);
    }
    // Reached with or without an image, so the lock taken above is given back on both paths.
    Unlock();
    if (!image || !buffer)
        return QRect(0, 0, -1, -1);
    AddToStroke(rect);
    return rect;
}
