// The temporary tool layers and masks that painting tools hang on a layer:
// creation with the tile-aligned snapshot, the merges into the working copy,
// the copies and pictures made from a record, its setters, locks and removal.

#include "KLDocumentRGBA32i.h"

#include "KLGenericRGBABlendFunction.h"
#include "KLLog.h"
#include "KLScaleImage.h"
#include "KLToolRecordMerge.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>
#include <QtGui/QImage>

namespace
{
using Image = KLDocumentInterface::Image;
using ToolSlot = std::unique_ptr<AdditionalLayerData>;

const char* const ToolRecordSource = "src\\private\\KLDocumentTemplate";

// The slot of a tool layer: raster layers, and text layers where reachable.
ToolSlot* ToolLayerSlot(const LayerEntry& entry, bool textToo)
{
    // The type test has to come before the cast: an adjustment entry holds no PixelLayerData, so
    // it has no such slot to point at. With textToo off, a text layer gets null, just as if it
    // could not take a tool layer.
    if (entry.type == KLDocumentInterface::RasterLayer || (textToo && entry.type == KLDocumentInterface::TextLayer))
        return &static_cast<PixelLayerData&>(*entry.record).additionalLayer;
    return nullptr;
}

// The mask slot sits in the base record, so this works for each layer type and the result is never
// null. The slot itself may still be empty, which callers have to test.
ToolSlot* ToolMaskSlot(const LayerEntry& entry)
{
    return &entry.record->additionalMask;
}

// Folds two cases into one null result: a layer type without the slot, and a slot that is empty.
// It takes no lock, so the caller must keep the list lock while using the entry. textToo has no
// effect on the mask slot.
AdditionalLayerData* ToolRecord(const LayerEntry& entry, bool maskSlot, bool textToo = false)
{
    ToolSlot* slot = maskSlot ? ToolMaskSlot(entry) : ToolLayerSlot(entry, textToo);
    return slot ? slot->get() : nullptr;
}

// A tool record copied with the picture it is merged over, taken under the
// layer's read lock so that the merge runs unlocked.
struct ToolWork
{
    std::unique_ptr<AdditionalLayerData> record;
    Image picture;
    // Belongs to the picture beside it: the mask's offset for a tool mask, the layer's own offset
    // for a tool layer.
    QPoint pictureOffset;
    bool maskType = true;
};

// Returns null when the slot is empty. The caller must hold the list lock, since the entry is a
// reference into the store. Record, picture and offset are copied within one hold of the lock set,
// so they match each other even if the layer changes straight afterwards.
std::unique_ptr<ToolWork> TakeToolWork(const LayerEntry& entry, bool maskSlot)
{
    const KLDocumentLockSet locks = entry.record->Locks();
    locks.Lock(false);
    auto work = std::make_unique<ToolWork>();
    if (const AdditionalLayerData* record = ToolRecord(entry, maskSlot))
    {
        work->record = std::make_unique<AdditionalLayerData>(*record);
        if (maskSlot)
        {
            work->picture = entry.record->mask;
            work->pictureOffset = entry.record->maskOffset;
        }
        else
        {
            // The cast holds because ToolRecord was asked without textToo, so a record found in
            // the layer slot can only come from a raster layer.
            const auto& pixels = static_cast<const PixelLayerData&>(*entry.record);
            work->picture = pixels.image;
            work->pictureOffset = pixels.offset;
        }
        work->maskType = entry.record->maskType;
    }
    locks.Unlock();
    return work->record ? std::move(work) : nullptr;
}
} // namespace

// The announcing signal goes out before any check, so listeners may hear it without a created
// signal after it, for example when the index is 0 or a record already exists. A layer that is not
// raster gets both signals and true, though no record is made.
bool KLDocumentRGBA32i::CreateAdditionalLayer(uint index, bool fitToCanvas)
{
    EmitAboutRequesAdditionalLayer(index);
    if (!CreateToolRecord(index, fitToCanvas, false))
        return false;
    EmitAdditionalLayerCreated(index, fitToCanvas);
    return true;
}

