#pragma once
// The worker of the transformation tool: a thread whose work object holds the
// one open transformation and renders its previews. The GUI thread schedules
// previews (coalesced by a 15 ms timer, so a fast drag renders only its
// newest transform), posts the precise one at the end of a drag, and calls
// the synchronous operations that capture, restore, apply and close the
// transformation under the work object's mutex. A failed preview is reported
// by TransformationError with the code of what was thrown.
//
// Every operation runs on the GUI thread and does nothing (answering false)
// until the thread's run has made the work object. Lock order: the thread's
// mutex first, then the work object's.

#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>
#include <QtGui/QTransform>

class KeloUndoStack;
class VNDocumentView;

class TransformationThread : public QThread
{
    Q_OBJECT
public:
    class WorkObject;

    // The codes of TransformationError.
    enum ErrorCode
    {
        OutOfMemory = 0,
        SwapError = 1,
        SwapFileError = 2,
        InvalidBlock = 3,
        AlreadyFree = 4,
        BadInstance = 5,
        UnknownError = 6
    };

    explicit TransformationThread(QObject* parent);
    // Ends the event loop, waits for the thread (and a preview it runs) and
    // deletes the work object.
    ~TransformationThread() override;

    // Restarts the coalescing timer with these transforms; always true.
    bool ScheduleTransform(const QTransform& transform, const QTransform& selectionTransform);
    bool PostLevelTransform(const QTransform& transform);
    // Fixes the target unless a preview is running.
    void UpdateTarget();
    // Waits for the work object of a started thread first, so that an
    // opening right after the start is not refused.
    bool BeginTransformation(VNDocumentView* view, bool selectionOnly);
    bool RestoreSource();
    bool ApplyTransformation(const QTransform& transform, KeloUndoStack* stack, int subpathIndex);
    void EndTransformation();
    // Drops the queued requests and waits for a running preview.
    void CancelRequests();

    // The work object, null until the thread runs.
    WorkObject* GetWorkObject() const;

signals:
    void TransformationError(int code);

protected:
    void timerEvent(QTimerEvent* event) override;
    void run() override;

private:
    void StopTimer();

    mutable QMutex m_mutex;
    QWaitCondition m_workMade;
    WorkObject* m_work = nullptr;
    int m_timerId = -1;
    bool m_pending = false;
    QTransform m_transform;
    QTransform m_selectionTransform;
};
