// Layer masks: creating, replacing, moving and switching them, the notices to
// an adjustment layer's session, the accessors and the pictures of masks.

#include "KLDocumentRGBA32i.h"

#include "KLScaleImage.h"
#include "KLTCGrayscaleFromRGBA32iAlpha.h"
#include "KLTransformImage.h"
#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <algorithm>

namespace
{
// With several bits in flag, one that is set is enough for true.
bool HasFlag(const LayerEntry& entry, uint flag)
{
    return entry.record->flags & flag;
}
} // namespace

namespace
{
// Bits that MoveLayerAndMask collects under the lock and FinishLayerAndMaskMove acts on
// afterwards. Composition has its own bit because a switched-off mask can move without changing
// the picture.
enum MaskMove : unsigned
{
    LayerMoved = 1,
    MaskMoved = 2,
    NeedsComposition = 4
};

// Replaces the mask image: an adjustment layer's under its mask lock.
void AssignMask(const LayerEntry& entry, const KLDocumentInterface::Image& image)
{
    // CreateMask hands the adjustment's session a pointer to this very image, so overwriting it
    // needs the mask's own lock too. The type test also makes the cast valid.
    if (entry.type == KLDocumentInterface::AdjustmentLayer)
    {
        QWriteLocker locker(static_cast<AdjustmentLayerData&>(*entry.record).maskLock.data());
        entry.record->mask = image;
    }
    else
    {
        entry.record->mask = image;
    }
}

// Moves the mask (and the layer, for raster and text layers) by the given
// rules and answers the MaskMove bits.
template <class NewPositions>
unsigned MoveLayerAndMask(const LayerEntry& entry, NewPositions positions)
{
    // The positions callable edits copies, and comparing them with the stored values decides what
    // counts as moved. An enabled mask moving alone gives 2 | 4 = 6, a disabled one just 2, and a
    // move to the same place 0.
    LayerDataBase& record = *entry.record;
    unsigned moved = 0;
    QPoint layerPosition;
    QPoint maskPosition = record.maskOffset;
    if (entry.type != KLDocumentInterface::AdjustmentLayer)
    {
        QPoint& offset = static_cast<PixelLayerData&>(record).offset;
        layerPosition = offset;
        positions(layerPosition, maskPosition);
        if (layerPosition != offset)
        {
            offset = layerPosition;
            moved |= LayerMoved | NeedsComposition;
        }
    }
    else
    {
        // An adjustment layer has no offset of its own, so whatever the callable does to
        // layerPosition is dropped and LayerMoved is never set.
        positions(layerPosition, maskPosition);
    }
    if (maskPosition != record.maskOffset)
    {
        record.maskOffset = maskPosition;
        moved |= MaskMoved;
        if (record.flags & KLDocumentInterface::LayerMaskEnabled)
            moved |= NeedsComposition;
    }
    return moved;
}
} // namespace

// Calls notify with the adjustment and its record while the read locks of the list and the layer
// are both held. The callback must therefore not call anything that writes to the list or this
// layer, and callers use it only after their ChangeLayer call has returned. Layer 0, other layer
// types and records without an adjustment object are passed over silently.
template <class Notify>
void KLDocumentRGBA32i::TellAdjustment(uint index, Notify notify) const
{
    // During a modification just the session goes without its notice; the callers carry on with
    // their Emit calls and the recomposition.
    if (IsInModification())
        return;
    QReadLocker list(&m_store.listLock);
    const auto* record = index == 0 ? nullptr : m_store.RecordAs<AdjustmentLayerData>(index, AdjustmentLayer);
    if (!record)
        return;
    QReadLocker layer(record->lock.data());
    if (record->adjustment)
        notify(*record->adjustment, *record);
}

