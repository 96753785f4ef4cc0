/*
 * Composes the stamp preview in three stages: it finds which pixels of the source lie under the
 * cursor, blends them into a clear picture of the brush's size, and cuts that with the brush's
 * alpha. Points arrive in scene units, are multiplied by ratio for the pixel work, and the
 * resulting position is given in scene units again.
 */
#include "VNStampPattern.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLConvertImage.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLStraightImage.h"

namespace VNStampPattern
{
VNStampPatternResult Build(const QImage& brush, const KLDocumentInterface* document, int layer,
                           const QPointF& source, const QPointF& reference, const QPointF& cursor, bool toMask,
                           double ratio)
{
    using Image = KLDocumentInterface::Image;
    VNStampPatternResult result;
    if (!document)
        return result;
    // The document's own queries take the layer's lock: they come first.
    const bool exists = layer >= 0 && uint(layer) < document->GetLayersCount();
    // Meaningless for a negative layer, so each use of it depends on exists.
    const uint i = uint(layer);
    const bool adjustment = exists && document->GetLayerType(i) == KLDocumentInterface::AdjustmentLayer;
    // Layer 0 never counts as having its own mask; when painting to a mask its image is read as
    // luminance instead.
    const bool ownMask = exists && toMask && layer != 0 && document->HasMask(i);
    if (adjustment && (!toMask || !ownMask))
    {
        result.pixmap = std::make_shared<QPixmap>();
        result.position = cursor.toPoint();
        return result;
    }
    const QPoint s = (source * ratio).toPoint();
    const QPoint r = (reference * ratio).toPoint();
    const QPoint c = (cursor * ratio).toPoint();
    const QRect layerRect = exists ? document->GetLayerOffset(i) : QRect();
    // With source (100, 50), reference (10, 10), cursor (15, 12), ratio 1 and a layer at (20, 0),
    // the centre is (105, 52) in the document and (85, 52) in the layer.
    const QPoint centre = s + (c - r) - layerRect.topLeft();
    const QImage tip = KLStraightImage(brush);
    const int w = tip.width();
    const int h = tip.height();
    // An odd brush is centred on its size rounded down to even.
    const int evenW = w & ~1;
    const int evenH = h & ~1;
    Image pattern(static_cast<uint>(w), static_cast<uint>(h));
    const QRect patternRect(0, 0, w, h);
    if (exists && w > 0 && h > 0)
    {
        const QRect from(centre.x() - evenW / 2, centre.y() - evenH / 2, w, h);
        // Held until the blend is done, since pixels points into the layer's own image.
        KLDocumentLayerLockerForRead locker(document, i);
        const Image* pixels = nullptr;
        unsigned mode = KLBlendMode::Source;
        if (!toMask)
            pixels = document->GetLayerImage(i);
        else if (ownMask)
        {
            pixels = document->GetMaskImage(i);
            mode = KLBlendMode::AlphaToGrey;
        }
        else
        {
            pixels = document->GetLayerImage(i);
            mode = KLBlendMode::LuminanceToGrey;
        }
        // A layer deleted since the index was taken leaves the preview clear.
        if (pixels)
            BlendOn(*pixels, from, mode, pattern, patternRect, 1.0, false);
    }
    // DestinationIn keeps the pattern's colours and multiplies its alpha by the tip's.
    if (w > 0 && h > 0)
        BlendOn(tip, tip.rect(), KLBlendMode::DestinationIn, pattern, patternRect, 1.0, false);
    const QPoint at = cursor.toPoint();
    // Half the even size is in pixels and is divided by ratio: 9 wide at ratio 2 starts 8 * 0.5 /
    // 2 = 2 units left of the cursor.
    result.position = QPointF(at.x() - evenW * 0.5 / ratio, at.y() - evenH * 0.5 / ratio);
    result.pixmap = std::make_shared<QPixmap>(
        QPixmap::fromImage(ConvertImage<Image, QImage>(pattern), Qt::NoOpaqueDetection));
    result.pixmap->setDevicePixelRatio(ratio);
    return result;
}
} // namespace VNStampPattern
