#include "CopyPasteBase.h"

#include "KLLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

namespace
{
const char* const CopyPasteBaseLogPath = "src/movetoolprivate/CopyPasteBase";
// The event that runs a posted end of drag on the worker.
constexpr int EndDragEventType = CopyPasteBase::MoveEvent::EventType + 1;
}

CopyPasteBase::MoveEvent::MoveEvent(const QPoint& point, quint64 generation)
    : QEvent(QEvent::Type(EventType))
    , m_point(point)
    , m_generation(generation)
{
}

CopyPasteBase::CopyPasteBase()
    : QObject(nullptr)
{
}

CopyPasteBase::~CopyPasteBase() = default;

void CopyPasteBase::PostMove(const QPoint& point)
{
    QMutexLocker events(&m_eventMutex);
    QCoreApplication::removePostedEvents(this, MoveEvent::EventType);
    QCoreApplication::postEvent(this, new MoveEvent(point, m_flushGeneration), Qt::NormalEventPriority);
}

bool CopyPasteBase::MoveNow(const QPoint& point)
{
    QMutexLocker operation(&m_operationMutex);
    try
    {
        return MoveTo(point);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
    }
    emit UnexpectedError();
    return false;
}

void CopyPasteBase::PostEndDrag(const QPoint& point)
{
    QMutexLocker events(&m_eventMutex);
    QCoreApplication::removePostedEvents(this, MoveEvent::EventType);
    m_endDragPending = true;
    m_endDragPoint = point;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EndDragEventType)), Qt::NormalEventPriority);
}

void CopyPasteBase::RunPendingEndDrag()
{
    QPoint point;
    {
        QMutexLocker events(&m_eventMutex);
        if (!m_endDragPending)
            return;
        m_endDragPending = false;
        point = m_endDragPoint;
    }
    try
    {
        if (!MoveTo(point))
        {
            emit UnexpectedException();
            return;
        }
        EndDrag();
        emit DragEnded();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
        emit UnexpectedError();
    }
}

void CopyPasteBase::Flush()
{
    {
        QMutexLocker events(&m_eventMutex);
        QCoreApplication::removePostedEvents(this);
        ++m_flushGeneration;
    }
    // Waits for a move that is running now; one that the worker has taken off
    // its queue but not started sees the new generation and is skipped. The
    // end of a drag still pending places the content here instead.
    QMutexLocker operation(&m_operationMutex);
    RunPendingEndDrag();
}

void CopyPasteBase::customEvent(QEvent* event)
{
    if (int(event->type()) == EndDragEventType)
    {
        QMutexLocker operation(&m_operationMutex);
        RunPendingEndDrag();
        return;
    }
    if (int(event->type()) != MoveEvent::EventType)
        return;
    QMutexLocker operation(&m_operationMutex);
    QPoint point;
    {
        QMutexLocker events(&m_eventMutex);
        auto* move = static_cast<MoveEvent*>(event);
        if (move->GetGeneration() != m_flushGeneration)
            return;
        point = move->GetPoint();
    }
    try
    {
        if (!MoveTo(point))
            emit UnexpectedException();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
        emit UnexpectedError();
    }
}

CopyPasteThread::CopyPasteThread(CopyPasteBase* object, QObject* parent)
    : QThread(parent)
    , m_object(object)
{
    if (m_object)
    {
        m_object->moveToThread(this);
        connect(m_object, &CopyPasteBase::UnexpectedException, this, &CopyPasteThread::OnUnexpectedException,
                Qt::QueuedConnection);
        connect(m_object, &CopyPasteBase::UnexpectedError, this, &CopyPasteThread::OnUnexpectedError,
                Qt::QueuedConnection);
        connect(m_object, &CopyPasteBase::DragEnded, this, &CopyPasteThread::OnDragEnded, Qt::QueuedConnection);
    }
    start(QThread::InheritPriority);
}

CopyPasteThread::~CopyPasteThread()
{
    exit(0);
    wait();
    delete m_object;
}

bool CopyPasteThread::Begin(VNDocumentView* view, int index)
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->Begin(view, index) : false;
}

bool CopyPasteThread::Finish(KeloUndoStack* stack)
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->Finish(stack) : false;
}

bool CopyPasteThread::Rollback()
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->Rollback() : false;
}

void CopyPasteThread::PostMove(const QPoint& point)
{
    QMutexLocker lock(&m_mutex);
    if (m_object)
        m_object->PostMove(point);
}

bool CopyPasteThread::MoveNow(const QPoint& point)
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->MoveNow(point) : false;
}

void CopyPasteThread::PostEndDrag(const QPoint& point)
{
    QMutexLocker lock(&m_mutex);
    if (m_object)
        m_object->PostEndDrag(point);
}

void CopyPasteThread::Flush()
{
    QMutexLocker lock(&m_mutex);
    if (m_object)
        m_object->Flush();
}

void CopyPasteThread::DisconnectFailures()
{
    QMutexLocker lock(&m_mutex);
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
}

void CopyPasteThread::OnUnexpectedException()
{
    emit UnexpectedException(this);
}

void CopyPasteThread::OnUnexpectedError()
{
    emit UnexpectedError(this);
}

void CopyPasteThread::OnDragEnded()
{
    emit DragEnded(this);
}