bool KLDocumentRGBA32i::CreateAdditionalMask(uint index, bool fitToCanvas)
{
    EmitAboutRequesAdditionalMask(index);
    if (!CreateToolRecord(index, fitToCanvas, true))
        return false;
    EmitAdditionalLayerCreated(index, fitToCanvas);
    return true;
}

// Shared by both creation calls. The new record is fully built in a local pointer and moved into
// its slot as the last step under the write lock, so no reader of the slot meets a half-filled
// record.
bool KLDocumentRGBA32i::CreateToolRecord(uint index, bool fitToCanvas, bool maskSlot)
{
    const QSize size = GetSize();
    const QRect canvas(QPoint(0, 0), size);
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return false;
    const LayerEntry& entry = m_store.layers[index];
    // Only raster layers take a tool layer; the others answer as if made.
    if (!maskSlot && entry.type != RasterLayer)
        return true;
    // The lock set is released by explicit Unlock calls, so each return placed after this point
    // needs its own.
    const KLDocumentLockSet locks = entry.record->Locks();
    locks.Lock(true);
    // A layer carries one tool record at a time, whichever slot it is in: a layer with a tool mask
    // refuses a tool layer, and the reverse. Functions that try one slot and then the other rely
    // on this. Adjustment layers are left out of the second test because they have no pixel record
    // to cast to.
    const bool exists = entry.record->additionalMask ||
                        (entry.type != AdjustmentLayer && static_cast<PixelLayerData&>(*entry.record).additionalLayer);
    if (exists)
    {
        locks.Unlock();
        KL_LOG_ERROR(ToolRecordSource, QStringLiteral("additional layer already exists."));
        return false;
    }
    auto record = std::make_unique<AdditionalLayerData>();
    const bool maskType = entry.record->maskType;
    if (maskSlot)
        record->blendMode = KLBlendMode::LuminanceToAlpha;
    else
        record->layerFlags = int(entry.record->flags);
    // Without fitToCanvas the tool image stays as the record constructs it, and the tool has to
    // size it through the pointer it gets from GetAdditionalLayer or GetAdditionalMask.
    if (fitToCanvas)
    {
        record->toolImage = Image(unsigned(size.width()), unsigned(size.height()));
        if (maskSlot && maskType)
            record->toolImage.Fill(KLRGBA32i(0x00FFFFFFu));
    }
    if (maskSlot)
    {
        // The call also fills sourceOffset, because the snapshot need not start where the mask
        // does. Image and offset are only meaningful as a pair; ReadToolRect joins them into one
        // rectangle. This must run before the move below, which leaves the local pointer empty.
        record->sourceImage = KLToolRecordMerge::TileAlignedSnapshot(
            entry.record->mask, entry.record->maskOffset, canvas, KLToolRecordMerge::MaskBackground(maskType),
            &record->sourceOffset);
        entry.record->additionalMask = std::move(record);
    }
    else
    {
        auto& pixels = static_cast<PixelLayerData&>(*entry.record);
        record->sourceImage = KLToolRecordMerge::TileAlignedSnapshot(pixels.image, pixels.offset, canvas,
                                                                     KLRGBA32i(0u), &record->sourceOffset);
        pixels.additionalLayer = std::move(record);
    }
    locks.Unlock();
    return true;
}

bool KLDocumentRGBA32i::RemoveAdditionalLayer(uint index)
{
    // Text layers are included here, unlike in the setters, so a tool record found on one can
    // still be dropped. An empty slot returns false from the lambda, and the removed signal is
    // sent only on success.
    const bool removed = ChangeLayer(index, false, [](const LayerEntry& entry) {
        ToolSlot* slot = ToolLayerSlot(entry, true);
        if (!slot || !*slot)
            return false;
        slot->reset();
        return true;
    });
    if (removed)
        EmitAdditionalLayerRemoved(index);
    return removed;
}

