/*
 * Moves pixel work to a worker's event loop while letting the calling thread overtake it. The
 * operation mutex is held for the length of a lift, a move or an end of drag; the event mutex only
 * briefly, for pending flags and counters. Where both are needed, the operation mutex is taken
 * first. A posted lift or end of drag is an event plus a flag: whichever thread gets there first
 * clears the flag and does the work, and the other finds nothing to do. CopyPasteThread passes the
 * resulting signals on.
 */
#include "CopyPasteBase.h"

#include "KLLog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <exception>

namespace
{
const char* const CopyPasteBaseLogPath = "src/movetoolprivate/CopyPasteBase";
// The event that runs a posted end of drag on the worker.
constexpr int EndDragEventType = CopyPasteBase::MoveEvent::EventType + 1;
// The event that runs the posted lift on the worker.
constexpr int LiftEventType = CopyPasteBase::MoveEvent::EventType + 2;
// The event that runs the work ahead of a finish on the worker.
constexpr int PrepareFinishEventType = CopyPasteBase::MoveEvent::EventType + 3;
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
    // Takes only the event mutex, so posting does not wait for a running MoveTo. Points 10, 20 and
    // 30 posted during one slow move leave a single event, for 30.
    QMutexLocker events(&m_eventMutex);
    ++m_postedMoves;
    QCoreApplication::removePostedEvents(this, MoveEvent::EventType);
    QCoreApplication::postEvent(this, new MoveEvent(point, m_flushGeneration), Qt::NormalEventPriority);
}

bool CopyPasteBase::MoveNow(const QPoint& point)
{
    QMutexLocker operation(&m_operationMutex);
    // The lift may still be waiting in the worker's queue, and MoveTo needs the content it floats.
    RunPendingLift();
    try
    {
        return RunMove(point);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
    }
    emit UnexpectedError();
    return false;
}

void CopyPasteBase::PostLift()
{
    QMutexLocker events(&m_eventMutex);
    m_liftPending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(LiftEventType)), Qt::NormalEventPriority);
}

void CopyPasteBase::RunPendingLift()
{
    {
        QMutexLocker events(&m_eventMutex);
        if (!m_liftPending)
            return;
        // Cleared before Lift runs, so a lift that throws is not tried again by the event or by a
        // later caller.
        m_liftPending = false;
    }
    try
    {
        Lift();
        return;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(CopyPasteBaseLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
        // Either kind of failure stops further moves, but only a std::exception is announced as
        // LiftFailed.
        m_liftFailed = true;
        emit UnexpectedError();
        return;
    }
    m_liftFailed = true;
    emit LiftFailed();
}

bool CopyPasteBase::RunMove(const QPoint& point)
{
    ++m_moves;
    // After a failed lift the move counts as done, so that the failure already announced is not
    // followed by another for each move.
    return m_liftFailed || MoveTo(point);
}

void CopyPasteBase::PostEndDrag(const QPoint& point)
{
    QMutexLocker events(&m_eventMutex);
    // The end of drag moves to its own final point, which makes a waiting move needless. If two
    // ends are posted before the first runs, the first event uses the newer point and the second
    // finds the flag cleared.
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
        if (!RunMove(point))
        {
            emit UnexpectedException();
            return;
        }
        // With a failed lift there is nothing to merge, yet DragEnded is still emitted so that a
        // listener learns the drag is over.
        if (!m_liftFailed)
            EndDrag();
        emit DragEnded();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
        emit UnexpectedError();
    }
}

void CopyPasteBase::PostPrepareFinish()
{
    // Needed for reading m_moves, so this call waits for an operation that is still running.
    QMutexLocker operation(&m_operationMutex);
    QMutexLocker events(&m_eventMutex);
    m_prepareGeneration = m_flushGeneration;
    m_preparePostedMoves = m_postedMoves;
    m_prepareMoves = m_moves;
    // Low priority puts the event behind normal ones, even those posted later while it still
    // waits.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(PrepareFinishEventType)), Qt::LowEventPriority);
}

