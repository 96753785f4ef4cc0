/*
 * Runs an event loop on a second thread and feeds it transformation work. ScheduleTransform only
 * stores its transforms and restarts a timer; when that fires, the stored pair goes to the work
 * object as one event. The other operations lock m_mutex and call the work object or post to it
 * directly, after StopTimer where a late preview must not follow. The timer state is used without
 * the mutex, as it stays on the GUI thread.
 */
#include "TransformationThread.h"

#include "TransformEvents.h"
#include "TransformationWorkObject.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimerEvent>

TransformationThread::TransformationThread(QObject* parent)
    : QThread(parent)
{
}

TransformationThread::~TransformationThread()
{
    // The loop has to end and the thread has to finish before the work object is deleted, since
    // its events are handled on that thread.
    exit(0);
    wait();
    QMutexLocker locker(&m_mutex);
    delete m_work;
    m_work = nullptr;
}

void TransformationThread::run()
{
    {
        QMutexLocker locker(&m_mutex);
        // Created here, not in the constructor, so that the object belongs to the new thread and
        // exec() below delivers its posted events.
        m_work = new WorkObject;
        connect(m_work, &WorkObject::TransformationError, this, &TransformationThread::TransformationError,
                Qt::QueuedConnection);
        m_workMade.wakeAll();
    }
    exec();
}

TransformationThread::WorkObject* TransformationThread::GetWorkObject() const
{
    QMutexLocker locker(&m_mutex);
    return m_work;
}

void TransformationThread::StopTimer()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
}

bool TransformationThread::ScheduleTransform(const QTransform& transform, const QTransform& selectionTransform)
{
    StopTimer();
    m_transform = transform;
    m_selectionTransform = selectionTransform;
    m_pending = true;
    m_timerId = startTimer(15, Qt::CoarseTimer);
    return true;
}

void TransformationThread::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == -1 || !m_pending)
        return;
    QMutexLocker locker(&m_mutex);
    if (!m_work)
        return;
    // Drops previews still queued but not begun, so that only the newest waits; postEvent then
    // takes ownership of the event.
    QCoreApplication::removePostedEvents(m_work, TransformEvent::EventType);
    QCoreApplication::postEvent(m_work, new TransformEvent(m_transform, m_selectionTransform));
    m_pending = false;
    StopTimer();
}

bool TransformationThread::PostLevelTransform(const QTransform& transform)
{
    QMutexLocker locker(&m_mutex);
    if (!m_work)
        return false;
    QCoreApplication::postEvent(m_work, new TransformLevelEvent(transform));
    return true;
}

void TransformationThread::UpdateTarget()
{
    QMutexLocker locker(&m_mutex);
    if (m_work)
        m_work->TryUpdateTarget();
}

bool TransformationThread::BeginTransformation(VNDocumentView* view, bool selectionOnly)
{
    QMutexLocker locker(&m_mutex);
    // wait() releases the mutex so that run() can take it. The 100 ms limit makes the loop check
    // isRunning() again, so a thread that has ended cannot hold the caller here.
    while (!m_work && isRunning())
        m_workMade.wait(&m_mutex, 100);
    return m_work && m_work->BeginTransformation(view, selectionOnly);
}

bool TransformationThread::RestoreSource()
{
    StopTimer();
    QMutexLocker locker(&m_mutex);
    return m_work && m_work->RestoreSource();
}

bool TransformationThread::ApplyTransformation(const QTransform& transform, KeloUndoStack* stack, int subpathIndex)
{
    StopTimer();
    QMutexLocker locker(&m_mutex);
    return m_work && m_work->ApplyTransformation(transform, stack, subpathIndex);
}

void TransformationThread::EndTransformation()
{
    StopTimer();
    QMutexLocker locker(&m_mutex);
    if (m_work)
        m_work->EndTransformation();
}

void TransformationThread::CancelRequests()
{
    StopTimer();
    QMutexLocker locker(&m_mutex);
    if (m_work)
        m_work->CancelRequests();
}
