#include "KLBlendingThread.h"

#include "KLDocumentRGBA32i.h"
#include "KLLog.h"
#include "KLTileManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <new>

namespace
{
const char* const BlendingThreadSource = "src\\private\\KLBlendingThread";

// The codes of the exceptions that stop a blending thread.
enum ExceptionCode
{
    BadAlloc = 0,
    SwapError = 1,
    InvalidBlock = 2,
    AlreadyFree = 3,
    BadInstance = 4,
    Undefined = 5
};

QString ExceptionMessage(int code)
{
    switch (code)
    {
    case BadAlloc:
        return QStringLiteral("BadAlloc exception in KLBlendingThread");
    case SwapError:
        return QStringLiteral("TMSwapError exception in KLBlendingThread");
    case InvalidBlock:
        return QStringLiteral("TMInvalidBlock exception in KLBlendingThread");
    case AlreadyFree:
        return QStringLiteral("TMAlreadyFree exception in KLBlendingThread");
    case BadInstance:
        return QStringLiteral("TMBadInstance exception in KLBlendingThread");
    default:
        return QStringLiteral("Undefined exception in KLBlendingThread");
    }
}
} // namespace

KLBlendingThread::KLBlendingThread(KLDocumentInterface* document)
    : QThread(document)
    , m_operation(new Operation(document))
{
    start(QThread::InheritPriority);
    while (!isRunning())
        QThread::yieldCurrentThread();
    m_operation->moveToThread(this);

    connect(m_operation, &Operation::Exception, this, &KLBlendingThread::OnException, Qt::QueuedConnection);
    connect(m_operation, &Operation::InBlending, this, &KLBlendingThread::InBlending, Qt::QueuedConnection);
    connect(m_operation, &Operation::Stylizing, this, &KLBlendingThread::Stylizing, Qt::QueuedConnection);
    connect(m_operation, &Operation::StylizingProgressRangeChanged, this,
            &KLBlendingThread::StylizingProgressRangeChanged, Qt::QueuedConnection);
    connect(m_operation, &Operation::StylizingProgressChanged, this, &KLBlendingThread::StylizingProgressChanged,
            Qt::QueuedConnection);
    connect(this, &KLBlendingThread::BlockStylizationUpdate, m_operation, &Operation::OnBlockStylization,
            Qt::QueuedConnection);
    connect(this, &KLBlendingThread::ChangeStyleState, m_operation, &Operation::OnEnableStyle, Qt::QueuedConnection);
    connect(m_operation, &Operation::StylizationBlockProcessed, document, &KLDocumentInterface::StylizationBlocked,
            Qt::QueuedConnection);
    connect(m_operation, &Operation::CompositionChanged, document, &KLDocumentInterface::CompositionChanged,
            Qt::QueuedConnection);
    connect(m_operation, &Operation::StyledCompositionChanged, document,
            &KLDocumentInterface::StyledCompositionChanged, Qt::QueuedConnection);
    connect(m_operation, &Operation::StyleEnabled, document, &KLDocumentInterface::StyleStateChanged,
            Qt::QueuedConnection);
}

KLBlendingThread::~KLBlendingThread()
{
    StopOperation();
}

void KLBlendingThread::Post(QEvent* event)
{
    QMutexLocker locker(&m_operationMutex);
    if (m_operation)
        QCoreApplication::postEvent(m_operation, event);
    else
        delete event;
}

void KLBlendingThread::Stop()
{
    QMutexLocker locker(&m_operationMutex);
    FinishThread(m_operation);
}

void KLBlendingThread::StopOperation()
{
    Operation* operation = nullptr;
    {
        QMutexLocker locker(&m_operationMutex);
        operation = m_operation;
        m_operation = nullptr;
    }
    if (operation)
        QCoreApplication::removePostedEvents(operation, 0);
    FinishThread(operation);
    // The thread has ended, so no event loop can reach the worker any more:
    // it is freed here (a deferred delete would never run).
    delete operation;
}

void KLBlendingThread::FinishThread(Operation* operation)
{
    // A pool task reports its result to a watcher of this thread: the
    // thread may end only after the tasks, or the report would reach an
    // event dispatcher that has been freed. The worker waits for them while
    // this caller waits for the worker; the loop is ended from here only
    // then. Had the worker ended it, the thread could free its event
    // dispatcher while the post that woke it was still waking it.
    if (operation && isRunning())
        QMetaObject::invokeMethod(operation, &Operation::Finish, Qt::BlockingQueuedConnection);
    quit();
    wait();
}

