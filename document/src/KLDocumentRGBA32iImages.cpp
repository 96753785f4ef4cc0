// Layer pictures handed to the rest of the system: the stored images behind
// an index, copies and conversions of rectangles, scaled and transformed
// views, thumbnails, single pixels and the replacement of a layer's image.
// Sources are copied under their locks (tiles are shared) and drawn unlocked.

#include "KLDocumentRGBA32i.h"

#include "KLConvertImage.h"
#include "KLGenericRGBABlendFunction.h"
#include "KLLog.h"
#include "KLScaleImage.h"
#include "KLThumbnailFrame.h"
#include "KLToolRecordMerge.h"
#include "KLTransformImage.h"
#include "VNStringHelper.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <algorithm>
#include <stdexcept>

namespace
{
using Image = KLDocumentInterface::Image;

const char* const LayerPictureSource = "src\\private\\KLDocumentTemplate";

const QRect NoClip(0, 0, -1, -1);

QImage TransparentPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and drawing need not cover the whole picture, so it is
    // cleared to transparent first.
    picture.fill(0);
    return picture;
}

// The source rendered into a transparent picture of size at the zoom factor,
// through the colour transform when one is given.
QImage ScaledPicture(const Image& source, const QPointF& offset, double factor, const QSize& size,
                     const KLColorTransformBase* transform)
{
    QImage picture = TransparentPicture(size);
    if (transform)
        ScaleImage(source, offset, factor, picture, *transform);
    else
        ScaleImage(source, offset, factor, picture);
    return picture;
}

// The icon that stands for a layer without pixels of its own.
QImage IconThumbnail(const QString& icon, const QSize& size, bool keepAspect)
{
    QImage image(VNStringHelper::DPIAdjustImageName(icon));
    if (keepAspect)
    {
        // An icon that fails to load comes back as a null image here, but as a plain white picture
        // in the other branch.
        if (image.isNull())
            return image;
        // The size asked for is in logical pixels: 32 by 32 at a ratio of 2 allows an icon of 64
        // by 64 real pixels.
        const qreal ratio = image.devicePixelRatio();
        return image.scaled(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), Qt::KeepAspectRatio,
                            Qt::FastTransformation);
    }
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    if (image.isNull())
        return picture;
    // With the ratio at 1 the painter draws the icon pixel for pixel, which the centring below
    // counts on. A larger icon gets a negative position and is cropped evenly: 48 in 32 starts at
    // -8.
    image.setDevicePixelRatio(1.0);
    QPainter painter(&picture);
    painter.drawImage(QPoint((size.width() - image.width()) / 2, (size.height() - image.height()) / 2), image);
    return picture;
}
} // namespace

bool KLDocumentRGBA32i::CopyLayerSource(uint index, LayerSource& source) const
{
    QReadLocker list(&m_store.listLock);
    // The work sits in a separate method for callers that already hold the list lock, like
    // MakeLayerThumbnail. Taking a read lock twice on one thread can deadlock when a writer waits
    // in between.
    return CopyLayerSourceListed(index, source);
}

// Expects the list lock to be held. Index 0 gives the composite before styling, an adjustment
// layer gives its plane, which is the picture composed beneath it, and both start at the
// document's origin. Other layers give their own image and offset. An invalid index returns false
// and leaves source untouched.
bool KLDocumentRGBA32i::CopyLayerSourceListed(uint index, LayerSource& source) const
{
    if (!m_store.IsValid(index))
        return false;
    const LayerEntry& entry = m_store.layers[index];
    source.type = entry.type;
    if (index == 0)
    {
        auto* composite = const_cast<KLCompositeImage*>(&m_store.composite.composite);
        KLSharedImageLockerForRead<Image> locker(composite);
        source.image = *composite;
        source.offset = QPoint();
        return true;
    }
    QReadLocker layer(entry.record->lock.data());
    if (entry.type == AdjustmentLayer)
    {
        const auto& record = static_cast<const AdjustmentLayerData&>(*entry.record);
        // The plane has a lock of its own, taken after the layer's lock; DrawAdjustmentLayer uses
        // the same order when it stores the plane, and reversing it here could deadlock.
        KLSharedImageLockerForRead<Image> plane(const_cast<KLSharedImage<Image>*>(&record.plane));
        source.image = record.plane;
        source.offset = QPoint();
    }
    else
    {
        const auto& record = static_cast<const PixelLayerData&>(*entry.record);
        source.image = record.image;
        source.offset = record.offset;
    }
    return true;
}

