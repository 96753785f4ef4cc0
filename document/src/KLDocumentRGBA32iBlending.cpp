// The document's side of its blending thread: requests, style switches,
// stopping, and the replacement of a thread that stopped on an exception.

#include "KLDocumentRGBA32i.h"

#include "KLBlendingThread.h"

#include <QtCore/QMutexLocker>

// Connects a KLBlendingThread to the document and turns calls into events on it.
// PostToBlendingThread and SetCompositionFocus queue events under m_threadMutex, which also covers
// stopping and swapping the thread pointer; without a thread a request is dropped. Results come
// back as signals wired up here. When the thread reports an exception, BlendException takes the
// pointer out, tells listeners and calls this method again for a fresh thread.
void KLDocumentRGBA32i::MakeBlendingThread()
{
    auto* thread = new KLBlendingThread(this);
    // Queued, so BlendException runs later from the document's event loop and not inside the
    // failing thread's emit.
    connect(thread, &KLBlendingThread::Exception, this, &KLDocumentRGBA32i::BlendException, Qt::QueuedConnection);
    if (m_forwardsProgress)
    {
        connect(thread, &KLBlendingThread::StylizingProgressRangeChanged, this,
                &KLDocumentInterface::StylizingProgressRangeChanged);
        connect(thread, &KLBlendingThread::StylizingProgressChanged, this,
                &KLDocumentInterface::StylizingProgressChanged);
    }
    connect(thread, &KLBlendingThread::InBlending, this, &KLDocumentRGBA32i::OnInBlendingChanged);
    connect(thread, &KLBlendingThread::Stylizing, this, &KLDocumentRGBA32i::OnStylizingChanged);
    // The pointer is published last, so a request cannot reach a thread whose signals are not
    // connected yet.
    QMutexLocker locker(&m_threadMutex);
    m_blendingThread = thread;
}

void KLDocumentRGBA32i::PostToBlendingThread(const QRect& rect, bool style)
{
    QMutexLocker locker(&m_threadMutex);
    if (!m_blendingThread)
        return;
    if (style)
        m_blendingThread->Post(new KLBlendingThread::UpdateStyleEvent(rect));
    else
        m_blendingThread->Post(new KLBlendingThread::RectEvent(rect));
}

void KLDocumentRGBA32i::SetCompositionFocus(const QRect& rect)
{
    QMutexLocker locker(&m_threadMutex);
    if (!m_blendingThread)
        return;
    // A rectangle without area, such as one of width 0, is stored as a null one. Storing and
    // posting share one lock, so the last event queued matches what GetCompositionFocus returns.
    m_compositionFocus = rect.isValid() ? rect : QRect();
    m_blendingThread->Post(new KLBlendingThread::FocusEvent(m_compositionFocus));
}

QRect KLDocumentRGBA32i::GetCompositionFocus() const
{
    QMutexLocker locker(&m_threadMutex);
    return m_compositionFocus;
}

void KLDocumentRGBA32i::BlendByLayerRect(uint layerID)
{
    PostToBlendingThread(GetLayerOffset(layerID), false);
}

void KLDocumentRGBA32i::OnStyleChanged()
{
    if (!m_blendingThread)
        return;
    // Cancelling comes before posting, so the pass under way with the old style is told to stop
    // before the new request joins the queue.
    if (KLStyleProxy* proxy = GetStyleProxy())
        proxy->CancelProcessing();
    PostToBlendingThread(QRect(), true);
}

void KLDocumentRGBA32i::EnableStyle(bool enable)
{
    if (m_blendingThread)
        emit m_blendingThread->ChangeStyleState(enable);
}

void KLDocumentRGBA32i::BlockStylization(bool block)
{
    if (m_blendingThread)
        emit m_blendingThread->BlockStylizationUpdate(block);
}

// Called on the disposal thread too.
void KLDocumentRGBA32i::StopBlending()
{
    QMutexLocker locker(&m_threadMutex);
    if (!m_blendingThread)
        return;
    m_blendingThread->Stop();
}

void KLDocumentRGBA32i::ReleaseResources()
{
    StopBlending();
}

void KLDocumentRGBA32i::BlendException(QString message)
{
    KLBlendingThread* failed = nullptr;
    {
        QMutexLocker locker(&m_threadMutex);
        // Swapped out under the lock, so requests made from here until the new thread is ready
        // find no pointer and are dropped.
        std::swap(failed, m_blendingThread);
    }
    if (failed)
    {
        // A further exception from the old thread must not reach this slot, which would then
        // discard its replacement.
        disconnect(failed, &KLBlendingThread::Exception, this, &KLDocumentRGBA32i::BlendException);
        failed->deleteLater();
    }
    // Both calls run without the mutex: listeners may call back into the document, and
    // MakeBlendingThread locks the same mutex itself.
    emit Exception(message);
    MakeBlendingThread();
}
