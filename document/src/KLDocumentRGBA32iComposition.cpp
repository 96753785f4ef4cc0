// The composition of the layers into the composite, the style pass into the
// styled composite, the modification bracket and the notices that keep
// adjustment layers and the style informed.

#include "KLDocumentRGBA32i.h"

#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLGenericRGBABlendFunction.h"
#include "KLToolRecordMerge.h"
#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>

namespace
{
using Image = KLDocumentInterface::Image;

std::unique_ptr<AdditionalLayerData> CopyToolRecord(const std::unique_ptr<AdditionalLayerData>& record)
{
    return record ? std::make_unique<AdditionalLayerData>(*record) : nullptr;
}

// What composition reads of a raster or text layer, copied under its lock:
// the tool records too, whose source images stand for the layer's pixels or
// its mask while a tool paints.
struct LayerPicture
{
    explicit LayerPicture(const PixelLayerData& record)
        : toolLayer(CopyToolRecord(record.additionalLayer))
        , toolMask(toolLayer ? nullptr : CopyToolRecord(record.additionalMask))
        , image(record.image)
        , offset(record.offset)
        , mask(record.mask)
        , maskOffset(record.maskOffset)
        , blendMode(record.blendMode)
        , flags(record.flags)
        , opacity(record.opacity)
        , maskType(record.maskType)
    {
    }

    std::unique_ptr<AdditionalLayerData> toolLayer;
    std::unique_ptr<AdditionalLayerData> toolMask;
    Image image;
    QPoint offset;
    Image mask;
    QPoint maskOffset;
    uint blendMode;
    uint flags;
    double opacity;
    bool maskType;
};

bool UsesMask(uint flags)
{
    return (flags & KLDocumentInterface::LayerHasMask) && (flags & KLDocumentInterface::LayerMaskEnabled);
}

unsigned ModeOf(uint blendIndex)
{
    return KLBlendModeFromLayerCode(int(blendIndex));
}

// Draws the layer so that each of its pixels lands at its document position
// in target, which covers the document rectangle area. With mergeTools (the
// whole document) the tool records are merged anew over area (on the copies);
// otherwise their stored source images are taken.
void DrawPicture(LayerPicture& layer, Image& target, const QRect& area, bool mergeTools)
{
    const Image* image = &layer.image;
    QPoint offset = layer.offset;
    if (layer.toolLayer)
    {
        if (mergeTools)
            KLToolRecordMerge::MergeLayer(*layer.toolLayer, layer.image, layer.offset, area);
        image = &layer.toolLayer->sourceImage;
        offset = layer.toolLayer->sourceOffset;
    }
    const QRect covered = area & QRect(offset, image->GetSize());
    if (covered.isEmpty())
        return;
    const QRect source = covered.translated(-offset);
    const QRect destination = covered.translated(-area.topLeft());
    const unsigned mode = ModeOf(layer.blendMode);
    if (!UsesMask(layer.flags))
    {
        BlendOn(*image, source, mode, target, destination, layer.opacity, false);
        return;
    }
    const Image* mask = &layer.mask;
    QPoint maskOffset = layer.maskOffset;
    if (layer.toolMask)
    {
        if (mergeTools)
            KLToolRecordMerge::MergeMask(*layer.toolMask, layer.mask, layer.maskOffset, layer.maskType, area);
        mask = &layer.toolMask->sourceImage;
        maskOffset = layer.toolMask->sourceOffset;
    }
    BlendMaskOn(*image, source, mode, target, destination, layer.opacity, *mask, covered.translated(-maskOffset),
                layer.maskType, false);
}
} // namespace

void KLDocumentRGBA32i::Recompose(const QRect& rect)
{
    PostToBlendingThread(rect, false);
}