bool KLDocumentRGBA32i::CreateMask(uint index, const Image& mask, bool maskType)
{
    const bool created = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        LayerDataBase& record = *entry.record;
        // A new mask is switched on at once; the linked bit keeps the value it had.
        record.flags |= LayerHasMask | LayerMaskEnabled;
        // The mask starts exactly over the layer's pixels, or at (0,0) for an adjustment layer,
        // which has no offset.
        record.maskOffset = entry.type == AdjustmentLayer ? QPoint() : static_cast<PixelLayerData&>(record).offset;
        // The caller may pass the record's own mask, for instance through the pointer from
        // GetMaskImage. The image is then left as it is, while flags, offset and type are still
        // set.
        if (&mask != &record.mask)
            AssignMask(entry, mask);
        record.maskType = maskType;
        return true;
    });
    if (!created)
        return false;
    // The session receives the address of record.mask, not a copy, so the image has to be in place
    // by now. Later replacements write into the same member and are reported by
    // AttachedMaskChanged instead of a new attach.
    TellAdjustment(index, [](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.AttachMask(record.session, &record.mask, record.maskOffset, record.maskType);
    });
    EmitLayerMaskCreated(index, maskType);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::RemoveMask(uint index)
{
    const bool accepted = ChangeLayer(index, false, [](const LayerEntry& entry) {
        // Just the LayerHasMask bit goes; the enabled and linked bits, the offset and the mask
        // type stay in the record until something sets them again.
        entry.record->flags &= ~uint(LayerHasMask);
        AssignMask(entry, Image());
        return true;
    });
    if (!accepted)
        return false;
    TellAdjustment(index, [](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.DetachMask(record.session);
    });
    EmitLayerMaskDeleted(index);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetMaskImage(uint index, const Image& image)
{
    const bool replaced = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        // Handing in the layer's own mask image counts as no change: the method returns false and
        // neither the session nor the listeners hear anything.
        if (&image == &entry.record->mask)
            return false;
        AssignMask(entry, image);
        return true;
    });
    if (!replaced)
        return false;
    // Read before TellAdjustment takes the list and layer locks, so the lock inside GetSize is not
    // taken on top of them. The session is told that the whole canvas changed, whatever the new
    // mask covers.
    const QRect canvas(QPoint(0, 0), GetSize());
    TellAdjustment(index, [&](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.AttachedMaskChanged(record.session, canvas);
    });
    EmitLayerMaskChanged(index);
    Recompose(QRect());
    return true;
}

// Written under the layer's write lock: the blending thread reads the record
// at the same time.
bool KLDocumentRGBA32i::SetMaskType(uint index, bool maskType)
{
    // Setting the type it already has ends here with false, which spares the session notice and
    // the recomposition.
    const bool changed = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        if (entry.record->maskType == maskType)
            return false;
        entry.record->maskType = maskType;
        return true;
    });
    if (!changed)
        return false;
    TellAdjustment(index, [&](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.AttachedMaskTypeChanged(record.session, maskType);
    });
    EmitLayerMaskTypeChanged(index, maskType);
    Recompose(QRect());
    return true;
}

// Shared by SetMaskEnabled and SetMaskLinked, which send their own notices when it returns true.
// The flag must be a single bit: with several, one set bit would already count as on and the
// others would not be added.
bool KLDocumentRGBA32i::SwitchLayerFlag(uint index, uint flag, bool on)
{
    return ChangeLayer(index, false, [&](const LayerEntry& entry) {
        uint& flags = entry.record->flags;
        if (bool(flags & flag) == on)
            return false;
        flags = on ? flags | flag : flags & ~flag;
        return true;
    });
}

bool KLDocumentRGBA32i::SetMaskEnabled(uint index, bool enabled)
{
    // False covers an unchanged state as well as a refused layer, so it is not by itself an error.
    if (!SwitchLayerFlag(index, LayerMaskEnabled, enabled))
        return false;
    EmitMaskEnabled(index, enabled);
    Recompose(QRect());
    return true;
}

bool KLDocumentRGBA32i::SetMaskLinked(uint index, bool linked)
{
    if (!SwitchLayerFlag(index, LayerMaskLinked, linked))
        return false;
    EmitMaskLinkedChanged(index, linked);
    return true;
}

// Moves the mask alone, even when it is linked to its layer; SetLayerAndMaskOffset and
// TranslateLayerAndMask are the calls that move both in one step.
void KLDocumentRGBA32i::SetMaskOffset(uint index, const QPoint& position)
{
    const bool moved = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        if (entry.record->maskOffset == position)
            return false;
        entry.record->maskOffset = position;
        return true;
    });
    if (!moved)
        return;
    TellAdjustment(index, [&](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.AttachedMaskPositionChanged(record.session, position);
    });
    EmitMaskPositionChanged(index, position);
    Recompose(QRect());
}

void KLDocumentRGBA32i::TranslateMask(uint index, const QPoint& delta)
{
    if (delta.isNull())
        return;
    // The sum is taken and copied out inside the callback, so the session gets exactly the
    // position this call produced: (10,5) moved by (3,-2) is reported as (13,3).
    QPoint position;
    const bool moved = ChangeLayer(index, false, [&](const LayerEntry& entry) {
        entry.record->maskOffset += delta;
        position = entry.record->maskOffset;
        return true;
    });
    if (!moved)
        return;
    TellAdjustment(index, [&](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
        adjustment.AttachedMaskPositionChanged(record.session, position);
    });
    EmitMaskPositionChanged(index, GetMaskOffset(index).topLeft());
    Recompose(QRect());
}