void CopyPasteBase::RunPrepareFinish()
{
    {
        QMutexLocker events(&m_eventMutex);
        // If 5 moves had been posted when the work was asked for and a sixth has come since, 6
        // differs from 5 and the work is skipped. MoveNow and the end of a drag do not raise this
        // count; the check of m_moves below catches them.
        if (m_prepareGeneration != m_flushGeneration || m_postedMoves != m_preparePostedMoves)
            return;
    }
    // A drag that has started since needs the worker for its moves.
    if (m_ending || m_liftFailed || m_moves != m_prepareMoves)
        return;
    try
    {
        PrepareFinish();
    }
    catch (const std::exception& e)
    {
        // The finish then does the work itself.
        KL_LOG_EXCEPTION(CopyPasteBaseLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(CopyPasteBaseLogPath);
        emit UnexpectedError();
    }
}

bool CopyPasteBase::FlushedFinish(KeloUndoStack* stack)
{
    // Set before the flush and without the operation mutex, hence atomic: work ahead that has not
    // started while Flush waits is then skipped.
    m_ending = true;
    Flush();
    return Finish(stack);
}

bool CopyPasteBase::FlushedRollback()
{
    m_ending = true;
    Flush();
    return Rollback();
}

void CopyPasteBase::Flush()
{
    {
        QMutexLocker events(&m_eventMutex);
        // Removes the events of every type, but the flags of a lift or an end of drag stay set,
        // and the calls below act on them.
        QCoreApplication::removePostedEvents(this);
        ++m_flushGeneration;
    }
    // Waits for a move that is running now; one that the worker has taken off
    // its queue but not started sees the new generation and is skipped. The
    // lift or the end of a drag still pending runs here instead.
    QMutexLocker operation(&m_operationMutex);
    // The lift comes first because the end of drag moves and merges what it floated.
    RunPendingLift();
    RunPendingEndDrag();
}

void CopyPasteBase::customEvent(QEvent* event)
{
    if (int(event->type()) == LiftEventType)
    {
        QMutexLocker operation(&m_operationMutex);
        RunPendingLift();
        return;
    }
    if (int(event->type()) == PrepareFinishEventType)
    {
        QMutexLocker operation(&m_operationMutex);
        RunPrepareFinish();
        return;
    }
    if (int(event->type()) == EndDragEventType)
    {
        QMutexLocker operation(&m_operationMutex);
        RunPendingEndDrag();
        return;
    }
    if (int(event->type()) != MoveEvent::EventType)
        return;
    // Taken before the generation is compared: a Flush that raises the count after the comparison
    // must then wait here until the move is over.
    QMutexLocker operation(&m_operationMutex);
    QPoint point;
    {
        QMutexLocker events(&m_eventMutex);
        auto* move = static_cast<MoveEvent*>(event);
        // A move posted at generation 3 is dropped once a Flush has raised the count to 4.
        if (move->GetGeneration() != m_flushGeneration)
            return;
        point = move->GetPoint();
    }
    try
    {
        if (!RunMove(point))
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
        // Queued, because the object may emit from inside Flush on the calling thread, with
        // m_mutex and the operation mutex held; a listener called directly there would deadlock on
        // calling back into this class.
        connect(m_object, &CopyPasteBase::UnexpectedException, this, &CopyPasteThread::OnUnexpectedException,
                Qt::QueuedConnection);
        connect(m_object, &CopyPasteBase::UnexpectedError, this, &CopyPasteThread::OnUnexpectedError,
                Qt::QueuedConnection);
        connect(m_object, &CopyPasteBase::DragEnded, this, &CopyPasteThread::OnDragEnded, Qt::QueuedConnection);
        connect(m_object, &CopyPasteBase::LiftFailed, this, &CopyPasteThread::OnLiftFailed, Qt::QueuedConnection);
    }
    start(QThread::InheritPriority);
}

CopyPasteThread::~CopyPasteThread()
{
    // The event loop is told to stop and the running event may end; only then is the object
    // deleted, when no worker code can use it. Neither Finish nor Rollback is called here.
    exit(0);
    wait();
    delete m_object;
}

bool CopyPasteThread::Begin(VNDocumentView* view, int index)
{
    // Held for the whole call, as in the other forwarding methods, so calls from different threads
    // take turns. Without an object they return false or do nothing.
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->Begin(view, index) : false;
}

bool CopyPasteThread::Finish(KeloUndoStack* stack)
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->FlushedFinish(stack) : false;
}

bool CopyPasteThread::Rollback()
{
    QMutexLocker lock(&m_mutex);
    return m_object ? m_object->FlushedRollback() : false;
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

void CopyPasteThread::PostPrepareFinish()
{
    QMutexLocker lock(&m_mutex);
    if (m_object)
        m_object->PostPrepareFinish();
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
    // The null signal cuts all links to this thread, DragEnded included.
    if (m_object)
        disconnect(m_object, nullptr, this, nullptr);
}

// This slot and the three below add the thread as an argument, so that a listener serving several
// can tell which one reported.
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

void CopyPasteThread::OnLiftFailed()
{
    emit LiftFailed(this);
}