QRect KLDocumentRGBA32i::ComposeRectangle(const QRect& rect, bool mergeTools)
{
    const AdjustmentPass pass{true, !IsInModification()};
    const QSize size = GetSize();
    const QRect whole(QPoint(0, 0), size);
    QReadLocker list(&m_store.listLock);
    const bool wholeDocument = rect.isNull() || rect == whole;
    const QRect area = wholeDocument ? whole : rect & whole;
    if (area.isEmpty() && !wholeDocument)
        return area;
    Image target(unsigned(area.width()), unsigned(area.height()));
    DrawLayers(target, area, wholeDocument, wholeDocument || mergeTools, pass);
    {
        KLSharedImageLockerForWrite<Image> locker(&m_store.composite.composite);
        Image& composite = static_cast<Image&>(m_store.composite.composite);
        // A canvas resize since the size was read makes this picture stale;
        // the resize asks for its own whole composition, so nothing is lost.
        if (composite.GetSize() != size)
            return QRect();
        if (wholeDocument)
            composite = target;
        else
            BlendOn(target, target.GetRect(), KLBlendMode::Source, composite, area, 1.0, false);
    }
    // Told after the composite lock is given back: the effects read the
    // composite under its read lock.
    if (pass.notify)
        StyleAttachedImageChanged(area);
    return area;
}

KLDocumentInterface::Image KLDocumentRGBA32i::ComposeImage()
{
    const QSize size = GetSize();
    Image image(unsigned(size.width()), unsigned(size.height()));
    {
        QReadLocker list(&m_store.listLock);
        DrawLayers(image, QRect(QPoint(0, 0), size), true, true, AdjustmentPass{false, false});
    }
    if (GetStyleState())
    {
        if (KLStyleProxy* proxy = GetStyleProxy())
            proxy->ProcessImage(image, size, image.GetRect());
    }
    return image;
}

void KLDocumentRGBA32i::DrawLayers(Image& target, const QRect& area, bool wholeDocument, bool mergeTools,
                                   AdjustmentPass pass) const
{
    for (uint index = m_store.Count(); index-- > 1;)
    {
        const LayerEntry& entry = m_store.layers[index];
        if (entry.type == AdjustmentLayer)
        {
            DrawAdjustmentLayer(static_cast<AdjustmentLayerData&>(*entry.record), target, area, wholeDocument, pass);
            continue;
        }
        std::unique_ptr<LayerPicture> picture;
        {
            QReadLocker layer(entry.record->lock.data());
            if (entry.record->flags & LayerVisible)
                picture = std::make_unique<LayerPicture>(static_cast<const PixelLayerData&>(*entry.record));
        }
        if (picture)
            DrawPicture(*picture, target, area, mergeTools);
    }
}

void KLDocumentRGBA32i::DrawAdjustmentLayer(AdjustmentLayerData& layer, Image& target, const QRect& area,
                                            bool wholeDocument, AdjustmentPass pass) const
{
    std::unique_ptr<AdjustmentLayerData> work;
    {
        QReadLocker locker(layer.lock.data());
        work = std::make_unique<AdjustmentLayerData>(layer, false);
    }
    if (pass.storePlane)
    {
        if (wholeDocument)
            work->plane = target;
        else
            BlendOn(target, target.GetRect(), KLBlendMode::Source, work->plane, area, 1.0, false);
        QWriteLocker locker(layer.lock.data());
        QWriteLocker planeLocker(layer.planeLock.data());
        // A canvas resize since this pass began has cleared the plane to the
        // new size and asked for its own whole composition: keep that plane.
        if (layer.plane.GetSize() == work->plane.GetSize())
            layer.plane = work->plane;
    }
    if ((work->flags & LayerVisible) && work->adjustment)
    {
        Image processed = target;
        work->adjustment->Apply(work->session, &processed, processed.GetRect(), GetSize());
        const unsigned mode = ModeOf(work->blendMode);
        if (UsesMask(work->flags))
            BlendMaskOn(processed, processed.GetRect(), mode, target, target.GetRect(), work->opacity, work->mask,
                        area.translated(-work->maskOffset), work->maskType, true);
        else
            BlendOn(processed, processed.GetRect(), mode, target, target.GetRect(), work->opacity, true);
    }
    if (pass.notify)
    {
        QReadLocker locker(layer.lock.data());
        if (layer.adjustment)
            layer.adjustment->AttachedImageChanged(layer.session, area);
    }
}