void KLBlendingThread::OnException(int eCode)
{
    const QString message = ExceptionMessage(eCode);
    StopOperation();
    KL_LOG_ERROR(BlendingThreadSource, QStringLiteral("'%1'").arg(message));
    emit Exception(message);
}

KLBlendingThread::Operation::Operation(KLDocumentInterface* document)
    : m_document(document)
    , m_composeWatcher(this)
    , m_styleWatcher(this)
{
    connect(&m_composeWatcher, &QFutureWatcher<QRect>::finished, this, &Operation::OnComposingFinished);
    connect(&m_composeWatcher, &QFutureWatcher<QRect>::resultReadyAt, this, &Operation::OnComposingReady);
    connect(&m_styleWatcher, &QFutureWatcher<QRect>::finished, this, &Operation::OnStylizationFinished);
    connect(&m_styleWatcher, &QFutureWatcher<QRect>::resultReadyAt, this, &Operation::OnStylizationReady);
    if (KLStyleProxy* proxy = document->GetStyleProxy())
    {
        connect(proxy, &KLStyleProxy::JobRangeChanged, this, &Operation::StylizingProgressRangeChanged,
                Qt::QueuedConnection);
        connect(proxy, &KLStyleProxy::JobValueChanged, this, &Operation::StylizingProgressChanged,
                Qt::QueuedConnection);
    }
}

KLBlendingThread::Operation::~Operation()
{
    m_pendingStyleRect = QRect();
    WaitForTasks();
    m_stylizing = true;
    KL_LOG_ERROR(BlendingThreadSource, QStringLiteral("Blending finished."));
}

void KLBlendingThread::Operation::WaitForTasks()
{
    m_styleWatcher.waitForFinished();
    m_composeWatcher.waitForFinished();
}

void KLBlendingThread::Operation::Finish()
{
    m_finished = true;
    WaitForTasks();
}

KLDocumentRGBA32i* KLBlendingThread::Operation::Native() const
{
    return qobject_cast<KLDocumentRGBA32i*>(m_document);
}

QRect KLBlendingThread::Operation::WholeDocument() const
{
    return QRect(QPoint(0, 0), m_document->GetSize());
}

template <class Body>
void KLBlendingThread::Operation::Guarded(Body body)
{
    int code = Undefined;
    try
    {
        body();
        return;
    }
    catch (const std::bad_alloc&)
    {
        code = BadAlloc;
    }
    catch (const KLTMSwapError&)
    {
        code = SwapError;
    }
    catch (const KLTMInvalidBlock&)
    {
        code = InvalidBlock;
    }
    catch (const KLTMAlreadyFree&)
    {
        code = AlreadyFree;
    }
    catch (const KLTMBadInstance&)
    {
        code = BadInstance;
    }
    catch (...)
    {
        code = Undefined;
    }
    emit Exception(code);
}

void KLBlendingThread::Operation::customEvent(QEvent* event)
{
    if (!Native() || m_finished)
        return;
    Guarded([&] {
        if (event->type() == RectEvent::EventType)
        {
            const QRect rect = static_cast<RectEvent*>(event)->rect;
            RequestComposition(rect.isValid() ? rect : WholeDocument());
        }
        else if (event->type() == FocusEvent::EventType)
        {
            SetFocus(static_cast<FocusEvent*>(event)->rect);
        }
        else if (event->type() == UpdateStyleEvent::EventType)
        {
            if (m_stylizationBlocked)
                m_styleUpdatePending = true;
            else
                RequestStylization(WholeDocument());
        }
    });
}

void KLBlendingThread::Operation::RequestComposition(const QRect& rect)
{
    // The reports of the last tasks may still arrive after Finish in the
    // same round of events; they start nothing.
    if (m_finished)
        return;
    if (m_composing)
    {
        m_pendingComposeRect = m_pendingComposeRect.isValid() ? m_pendingComposeRect.united(rect) : rect;
        if (m_pendingComposeRect.isValid())
            m_composePending = true;
        return;
    }
    if (rect.isValid())
        StartComposition(rect);
    m_composePending = false;
}

void KLBlendingThread::Operation::StartComposition(QRect rect)
{
    // rect is a copy: the pending rectangle it may come from is cleared here.
    // A whole request merges the tool records anew; the part a focus lets
    // through must do the same to show what the whole would.
    const bool whole = rect == WholeDocument();
    m_pendingComposeRect = QRect();
    QRect part = rect;
    if (m_focusRect.isValid())
    {
        m_deferredRect = m_deferredRect.isValid() ? m_deferredRect.united(rect) : rect;
        part = rect & m_focusRect;
        if (part.isEmpty())
            return;
    }
    // Told before the task starts, so that its report never reaches the
    // document ahead of the notice that a composition runs.
    m_composing = true;
    emit InBlending(true);
    m_composeWatcher.setFuture(QtConcurrent::run(this, &Operation::ComposeRect, part, whole));
}