bool KLDocumentRGBA32i::RemoveAdditionalMask(uint index)
{
    return ChangeLayer(index, false, [](const LayerEntry& entry) {
        ToolSlot* slot = ToolMaskSlot(entry);
        if (!*slot)
            return false;
        slot->reset();
        return true;
    });
}

// Base of the setters that go through ChangeLayer. It returns false when the slot is empty, and
// for a tool layer also when the entry is a text layer, because ToolRecord is called without
// textToo. The new value is not compared with the old one.
template <class Change>
bool KLDocumentRGBA32i::ChangeToolRecord(uint index, bool maskSlot, Change change)
{
    return ChangeLayer(index, false, [&](const LayerEntry& entry) {
        AdditionalLayerData* record = ToolRecord(entry, maskSlot);
        if (!record)
            return false;
        change(*record);
        return true;
    });
}

// Written under the list lock alone: the callers hold the record's own lock
// while they move the tool images, and composition takes the layer lock first.
template <class Change>
bool KLDocumentRGBA32i::ChangeToolRecordUnlocked(uint index, bool maskSlot, Change change)
{
    // The list lock keeps the record's layer in place during the write; it does not keep two
    // writers of the same record apart. That is why the caller's hold on the record lock matters.
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return false;
    AdditionalLayerData* record = ToolRecord(m_store.layers[index], maskSlot);
    // The change itself decides the result, so false can mean either that there was no record or
    // that the change declined.
    return record && change(*record);
}

bool KLDocumentRGBA32i::SetAdditionalLayerBlendMode(uint index, int blendMode)
{
    return ChangeToolRecord(index, false, [&](AdditionalLayerData& record) { record.blendMode = blendMode; });
}

bool KLDocumentRGBA32i::SetAdditionalMaskBlendMode(uint index, int blendMode)
{
    return ChangeToolRecord(index, true, [&](AdditionalLayerData& record) { record.blendMode = blendMode; });
}

bool KLDocumentRGBA32i::SetAdditionalLayerOpacity(uint index, double opacity)
{
    return ChangeToolRecord(index, false, [&](AdditionalLayerData& record) { record.opacity = opacity; });
}

bool KLDocumentRGBA32i::SetAdditionalMaskOpacity(uint index, double opacity)
{
    return ChangeToolRecord(index, true, [&](AdditionalLayerData& record) { record.opacity = opacity; });
}

// Sets a flag of the tool record only; the layer's own mask settings are untouched.
bool KLDocumentRGBA32i::SetAdditionalLayerMaskEnabled(uint index, bool enabled)
{
    return ChangeToolRecord(index, false, [&](AdditionalLayerData& record) { record.maskEnabled = enabled; });
}

bool KLDocumentRGBA32i::SetAdditionalMaskMaskEnabled(uint index, bool enabled)
{
    return ChangeToolRecord(index, true, [&](AdditionalLayerData& record) { record.maskEnabled = enabled; });
}

bool KLDocumentRGBA32i::SetAdditionalLayerFlags(uint index, int flags)
{
    return ChangeToolRecord(index, false, [&](AdditionalLayerData& record) { record.layerFlags = flags; });
}

// Moves the mask that GetAdditionalLayerBuffer hands out, not the tool image. Unlike the two image
// offset setters, it answers true even when the offset is the same as before.
bool KLDocumentRGBA32i::SetAdditionalLayerMaskOffset(uint index, const QPoint& offset)
{
    return ChangeToolRecordUnlocked(index, false, [&](AdditionalLayerData& record) {
        record.toolMaskOffset = offset;
        return true;
    });
}

bool KLDocumentRGBA32i::SetAdditionalLayerMaskType(uint index, bool maskType)
{
    return ChangeToolRecordUnlocked(index, false, [&](AdditionalLayerData& record) {
        record.maskType = maskType;
        return true;
    });
}