const KLDocumentInterface::Image* KLDocumentRGBA32i::GetLayerImage(uint index) const
{
    return const_cast<KLDocumentRGBA32i*>(this)->GetLayerImage(index);
}

// Returns the stored picture itself, not a copy, and the list lock ends on return. The caller must
// therefore hold the picture's own lock while using it and keep the layer in the list. The result
// is null where the index has no pixel record.
KLDocumentInterface::Image* KLDocumentRGBA32i::GetLayerImage(uint index)
{
    QReadLocker list(&m_store.listLock);
    if (index == 0)
        return &m_store.composite.composite;
    PixelLayerData* record = m_store.PixelRecord(index);
    return record ? &record->image : nullptr;
}

void KLDocumentRGBA32i::SetLayerImage(uint index, const Image& image)
{
    if (index == 0)
    {
        // The composite may be handed back by a caller that got it from GetLayerImage(0). There is
        // nothing to copy then, and no change notice is sent.
        if (&image == &m_store.composite.composite)
            return;
        KLSharedImageLockerForWrite<Image> locker(&m_store.composite.composite);
        static_cast<Image&>(m_store.composite.composite) = image;
    }
    else
    {
        // The list lock keeps the record alive while its own write lock guards the assignment.
        QReadLocker list(&m_store.listLock);
        PixelLayerData* record = m_store.PixelRecord(index);
        if (!record)
            return;
        QWriteLocker layer(record->lock.data());
        record->image = image;
    }
    // Sent with the locks released, because NotifyAdjustmentsAbove takes the list lock again and
    // then the locks of the adjustment layers it tells.
    LayerDataChangedExternal(index);
}

// Gives the composite after the style pass, whereas the getters that go through CopyLayerSource
// with index 0 give it before. The shared lock keeps StyleRectangle from writing during the copy.
KLDocumentInterface::Image KLDocumentRGBA32i::GetComposition() const
{
    QReadLocker locker(m_store.composite.sharedLock.data());
    return m_store.composite.styledComposite;
}

QImage KLDocumentRGBA32i::GetLayerQImage(uint index, const QRect& rect) const
{
    LayerSource source;
    if (!CopyLayerSource(index, source))
        return QImage();
    // The rectangle is in document coordinates and is moved into the layer's: with the layer at
    // (10, 20), a rectangle starting at (15, 25) reads from (5, 5).
    return ConvertImage<Image, QImage>(source.image.Copy(rect.translated(-source.offset)));
}