void KLDocumentRGBA32i::SetLayerAndMaskOffset(uint index, const QPoint& layerPosition, const QPoint& maskPosition)
{
    // Stays 0 when ChangeLayer never runs the callback, and the finishing call then does nothing.
    // That is why the result of ChangeLayer is not looked at.
    unsigned moved = 0;
    ChangeLayer(index, false, [&](const LayerEntry& entry) {
        moved = MoveLayerAndMask(entry, [&](QPoint& layer, QPoint& mask) {
            layer = layerPosition;
            mask = maskPosition;
        });
        return true;
    });
    FinishLayerAndMaskMove(index, moved, layerPosition, maskPosition);
}

void KLDocumentRGBA32i::TranslateLayerAndMask(uint index, const QPoint& layerDelta, const QPoint& maskDelta)
{
    unsigned moved = 0;
    ChangeLayer(index, false, [&](const LayerEntry& entry) {
        moved = MoveLayerAndMask(entry, [&](QPoint& layer, QPoint& mask) {
            layer += layerDelta;
            mask += maskDelta;
        });
        return true;
    });
    // The deltas do not tell where things ended up, so both positions are read back for the
    // notices. For an adjustment layer the first is the canvas corner, which goes unused because
    // its LayerMoved bit is never set.
    FinishLayerAndMaskMove(index, moved, GetLayerOffset(index).topLeft(), GetMaskOffset(index).topLeft());
}

// Sends what a joint move calls for: the session first, then the layer and mask notices, and at
// the end one recomposition for both, where two separate moves would each start their own.
void KLDocumentRGBA32i::FinishLayerAndMaskMove(uint index, unsigned moved, const QPoint& layerPosition,
                                               const QPoint& maskPosition)
{
    if (moved & MaskMoved)
    {
        TellAdjustment(index, [&](VNAdjustment& adjustment, const AdjustmentLayerData& record) {
            adjustment.AttachedMaskPositionChanged(record.session, record.maskOffset);
        });
    }
    if (moved & LayerMoved)
        EmitLayerPositionChanged(index, layerPosition);
    if (moved & MaskMoved)
        EmitMaskPositionChanged(index, maskPosition);
    if (moved & NeedsComposition)
        Recompose(QRect());
}

// On refusal maskType is left as it was, so a caller that ignores the result must initialise it
// first, as GetTransformedMaskQImage does.
bool KLDocumentRGBA32i::GetMaskType(uint index, bool& maskType) const
{
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return false;
    maskType = m_store.layers[index].record->maskType;
    return true;
}

bool KLDocumentRGBA32i::HasMask(uint index) const
{
    return index != 0 && ReadLayer(index, false, [](const LayerEntry& entry) { return HasFlag(entry, LayerHasMask); });
}

bool KLDocumentRGBA32i::GetMaskLinked(uint index) const
{
    return index != 0 &&
           ReadLayer(index, false, [](const LayerEntry& entry) { return HasFlag(entry, LayerMaskLinked); });
}

bool KLDocumentRGBA32i::GetMaskEnabled(uint index) const
{
    return index != 0 &&
           ReadLayer(index, false, [](const LayerEntry& entry) { return HasFlag(entry, LayerMaskEnabled); });
}

// The size comes from the mask image, not from the layer. QRect corners are inclusive: a 100 by 50
// mask at (10,20) ends at (109,69).
QRect KLDocumentRGBA32i::GetMaskOffset(uint index) const
{
    return ReadLayer(index, QRect(), [](const LayerEntry& entry) {
        return QRect(entry.record->maskOffset, entry.record->mask.GetSize());
    });
}

QRect KLDocumentRGBA32i::GetMaskOffset(const QString& layerUID) const
{
    const int index = GetLayerIndex(layerUID);
    return index < 0 ? QRect() : GetMaskOffset(uint(index));
}