bool KLDocumentRGBA32i::SetAdditionalLayerOffset(uint index, const QPoint& offset)
{
    return ChangeToolRecordUnlocked(index, false, [&](AdditionalLayerData& record) {
        // An unchanged offset answers false, the same as a missing record. A caller moving from
        // (5, 5) to (5, 5) must not take that for a failure.
        if (record.toolImageOffset == offset)
            return false;
        record.toolImageOffset = offset;
        return true;
    });
}

bool KLDocumentRGBA32i::SetAdditionalMaskOffset(uint index, const QPoint& offset)
{
    return ChangeToolRecordUnlocked(index, true, [&](AdditionalLayerData& record) {
        if (record.toolImageOffset == offset)
            return false;
        record.toolImageOffset = offset;
        return true;
    });
}

// Tries the tool layer first and then the tool mask, which is unambiguous because creation allows
// only one of them.
void KLDocumentRGBA32i::SetAdditionalLayerParams(uint index, const KLBlend::GenericRGBABlendFunction* function)
{
    ChangeLayer(index, false, [&](const LayerEntry& entry) {
        AdditionalLayerData* record = ToolRecord(entry, false);
        if (!record)
            record = ToolRecord(entry, true);
        if (!record)
            return false;
        // The record keeps its own clone and the caller keeps the function it passed. Null drops
        // the function set earlier.
        record->blendFunction.reset(function ? function->Clone() : nullptr);
        return true;
    });
}