// The transform works on the layer's own pixels and the layer's offset is not added, so the caller
// has to include the position. The scaled variants that take an index leave it out too.
QImage KLDocumentRGBA32i::GetTransformedLayerQImage(uint index, const QTransform& transform, const QSize& size) const
{
    LayerSource source;
    if (!CopyLayerSource(index, source))
        return QImage();
    QImage picture = TransparentPicture(size);
    TransformImage(source.image, transform, picture, NoClip);
    return picture;
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size,
                                               const KLColorTransformBase& transform) const
{
    LayerSource source;
    return CopyLayerSource(index, source) ? ScaledPicture(source.image, offset, factor, size, &transform) : QImage();
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(uint index, const QPointF& offset, double factor,
                                               const QSize& size) const
{
    LayerSource source;
    return CopyLayerSource(index, source) ? ScaledPicture(source.image, offset, factor, size, nullptr) : QImage();
}

QImage KLDocumentRGBA32i::GetScaledLayerQImage(const QString& layerUID, double factor, QRect* rect) const
{
    const int index = GetLayerIndex(layerUID);
    const QRect layer = index < 0 ? QRect() : GetLayerOffset(uint(index));
    // Scales the inclusive corners and cuts the fractions off, rather than scaling the width: left
    // 10 and right 109 at 0.5 become 5 and 54, a width of 50.
    const QRect scaled(QPoint(int(layer.left() * factor), int(layer.top() * factor)),
                       QPoint(int(layer.right() * factor), int(layer.bottom() * factor)));
    if (rect)
        *rect = scaled;
    if (index < 0)
        return QImage();
    return GetScaledLayerQImage(uint(index), QPointF(0, 0), factor, scaled.size());
}

// Fits the layer's picture into the size, centred and with its proportions kept. Text layers and
// invalid indexes give an empty image, while an adjustment layer gives one of the full size with
// nothing drawn.
KLDocumentInterface::Image KLDocumentRGBA32i::GetLayerImageResized(uint index, const QSize& size) const
{
    LayerSource source;
    if (!CopyLayerSource(index, source) || source.type == TextLayer)
        return Image();
    Image resized(unsigned(size.width()), unsigned(size.height()));
    const QSize from = source.image.GetSize();
    if (source.type == AdjustmentLayer || (from.width() == 0 && from.height() == 0))
        return resized;
    // A picture of 200 by 100 in 100 by 100 gives f = min(0.5, 1) = 0.5. The shift is then 50 - 50
    // = 0 across and 50 - 25 = 25 down, leaving equal margins above and below.
    const double f = std::min(double(size.width()) / from.width(), double(size.height()) / from.height());
    QTransform transform;
    transform.translate(size.width() * 0.5 - from.width() * f * 0.5, size.height() * 0.5 - from.height() * f * 0.5);
    transform.scale(f, f);
    TransformImage(source.image, transform, resized, NoClip);
    return resized;
}

// Returns the picture of the layer's mask tool record, merged with the mask over the part of the
// rectangle inside the canvas. A layer without such a record gives an empty image, as do index 0
// and a rectangle outside the canvas.
KLDocumentInterface::Image KLDocumentRGBA32i::CopyLayerRect(uint index, const QRect& rect) const
{
    const QRect area = rect & QRect(QPoint(0, 0), GetSize());
    if (index == 0 || area.isEmpty())
        return Image();
    Image mask;
    QPoint maskOffset;
    bool maskType = true;
    std::unique_ptr<AdditionalLayerData> record;
    {
        QReadLocker list(&m_store.listLock);
        if (!m_store.IsValid(index))
            return Image();
        const LayerEntry& entry = m_store.layers[index];
        const KLDocumentLockSet locks = entry.record->Locks();
        // Mask, offset, type and tool record are copied under one hold of the record's locks, so
        // that they belong together when merged.
        locks.Lock(false);
        if (entry.record->additionalMask)
        {
            record = std::make_unique<AdditionalLayerData>(*entry.record->additionalMask);
            mask = entry.record->mask;
            maskOffset = entry.record->maskOffset;
            maskType = entry.record->maskType;
        }
        locks.Unlock();
    }
    if (!record)
        return Image();
    // Merges into the private copy after the locks are released, so the stored record does not
    // change.
    KLToolRecordMerge::MergeMask(*record, mask, maskOffset, maskType, area);
    return record->sourceImage.Copy(area.translated(-record->sourceOffset));
}

bool KLDocumentRGBA32i::CopyLayerRegion(uint index, const QPoint& pos, KLRGBA32i* colour) const
{
    LayerSource source;
    bool styled = false;
    // For the composite, the styled picture is used while the style is on. The switch and the
    // picture are read under one lock so that they agree; with the style off, CopyLayerSource
    // below supplies the plain composite.
    if (index == 0)
    {
        QReadLocker shared(m_store.composite.sharedLock.data());
        styled = m_store.composite.styleEnabled;
        if (styled)
            source.image = m_store.composite.styledComposite;
    }
    if (!styled && !CopyLayerSource(index, source))
        return false;
    // From document to picture coordinates: position (12, 15) on a layer at (10, 10) reads pixel
    // (2, 5). Outside the picture the method returns false and leaves colour unset.
    const QPoint at = pos - source.offset;
    if (!QRect(QPoint(0, 0), source.image.GetSize()).contains(at))
        return false;
    try
    {
        *colour = source.image.GetColor(at);
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LayerPictureSource, e);
        return false;
    }
    catch (...)
    {
        // Standard exceptions end as false, but one of unknown type is logged and passed on to the
        // caller.
        KL_LOG_UNKNOWN_EXCEPTION(LayerPictureSource);
        throw;
    }
}