void KLBlendingThread::Operation::SetFocus(const QRect& rect)
{
    if (rect == m_focusRect)
        return;
    m_focusRect = rect.isValid() ? rect : QRect();
    const QRect deferred = m_deferredRect;
    if (!m_focusRect.isValid())
        m_deferredRect = QRect();
    // Without a focus the kept area is composed now; a moved focus composes
    // its part of it (the area stays kept for the rest).
    if (deferred.isValid() && (!m_focusRect.isValid() || deferred.intersects(m_focusRect)))
        RequestComposition(deferred);
}

QRect KLBlendingThread::Operation::ComposeRect(const QRect& rect, bool mergeTools)
{
    QRect result;
    KLDocumentRGBA32i* document = Native();
    if (!document)
    {
        qCritical("Wrong document type.");
        return result;
    }
    if (!rect.isValid())
        return result;
    Guarded([&] {
        result = document->ComposeRectangle(rect, mergeTools);
        emit CompositionChanged(result);
    });
    return result;
}

void KLBlendingThread::Operation::OnComposingReady(int)
{
    if (Native())
    {
        if (m_stylizationBlocked)
        {
            m_styleUpdatePending = true;
            m_pendingStyleRect = WholeDocument();
        }
        else
        {
            Guarded([&] { RequestStylization(WholeDocument()); });
        }
    }
}

void KLBlendingThread::Operation::OnComposingFinished()
{
    m_composing = false;
    if (m_composePending)
        Guarded([&] { RequestComposition(m_pendingComposeRect); });
    // Off only once nothing asked for is left to draw: between a composition
    // and the one waiting behind it the document is still blending, and
    // whoever waits for the composite must not take that moment for the end.
    if (!m_composing)
        emit InBlending(false);
}

void KLBlendingThread::Operation::RequestStylization(QRect rect)
{
    if (m_finished)
        return;
    if (m_stylizing)
    {
        if (KLStyleProxy* proxy = m_document->GetStyleProxy())
            proxy->CancelProcessing();
        m_pendingStyleRect = m_pendingStyleRect.isValid() ? m_pendingStyleRect.united(rect) : rect;
        return;
    }
    if (m_pendingStyleRect.isValid())
        rect = m_pendingStyleRect.united(rect);
    m_pendingStyleRect = rect;
    emit Stylizing(true);
    m_styleWatcher.setFuture(QtConcurrent::run(this, &Operation::StylizeRect, m_pendingStyleRect));
    m_pendingStyleRect = QRect();
    m_stylizing = true;
}

QRect KLBlendingThread::Operation::StylizeRect(const QRect& rect)
{
    QRect result;
    if (KLDocumentRGBA32i* document = Native())
        Guarded([&] { result = document->StyleRectangle(rect, document->GetSize()); });
    return result;
}

void KLBlendingThread::Operation::OnStylizationReady(int index)
{
    const QRect result = m_styleWatcher.resultAt(index);
    if (Native())
        emit StyledCompositionChanged(result);
    emit Stylizing(false);
}

void KLBlendingThread::Operation::OnStylizationFinished()
{
    m_stylizing = false;
    if (m_pendingStyleRect.isValid() && !m_stylizationBlocked)
        Guarded([&] { RequestStylization(QRect()); });
}

void KLBlendingThread::Operation::OnBlockStylization(bool block)
{
    m_stylizationBlocked = block;
    if (KLDocumentRGBA32i* document = Native())
    {
        Guarded([&] {
            if (block)
            {
                if (KLStyleProxy* proxy = document->GetStyleProxy())
                    proxy->CancelProcessing();
            }
            else if (m_styleUpdatePending)
            {
                document->CopyCompositeToStyled();
                RequestStylization(WholeDocument());
                m_styleUpdatePending = false;
            }
            else
            {
                emit StyledCompositionChanged(QRect());
            }
        });
    }
    emit StylizationBlockProcessed(block);
}

void KLBlendingThread::Operation::OnEnableStyle(bool enable)
{
    if (KLDocumentRGBA32i* document = Native())
    {
        document->SetStyleEnabled(enable);
        emit StyleEnabled(enable);
    }
}
