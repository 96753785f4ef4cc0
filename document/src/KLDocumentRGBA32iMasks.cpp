// Layer masks. The accessors read the mask fields of the layer records; the
// operations that create, change and render masks answer as refused until
// masks are edited through the document.

#include "KLDocumentRGBA32i.h"

#include <QtCore/QReadLocker>

namespace
{
bool HasFlag(const LayerEntry& entry, uint flag)
{
    return entry.record->flags & flag;
}
} // namespace

bool KLDocumentRGBA32i::CreateMask(uint, const Image&, bool)
{
    return false;
}

bool KLDocumentRGBA32i::RemoveMask(uint)
{
    return false;
}

bool KLDocumentRGBA32i::SetMaskLinked(uint, bool)
{
    return false;
}

bool KLDocumentRGBA32i::SetMaskEnabled(uint, bool)
{
    return false;
}

bool KLDocumentRGBA32i::SetMaskImage(uint, const Image&)
{
    return false;
}

bool KLDocumentRGBA32i::SetMaskType(uint, bool)
{
    return false;
}

void KLDocumentRGBA32i::SetMaskOffset(uint, const QPoint&)
{
}

void KLDocumentRGBA32i::SetLayerAndMaskOffset(uint, const QPoint&, const QPoint&)
{
}

void KLDocumentRGBA32i::TranslateMask(uint, const QPoint&)
{
}

void KLDocumentRGBA32i::TranslateLayerAndMask(uint, const QPoint&, const QPoint&)
{
}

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
    const KLDocumentLockSet locks = record->Locks();
    locks.Lock(false);
    mask = record->mask;
    locks.Unlock();
    return true;
}

QImage KLDocumentRGBA32i::MakeMaskThumbnail(const QString&, const QSize&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::MakeMaskThumbnail(uint, const QSize&) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetTransformedMaskQImage(const QTransform&, const QSize&, uint) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledMaskQImage(const QString&, double, QRect*) const
{
    return QImage();
}

QImage KLDocumentRGBA32i::GetScaledMaskQImage(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}
