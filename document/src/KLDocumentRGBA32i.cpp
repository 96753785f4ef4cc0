#include "KLDocumentRGBA32i.h"

#include "KLBlendingThread.h"
#include "KLChannelModel.h"
#include "KLDocumentParamProxy.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

KLDocumentRGBA32i::KLDocumentRGBA32i()
{
    MakeBlendingThread();
    connect(m_store.composite.styleProxy.get(), &KLStyleProxy::ModelChanged, this, &KLDocumentRGBA32i::OnStyleChanged);
    m_channelModel = new KLChannelModel(this);
    m_paramProxy = new KLDocumentParamProxy(this);
    m_paramProxy->SetDocument(this);
}

KLDocumentRGBA32i::KLDocumentRGBA32i(const KLDocumentInterface& source)
    : KLDocumentInterface(source)
    , m_store(static_cast<const KLDocumentRGBA32i&>(source).m_store)
    , m_forwardsProgress(false)
{
    MakeBlendingThread();
    connect(m_store.composite.styleProxy.get(), &KLStyleProxy::ModelChanged, this, &KLDocumentRGBA32i::OnStyleChanged);
    m_channelModel = new KLChannelModel(this);
    CopyChannels(source);
    m_paramProxy = new KLDocumentParamProxy(this);
    m_paramProxy->SetDocument(this);
    // The copied adjustment layers have sessions of their own: without
    // triggers, editing them would never recompose the copy.
    for (uint index = ReadCount(); index-- > 1;)
        WireCopiedTriggers(index);
    Recompose(QRect());
}

KLDocumentRGBA32i::~KLDocumentRGBA32i()
{
    if (KLStyleProxy* proxy = GetStyleProxy())
        proxy->CancelProcessing();
    EmitAboutToClose(this);
    // Both threads end before the layers go: no application of opacities and
    // no composition task may reach a freed record.
    delete m_paramProxy;
    m_paramProxy = nullptr;
    KLBlendingThread* thread = nullptr;
    {
        QMutexLocker locker(&m_threadMutex);
        std::swap(thread, m_blendingThread);
    }
    delete thread;
}

KLDocumentLockSet KLDocumentRGBA32i::GetLayerLocks(uint index) const
{
    return m_store.LayerLocks(index);
}

KLDocumentLockSet KLDocumentRGBA32i::GetChannelLocks(uint channelIndex) const
{
    return m_store.ChannelLocks(channelIndex);
}

KLDocumentInterface::NativeFormat KLDocumentRGBA32i::GetNativeFormat() const
{
    return FormatRGBA32i;
}

uint KLDocumentRGBA32i::GetLayersCount() const
{
    return ReadCount();
}

uint KLDocumentRGBA32i::ReadCount() const
{
    QReadLocker locker(&m_store.listLock);
    return m_store.Count();
}

// Found and read under one lock: a layer added or deleted in between would
// move the layer to another index.
KLDocumentInterface::LayerType KLDocumentRGBA32i::GetLayerType(const QString& layerUID) const
{
    QReadLocker locker(&m_store.listLock);
    const int index = m_store.FindLayer(layerUID);
    return index > 0 ? m_store.layers[uint(index)].type : RasterLayer;
}

// Under the list's lock: adding or deleting a layer moves the entries and may
// reallocate the list.
KLDocumentInterface::LayerType KLDocumentRGBA32i::GetLayerType(uint index) const
{
    QReadLocker locker(&m_store.listLock);
    return index != 0 && m_store.IsValid(index) ? m_store.layers[index].type : RasterLayer;
}

QString KLDocumentRGBA32i::GetLayerUID(uint index) const
{
    return ReadLayer(index, QString(), [](const LayerEntry& entry) { return entry.record->uid; });
}

int KLDocumentRGBA32i::GetLayerIndex(const QString& layerUID) const
{
    QReadLocker locker(&m_store.listLock);
    return m_store.FindLayer(layerUID);
}

void KLDocumentRGBA32i::LockLayerForRead(uint index) const
{
    m_store.LayerLocks(index).Lock(false);
}

void KLDocumentRGBA32i::LockLayerForWrite(uint index)
{
    m_store.LayerLocks(index).Lock(true);
}

void KLDocumentRGBA32i::UnlockLayer(uint index) const
{
    m_store.LayerLocks(index).Unlock();
}

bool KLDocumentRGBA32i::IsInBlending() const
{
    return m_inBlending;
}

bool KLDocumentRGBA32i::IsStylizing() const
{
    return m_stylizing;
}

void KLDocumentRGBA32i::OnInBlendingChanged(bool inBlending)
{
    if (inBlending == m_inBlending)
        return;
    m_inBlending = inBlending;
    emit InBlending(inBlending);
}

void KLDocumentRGBA32i::OnStylizingChanged(bool stylizing)
{
    if (stylizing == m_stylizing)
        return;
    m_stylizing = stylizing;
    emit Stylizing(stylizing);
}
