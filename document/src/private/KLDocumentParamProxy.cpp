/*
 * Takes opacity values from calling threads and applies them in batches on a thread of its own.
 * SetOpacity stores a value and posts an event; the worker's customEvent swaps out the whole map,
 * writes it to the document and posts again if more arrived meanwhile. A one-permit semaphore
 * marks whether a request is outstanding.
 */
#include "KLDocumentParamProxy.h"

#include "KLDocumentRGBA32i.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

KLDocumentParamProxy::KLDocumentParamProxy(QObject* parent)
    : QThread(parent)
    , m_object(new KLDocumentParamProxyObject)
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    // The object has no parent, which moveToThread requires, so the destructor deletes it by hand.
    // From here on its events are handled on the new thread.
    m_object->moveToThread(this);
}

KLDocumentParamProxy::~KLDocumentParamProxy()
{
    // Waits for a running Apply, which holds the document lock for reading, and makes a later one
    // return before it touches the document.
    m_object->SetDocument(nullptr);
    quit();
    wait();
    // The thread has ended: nothing can reach the object any more.
    delete m_object;
}

void KLDocumentParamProxy::SetDocument(KLDocumentRGBA32i* document)
{
    m_object->SetDocument(document);
}

void KLDocumentParamProxy::SetOpacity(uint layerIndex, double opacity)
{
    m_object->SetOpacity(layerIndex, opacity);
}

int KLDocumentParamProxy::QueuedRequests() const
{
    return m_object->QueuedRequests();
}

int KLDocumentParamProxy::PeakQueuedRequests() const
{
    return m_object->PeakQueuedRequests();
}

void KLDocumentParamProxyObject::SetDocument(KLDocumentRGBA32i* document)
{
    QWriteLocker locker(&m_documentLock);
    if (m_document)
        disconnect(this, &KLDocumentParamProxyObject::OpacityChanged, m_document, &KLDocumentInterface::OpacityChanged);
    m_document = document;
    // Apply emits on the worker thread; the queued connection passes the signal on in the
    // document's own thread.
    if (m_document)
        connect(this, &KLDocumentParamProxyObject::OpacityChanged, m_document, &KLDocumentInterface::OpacityChanged,
                Qt::QueuedConnection);
}

void KLDocumentParamProxyObject::SetOpacity(uint layerIndex, double opacity)
{
    QString layerUID;
    {
        // The index is resolved to an id now, because layers may have moved by the time the value
        // is applied.
        QReadLocker locker(&m_documentLock);
        if (m_document)
            layerUID = m_document->GetLayerUID(layerIndex);
    }
    {
        QWriteLocker locker(&m_pendingLock);
        m_pending[layerUID] = opacity;
    }
    QMutexLocker locker(&m_eventMutex);
    PostRequest();
}

// The caller holds m_eventMutex, which makes the permit test, the peak update and the acquire one
// step.
void KLDocumentParamProxyObject::PostRequest()
{
    if (m_eventPermit.available() == 0)
        return;
    // Counted before the post: the request may be handled before postEvent returns.
    const int queued = ++m_queued;
    if (queued > m_peak)
        m_peak = queued;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(ApplyEventType)));
    // The worker may already be handling the event, but it needs m_eventMutex to release the
    // permit, so the release cannot come before this acquire.
    m_eventPermit.acquire(m_eventPermit.available());
}

void KLDocumentParamProxyObject::customEvent(QEvent* event)
{
    if (event->type() != ApplyEventType)
        return;
    --m_queued;
    m_pendingLock.lockForRead();
    if (!m_pending.isEmpty())
    {
        // Apply takes this lock for writing, which would deadlock while this thread still held it
        // for reading.
        m_pendingLock.unlock();
        Apply();
        m_pendingLock.lockForRead();
    }
    {
        QMutexLocker locker(&m_eventMutex);
        m_eventPermit.release();
        // A value stored during Apply found no permit and posted nothing, so it is picked up here.
        // The read lock keeps new values out until the permit is back.
        if (!m_pending.isEmpty())
            PostRequest();
    }
    m_pendingLock.unlock();
}

void KLDocumentParamProxyObject::Apply()
{
    QMap<QString, double> values;
    {
        QWriteLocker locker(&m_pendingLock);
        // Swapping keeps the write lock short. If 0.2, 0.5 and 0.8 were set for one layer while
        // waiting, only 0.8 is in the map, and one recomposition follows.
        values.swap(m_pending);
    }
    QReadLocker locker(&m_documentLock);
    if (!m_document)
        return;
    for (const auto& changed : m_document->ApplyOpacities(values))
        emit OpacityChanged(changed.first, changed.second);
    m_document->Recompose(QRect());
}