// The list lock is released on return, so the caller has to make sure the layer is not deleted
// while the pointer is in use; CopyMaskImage gives an independent copy. A non-null pointer does
// not mean that the layer has a mask, which is what HasMask tells.
const KLDocumentInterface::Image* KLDocumentRGBA32i::GetMaskImage(uint index) const
{
    QReadLocker list(&m_store.listLock);
    const LayerDataBase* record = m_store.Record(index);
    return record ? &record->mask : nullptr;
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetMaskImage(uint index)
{
    QReadLocker list(&m_store.listLock);
    LayerDataBase* record = m_store.Record(index);
    return record ? &record->mask : nullptr;
}

bool KLDocumentRGBA32i::CopyMaskImage(uint index, Image& mask) const
{
    QReadLocker list(&m_store.listLock);
    const LayerDataBase* record = m_store.Record(index);
    if (!record)
        return false;
    // This lock set is released by hand, so no return may be put between Lock and Unlock.
    const KLDocumentLockSet locks = record->Locks();
    locks.Lock(false);
    mask = record->mask;
    locks.Unlock();
    return true;
}

QImage KLDocumentRGBA32i::MakeMaskThumbnail(const QString& layerUID, const QSize& size) const
{
    const int index = GetLayerIndex(layerUID);
    return index < 0 ? QImage() : MakeMaskThumbnail(uint(index), size);
}

QImage KLDocumentRGBA32i::MakeMaskThumbnail(uint index, const QSize& size) const
{
    const QSize canvas = GetSize();
    Image mask;
    QPoint maskOffset;
    bool maskType = true;
    Image toolSource;
    bool hasTool = false;
    {
        // The locks are held just long enough to copy what the picture needs; the slow
        // transformation further down works on the copies.
        QReadLocker list(&m_store.listLock);
        if (!m_store.IsValid(index))
            return QImage();
        const LayerDataBase& record = *m_store.layers[index].record;
        const KLDocumentLockSet locks = record.Locks();
        locks.Lock(false);
        const bool hasMask = record.flags & LayerHasMask;
        mask = record.mask;
        maskOffset = record.maskOffset;
        maskType = record.maskType;
        // While a tool mask exists, its source image and offset stand in for those of the layer's
        // mask; the mask type still comes from the record.
        if (record.additionalMask)
        {
            QReadLocker tool(record.additionalMask->lock.data());
            toolSource = record.additionalMask->sourceImage;
            maskOffset = record.additionalMask->sourceOffset;
            hasTool = true;
        }
        locks.Unlock();
        // Tested only after Unlock, because returning earlier would leave the record's locks held.
        if (!hasMask)
            return QImage();
    }
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(maskType ? 0xFFFFFFFFu : 0x00000000u);
    if (canvas.width() == 0 && canvas.height() == 0)
        return picture;
    // The smaller ratio makes the whole canvas fit: 800 by 400 into 100 by 100 gives min(0.125,
    // 0.25) = 0.125, so 100 by 50 pixels are covered. If just one canvas side is 0, its ratio is
    // infinite and the other one is used.
    const double s = std::min(double(size.width()) / canvas.width(), double(size.height()) / canvas.height());
    // A tool mask's working copy stands at its own offset, like the mask.
    QTransform transform;
    // QTransform applies the later call to the points first, so the pixels are scaled and then
    // shifted. The offset therefore has to be scaled here itself: (80,40) at 0.125 becomes (10,5).
    transform.translate(maskOffset.x() * s, maskOffset.y() * s);
    transform.scale(s, s);
    TransformImage(hasTool ? toolSource : mask, transform, picture, QRect(0, 0, -1, -1));
    KLTCGrayscaleFromRGBA32iAlpha()(picture);
    return picture;
}

// The mask's own offset is not added, so the caller's transform has to contain it if the picture
// should show the mask in its place.
QImage KLDocumentRGBA32i::GetTransformedMaskQImage(const QTransform& transform, const QSize& size, uint index) const
{
    Image mask;
    CopyMaskImage(index, mask);
    // A refused index has no mask type: the background stays transparent.
    bool maskType = false;
    GetMaskType(index, maskType);
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(maskType ? 0xFF000000u : 0u);
    TransformImage(mask, transform, picture, QRect(0, 0, -1, -1));
    return picture;
}

QImage KLDocumentRGBA32i::GetScaledMaskQImage(const QString& layerUID, double factor, QRect* rect) const
{
    const int index = GetLayerIndex(layerUID);
    const QRect mask = index < 0 ? QRect() : GetMaskOffset(uint(index));
    // The inclusive corners are scaled and cut towards zero. A 100 by 50 mask at (10,20) with
    // factor 0.5 runs from (5,10) to (54,34), which makes the picture 50 by 25.
    const QRect scaled(QPoint(int(mask.left() * factor), int(mask.top() * factor)),
                       QPoint(int(mask.right() * factor), int(mask.bottom() * factor)));
    // Optional, and written for an unknown layer too; the null picture is what tells the caller
    // that there was no such layer.
    if (rect)
        *rect = scaled;
    if (index < 0)
        return QImage();
    // The offset is zero because the picture holds just the mask; its place on the scaled canvas
    // goes back through rect.
    return GetScaledMaskQImage(uint(index), QPointF(0, 0), factor, scaled.size());
}

QImage KLDocumentRGBA32i::GetScaledMaskQImage(uint index, const QPointF& offset, double factor,
                                              const QSize& size) const
{
    Image mask;
    bool maskType = true;
    {
        // Image and type are copied under the same locks and so belong together; scaling then runs
        // without holding up writers.
        QReadLocker list(&m_store.listLock);
        if (!m_store.IsValid(index))
            return QImage();
        const LayerDataBase& record = *m_store.layers[index].record;
        const KLDocumentLockSet locks = record.Locks();
        locks.Lock(false);
        mask = record.mask;
        maskType = record.maskType;
        locks.Unlock();
    }
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(maskType ? 0xFF000000u : 0u);
    ScaleImage(mask, offset, factor, picture);
    return picture;
}