QRect KLDocumentRGBA32i::StyleRectangle(const QRect& rect, const QSize& canvasSize)
{
    KLStyleProxy* proxy = GetStyleProxy();
    if (!proxy)
        return rect;
    const QRect processing = proxy->GetProcessingRectangle(rect);
    Image copy;
    {
        KLSharedImageLockerForRead<Image> locker(&m_store.composite.composite);
        copy = m_store.composite.composite;
    }
    const bool processed = proxy->GetEffectiveEffectCount() > 0 && proxy->ProcessImage(copy, canvasSize, processing);
    QWriteLocker shared(m_store.composite.sharedLock.data());
    if (IsStale(copy))
        return QRect();
    if (processed)
    {
        if (processing == copy.GetRect())
            m_store.composite.styledComposite = copy;
        else
            BlendOn(copy, processing, KLBlendMode::Source, m_store.composite.styledComposite, processing, 1.0, false);
        return processing;
    }
    KLSharedImageLockerForRead<Image> locker(&m_store.composite.composite);
    m_store.composite.styledComposite = m_store.composite.composite;
    return rect;
}

void KLDocumentRGBA32i::CopyCompositeToStyled()
{
    if (!GetStyleProxy())
        return;
    Image composite;
    {
        KLSharedImageLockerForRead<Image> locker(&m_store.composite.composite);
        composite = m_store.composite.composite;
    }
    QWriteLocker shared(m_store.composite.sharedLock.data());
    if (!IsStale(composite))
        m_store.composite.styledComposite = composite;
}

// Whether a picture read from the composite predates a canvas resize, which
// clears the styled composite and asks for a new pass of its own. Called
// under the shared lock, which guards the canvas size.
bool KLDocumentRGBA32i::IsStale(const Image& composite) const
{
    return composite.GetSize() != QSize(m_store.width, m_store.height);
}

void KLDocumentRGBA32i::SetStyleEnabled(bool enabled)
{
    QWriteLocker shared(m_store.composite.sharedLock.data());
    if (m_store.composite.styleEnabled != enabled)
        m_store.composite.styleEnabled = enabled;
}

void KLDocumentRGBA32i::BeginModification()
{
    QWriteLocker locker(&m_store.modificationLock);
    m_store.inModification = true;
}

bool KLDocumentRGBA32i::IsInModification() const
{
    QReadLocker locker(&m_store.modificationLock);
    return m_store.inModification;
}

void KLDocumentRGBA32i::EndModification()
{
    QWriteLocker locker(&m_store.modificationLock);
    m_store.inModification = false;
}

void KLDocumentRGBA32i::StyleAttachedImageChanged(const QRect& rect)
{
    if (KLStyleProxy* proxy = GetStyleProxy())
        proxy->AttachedImageChanged(rect);
}

bool KLDocumentRGBA32i::CheckResourceRequest(const QList<QRect>&, const QList<QRect>&) const
{
    return true;
}

void KLDocumentRGBA32i::LayerDataChangedExternal(uint index)
{
    NotifyAdjustmentsAbove(index);
    KLDocumentInterface::LayerDataChangedExternal(index);
}

void KLDocumentRGBA32i::LayerMaskChangedExternal(uint index)
{
    NotifyAdjustmentsAbove(index);
    KLDocumentInterface::LayerMaskChangedExternal(index);
}

void KLDocumentRGBA32i::NotifyAdjustmentsAbove(uint index)
{
    const QRect canvas(QPoint(0, 0), GetSize());
    QReadLocker list(&m_store.listLock);
    for (uint i = std::min(index, m_store.Count()); i-- > 1;)
    {
        const auto* record = m_store.RecordAs<AdjustmentLayerData>(i, AdjustmentLayer);
        if (!record)
            continue;
        QReadLocker layer(record->lock.data());
        if (record->adjustment)
            record->adjustment->AttachedImageChanged(record->session, canvas);
    }
}