QImage KLDocumentRGBA32i::GetScaledComposition(const QPointF& offset, double factor, const QSize& size,
                                               const KLColorTransformBase& transform) const
{
    return ScaledPicture(GetComposition(), offset, factor, size, &transform);
}

QImage KLDocumentRGBA32i::GetScaledComposition(const QPointF& offset, double factor, const QSize& size) const
{
    return ScaledPicture(GetComposition(), offset, factor, size, nullptr);
}

QImage KLDocumentRGBA32i::MakeDocumentThumbnail(const QSize& size, bool keepAspect) const
{
    const Image styled = GetComposition();
    QImage picture;
    double scale = 0.0;
    // Fills in both picture and scale; on false neither is used and the result is a null image.
    if (!KLThumbnailFrame(GetSize(), size, keepAspect, picture, scale))
        return QImage();
    TransformImage(styled, QTransform::fromScale(scale, scale), picture, NoClip);
    return picture;
}

QImage KLDocumentRGBA32i::MakeLayerThumbnail(const QString& layerUID, const QSize& size, bool keepAspect) const
{
    const int index = GetLayerIndex(layerUID);
    return index < 0 ? QImage() : MakeLayerThumbnail(uint(index), size, keepAspect);
}

// Shows a raster layer at its place on the canvas, or the composite for index 0; text and
// adjustment layers get an icon instead. The pictures are copied under the locks, then merged and
// scaled without them.
QImage KLDocumentRGBA32i::MakeLayerThumbnail(uint index, const QSize& size, bool keepAspect) const
{
    const QSize document = GetSize();
    LayerSource source;
    std::unique_ptr<AdditionalLayerData> toolLayer;
    {
        QReadLocker list(&m_store.listLock);
        if (!m_store.IsValid(index))
            return QImage();
        const LayerEntry& entry = m_store.layers[index];
        if (entry.type == TextLayer)
            return IconThumbnail(QStringLiteral("theme:text.png"), size, keepAspect);
        if (entry.type == AdjustmentLayer)
            return IconThumbnail(QStringLiteral("theme:adjustment-layer.png"), size, keepAspect);
        if (!CopyLayerSourceListed(index, source))
            return QImage();
        // Entry 0 stands for the composite and is not read as a layer record. The cast below holds
        // because text and adjustment layers have already returned.
        if (index != 0)
        {
            QReadLocker layer(entry.record->lock.data());
            const auto& record = static_cast<const PixelLayerData&>(*entry.record);
            if (record.additionalLayer)
                toolLayer = std::make_unique<AdditionalLayerData>(*record.additionalLayer);
        }
    }
    if (toolLayer)
    {
        // While a tool paints, its strokes sit in the tool record, so they are merged over the
        // whole document into the copy. Image and offset are replaced together because the merged
        // picture has its own origin.
        KLToolRecordMerge::MergeLayer(*toolLayer, source.image, source.offset, QRect(QPoint(0, 0), document));
        source.image = toolLayer->sourceImage;
        source.offset = toolLayer->sourceOffset;
    }
    QImage picture;
    double scale = 0.0;
    if (!KLThumbnailFrame(document, size, keepAspect, picture, scale))
        return QImage();
    QTransform transform;
    // The frame's scale comes from the document's size, so the offset shrinks with it: a layer at
    // (200, 100) with scale 0.1 starts at (20, 10).
    transform.translate(source.offset.x() * scale, source.offset.y() * scale);
    transform.scale(scale, scale);
    TransformImage(source.image, transform, picture, NoClip);
    return picture;
}