QImage KLDocumentRGBA32i::GetScaledAdditionalLayerQImage(uint index, const QPointF& offset, double factor,
                                                         const QSize& size) const
{
    // The record is copied under the list and layer locks, and both are released before scaling,
    // so a slow scale does not hold up writers. An invalid index or a layer without a record gives
    // a null picture.
    std::unique_ptr<AdditionalLayerData> record;
    {
        QReadLocker list(&m_store.listLock);
        if (index == 0 || !m_store.IsValid(index))
            return QImage();
        const LayerEntry& entry = m_store.layers[index];
        QReadLocker layer(entry.record->lock.data());
        const AdditionalLayerData* found = ToolRecord(entry, false);
        if (!found)
            found = ToolRecord(entry, true);
        if (!found)
            return QImage();
        record = std::make_unique<AdditionalLayerData>(*found);
    }
    QImage picture(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared to transparent for the parts that
    // scaling may not cover.
    picture.fill(0);
    ScaleImage(record->toolImage, offset, factor, picture);
    return picture;
}

// Serves both the tool image and the source snapshot. Text layers answer for the tool image only,
// and index 0 is refused only for the source.
QRect KLDocumentRGBA32i::ReadToolRect(uint index, bool maskSlot, bool source) const
{
    QReadLocker list(&m_store.listLock);
    if (!m_store.IsValid(index) || (source && index == 0))
        return QRect();
    const AdditionalLayerData* record = ToolRecord(m_store.layers[index], maskSlot, !source);
    if (!record)
        return QRect();
    // This is the same lock that LockAdditionalLayerForWrite takes, so a thread holding it for
    // writing must not ask for a rectangle: it would wait for itself.
    QReadLocker locker(record->lock.data());
    // An offset of (10, 20) with an image of 30 by 40 gives columns 10 to 39 and rows 20 to 59.
    return source ? QRect(record->sourceOffset, record->sourceImage.GetSize())
                  : QRect(record->toolImageOffset, record->toolImage.GetSize());
}

QRect KLDocumentRGBA32i::GetAdditionalLayerRect(uint index) const
{
    return ReadToolRect(index, false, false);
}

QRect KLDocumentRGBA32i::GetAdditionalMaskRect(uint index) const
{
    return ReadToolRect(index, true, false);
}

QRect KLDocumentRGBA32i::GetAdditionalLayerSourceRect(uint index) const
{
    return ReadToolRect(index, false, true);
}

QRect KLDocumentRGBA32i::GetAdditionalMaskSourceRect(uint index) const
{
    return ReadToolRect(index, true, true);
}

// The pointer leads into the record, which its slot owns, so it ends with RemoveAdditionalLayer or
// RemoveAdditionalMask. The list lock is already released on return; callers guard the pixels with
// the record lock calls below.
KLDocumentInterface::Image* KLDocumentRGBA32i::ToolImagePointer(uint index, bool maskSlot, bool toolMask,
                                                                bool textToo)
{
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return nullptr;
    AdditionalLayerData* record = ToolRecord(m_store.layers[index], maskSlot, textToo);
    if (!record)
        return nullptr;
    return toolMask ? &record->toolMask : &record->toolImage;
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalLayer(uint index)
{
    return ToolImagePointer(index, false, false, true);
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalMask(uint index)
{
    return ToolImagePointer(index, true, false, false);
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalLayerBuffer(uint index)
{
    return ToolImagePointer(index, false, true, false);
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalMaskBuffer(uint index)
{
    return ToolImagePointer(index, true, true, false);
}

// Returns a copy taken under the layer's read locks, or an empty image when the index or the
// record is missing.
KLDocumentInterface::Image KLDocumentRGBA32i::CopyToolSource(uint index, bool maskSlot) const
{
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return Image();
    const LayerEntry& entry = m_store.layers[index];
    const KLDocumentLockSet locks = entry.record->Locks();
    locks.Lock(false);
    const AdditionalLayerData* record = ToolRecord(entry, maskSlot);
    Image source = record ? record->sourceImage : Image();
    locks.Unlock();
    return source;
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalLayerSource(uint index) const
{
    return CopyToolSource(index, false);
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalLayerSource(uint index) const
{
    return CopyAdditionalLayerSource(index);
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalMaskSource(uint index) const
{
    return CopyToolSource(index, true);
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalMaskSource(uint index) const
{
    return CopyAdditionalMaskSource(index);
}

// Left empty: no caller needs the tool image of a rectangle in this form.
KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalLayerImage(uint, const QRect&) const
{
    return Image();
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyToolRect(uint index, const QRect& rect, bool maskSlot) const
{
    const QRect canvas(QPoint(0, 0), GetSize());
    // The work is declared outside the block so that the list lock ends with the block and the
    // rectangle is built from the copies alone.
    std::unique_ptr<ToolWork> work;
    {
        QReadLocker list(&m_store.listLock);
        if (index == 0 || !m_store.IsValid(index))
            return Image();
        work = TakeToolWork(m_store.layers[index], maskSlot);
    }
    if (!work)
        return Image();
    return KLToolRecordMerge::CopyToolRect(*work->record, rect, canvas, maskSlot, work->maskType);
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalLayerRect(uint index, const QRect& rect) const
{
    return CopyToolRect(index, rect, false);
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyMaskRect(uint index, const QRect& rect) const
{
    return CopyToolRect(index, rect, true);
}

// Mode 0 locks for reading, 1 for writing, and any other value unlocks. The record lock stays held
// after return while the list lock does not. Unlocking looks the record up again by index, so
// between the two calls the index must keep naming the same layer and the record must not be
// removed.
void KLDocumentRGBA32i::LockToolRecord(uint index, bool maskSlot, int mode) const
{
    QReadLocker list(&m_store.listLock);
    if (!m_store.IsValid(index))
        return;
    const AdditionalLayerData* record = ToolRecord(m_store.layers[index], maskSlot, true);
    if (!record)
        return;
    if (mode == 0)
        record->lock->lockForRead();
    else if (mode == 1)
        record->lock->lockForWrite();
    else
        record->lock->unlock();
}

void KLDocumentRGBA32i::LockAdditionalLayerForRead(uint index) const
{
    LockToolRecord(index, false, 0);
}

void KLDocumentRGBA32i::LockAdditionalMaskForRead(uint index) const
{
    LockToolRecord(index, true, 0);
}

void KLDocumentRGBA32i::LockAdditionalLayerForWrite(uint index)
{
    LockToolRecord(index, false, 1);
}

void KLDocumentRGBA32i::LockAdditionalMaskForWrite(uint index)
{
    LockToolRecord(index, true, 1);
}

void KLDocumentRGBA32i::UnlockAdditionalLayer(uint index) const
{
    LockToolRecord(index, false, 2);
}

void KLDocumentRGBA32i::UnlockAdditionalMask(uint index) const
{
    LockToolRecord(index, true, 2);
}

// Merges on copies and then puts back only sourceImage; the layer's own picture and mask are not
// written here. The list lock is held to the end because entry refers into the store.
void KLDocumentRGBA32i::MergeToolRecord(uint index, const QRect& rect, bool maskSlot, bool inSelection)
{
    // On a canvas of 100 by 80, a 20 by 20 rectangle at (90, 70) is cut to 10 by 10. One wholly
    // outside ends the call here.
    const QRect area = rect & QRect(QPoint(0, 0), GetSize());
    if (area.isEmpty())
        return;
    // The selection stands apart from the layer locks: copied first.
    Image selection;
    QPoint selectionOffset;
    if (inSelection)
    {
        LockSelectionMaskForRead();
        selection = GetSelectionMask();
        selectionOffset = GetSelectionMaskOffset();
        UnlockSelectionMask();
    }
    QReadLocker list(&m_store.listLock);
    if (index == 0 || !m_store.IsValid(index))
        return;
    const LayerEntry& entry = m_store.layers[index];
    if (!maskSlot && entry.type != RasterLayer)
        return;
    std::unique_ptr<ToolWork> work = TakeToolWork(entry, maskSlot);
    if (!work)
        return;
    AdditionalLayerData& record = *work->record;
    if (inSelection)
    {
        if (maskSlot)
            KLToolRecordMerge::MergeMaskInSelection(record, work->picture, work->pictureOffset, work->maskType,
                                                    selection, selectionOffset, area);
        else
            KLToolRecordMerge::MergeLayerInSelection(record, work->picture, work->pictureOffset, selection,
                                                     selectionOffset, area);
    }
    else if (maskSlot)
        KLToolRecordMerge::MergeMask(record, work->picture, work->pictureOffset, work->maskType, area);
    else
        KLToolRecordMerge::MergeLayer(record, work->picture, work->pictureOffset, area);
    QWriteLocker layer(entry.record->lock.data());
    // The record is looked up again because the layer was unlocked during the merge and the slot
    // may have been emptied since. In that case the result is dropped.
    if (AdditionalLayerData* real = ToolRecord(entry, maskSlot))
        real->sourceImage = record.sourceImage;
}

// Despite the name, nothing is erased from the layer: this merges the tool layer into the record's
// source image, without the selection.
void KLDocumentRGBA32i::ClearLayerRect(uint index, const QRect& rect)
{
    MergeToolRecord(index, rect, false, false);
}

void KLDocumentRGBA32i::ClearMaskRect(uint index, const QRect& rect)
{
    MergeToolRecord(index, rect, true, false);
}

// The same merge as ClearLayerRect, but with a copy of the selection mask and its offset passed
// along.
void KLDocumentRGBA32i::DeleteSelectionFromLayer(uint index, const QRect& rect)
{
    MergeToolRecord(index, rect, false, true);
}

void KLDocumentRGBA32i::DeleteSelectionFromMask(uint index, const QRect& rect)
{
    MergeToolRecord(index, rect, true, true);
}

// This document type keeps no tool record on its composite.
void KLDocumentRGBA32i::ClearCompositeRect(uint, const QRect&)
{
}

void KLDocumentRGBA32i::ClearCompositeMaskRect(uint, const QRect&)
{
}
