// Composition requests, the modification bracket and the notices that keep
// adjustment layers and the style informed.

#include "KLDocumentRGBA32i.h"

#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

#include <algorithm>

void KLDocumentRGBA32i::Recompose(const QRect&)
{
}

KLDocumentInterface::Image KLDocumentRGBA32i::ComposeImage()
{
    return Image(unsigned(GetWidth()), unsigned(GetHeight()));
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

void KLDocumentRGBA32i::StopBlending()
{
}

void KLDocumentRGBA32i::ReleaseResources()
{
    StopBlending();
}

void KLDocumentRGBA32i::BlendException(QString message)
{
    emit Exception(message);
}

void KLDocumentRGBA32i::BlendByLayerRect(uint layerID)
{
    const QRect rect = GetLayerOffset(layerID);
    Recompose(rect.isValid() ? rect : QRect());
}
