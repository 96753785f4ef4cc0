// The composition of the layers into the composite, the style pass into the
// styled composite, the modification bracket and the notices that keep
// adjustment layers and the style informed.

#include "KLDocumentRGBA32i.h"

#include "KLBandedCompositing.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLGenericRGBABlendFunction.h"
#include "KLTileBands.h"
#include "KLToolRecordMerge.h"
#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>
#include <vector>

namespace
{
using Image = KLDocumentInterface::Image;

// The rows of one tile of a composition's picture: a band of them is written
// by one thread alone.
constexpr int TileRows = 128;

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

// The picture of a raster or text layer as composition reads it, taken under
// the layer's read lock; none for a hidden layer.
std::unique_ptr<LayerPicture> TakePicture(const LayerEntry& entry)
{
    QReadLocker layer(entry.record->lock.data());
    if (!(entry.record->flags & KLDocumentInterface::LayerVisible))
        return nullptr;
    return std::make_unique<LayerPicture>(static_cast<const PixelLayerData&>(*entry.record));
}

// Draws the part of the layer that falls into the document rectangle part
// so that each of its pixels lands at its document position in target, which
// covers the document rectangle area. With mergeTools (the whole document)
// the tool records are merged anew over part, on copies of their own, so
// that pictures can be shared by the bands of one composition; otherwise
// their stored source images are taken.
void DrawPicture(const LayerPicture& layer, Image& target, const QRect& area, const QRect& part, bool mergeTools)
{
    const Image* image = &layer.image;
    QPoint offset = layer.offset;
    std::unique_ptr<AdditionalLayerData> mergedLayer;
    if (layer.toolLayer)
    {
        const AdditionalLayerData* tool = layer.toolLayer.get();
        if (mergeTools)
        {
            mergedLayer = std::make_unique<AdditionalLayerData>(*tool);
            KLToolRecordMerge::MergeLayer(*mergedLayer, layer.image, layer.offset, part);
            tool = mergedLayer.get();
        }
        image = &tool->sourceImage;
        offset = tool->sourceOffset;
    }
    const QRect covered = part & QRect(offset, image->GetSize());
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
    std::unique_ptr<AdditionalLayerData> mergedMask;
    if (layer.toolMask)
    {
        const AdditionalLayerData* tool = layer.toolMask.get();
        if (mergeTools)
        {
            mergedMask = std::make_unique<AdditionalLayerData>(*tool);
            KLToolRecordMerge::MergeMask(*mergedMask, layer.mask, layer.maskOffset, layer.maskType, part);
            tool = mergedMask.get();
        }
        mask = &tool->sourceImage;
        maskOffset = tool->sourceOffset;
    }
    BlendMaskOn(*image, source, mode, target, destination, layer.opacity, *mask, covered.translated(-maskOffset),
                layer.maskType, false);
}

// Draws the pictures, bottom first, onto target, which covers the document
// rectangle area, in bands of target's tile rows spread over the pool. A
// band writes only tiles of its own, and every blend and tool merge works
// pixel by pixel, so the pixels are those of one drawing of the whole area.
void DrawPicturesInBands(const std::vector<std::unique_ptr<LayerPicture>>& pictures, Image& target,
                         const QRect& area, bool mergeTools)
{
    KLParallelTileRows(QRect(QPoint(0, 0), area.size()), TileRows, [&](const QRect& band) {
        const QRect part = band.translated(area.topLeft());
        for (const std::unique_ptr<LayerPicture>& picture : pictures)
            DrawPicture(*picture, target, area, part, mergeTools);
    });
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
            KLPlaceSource(target, target.GetRect(), composite, area);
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
    if (!HasAdjustmentLayers())
    {
        std::vector<std::unique_ptr<LayerPicture>> pictures;
        for (uint index = m_store.Count(); index-- > 1;)
        {
            if (std::unique_ptr<LayerPicture> picture = TakePicture(m_store.layers[index]))
                pictures.push_back(std::move(picture));
        }
        DrawPicturesInBands(pictures, target, area, mergeTools);
        return;
    }
    for (uint index = m_store.Count(); index-- > 1;)
    {
        const LayerEntry& entry = m_store.layers[index];
        if (entry.type == AdjustmentLayer)
        {
            DrawAdjustmentLayer(static_cast<AdjustmentLayerData&>(*entry.record), target, area, wholeDocument, pass);
            continue;
        }
        if (const std::unique_ptr<LayerPicture> picture = TakePicture(entry))
            DrawPicture(*picture, target, area, area, mergeTools);
    }
}

bool KLDocumentRGBA32i::HasAdjustmentLayers() const
{
    for (uint index = m_store.Count(); index-- > 1;)
    {
        if (m_store.layers[index].type == AdjustmentLayer)
            return true;
    }
    return false;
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
            static_cast<Image&>(work->plane) = target;
        else
            BlendOn(target, target.GetRect(), KLBlendMode::Source, static_cast<Image&>(work->plane), area, 1.0, false);
        QWriteLocker locker(layer.lock.data());
        KLSharedImageLockerForWrite<Image> planeLocker(&layer.plane);
        // A canvas resize since this pass began has cleared the plane to the
        // new size and asked for its own whole composition: keep that plane.
        if (layer.plane.GetSize() == work->plane.GetSize())
            static_cast<Image&>(layer.plane) = work->plane;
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
