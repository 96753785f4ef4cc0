#pragma once
// Floating content of the move tool. An object of this kind is bound to one
// document view and one layer (or path) by Begin, lifts its pixels on a
// worker thread, follows the mouse through MoveTo there, and ends by Finish
// (undo commands) or Rollback (the state before Begin). CopyPasteThread owns
// one such object, runs its lift, its posted moves and the end of a drag on
// its own event loop and forwards every other call from the GUI thread.

#include <QtCore/QEvent>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QThread>

#include <atomic>

class KeloUndoStack;
class VNDocumentView;

class CopyPasteBase : public QObject
{
    Q_OBJECT
public:
    // The target point of a posted move, the argument of MoveTo.
    class MoveEvent : public QEvent
    {
    public:
        static constexpr int EventType = 1001;
        explicit MoveEvent(const QPoint& point, quint64 generation = 0);
        QPoint GetPoint() const { return m_point; }
        quint64 GetGeneration() const { return m_generation; }

    private:
        QPoint m_point;
        quint64 m_generation;
    };

    CopyPasteBase();
    ~CopyPasteBase() override;

    virtual bool Begin(VNDocumentView* view, int index) = 0;
    virtual bool Finish(KeloUndoStack* stack) = 0;
    virtual bool Rollback() = 0;
    virtual bool MoveTo(const QPoint& point) = 0;
    virtual void EndDrag() = 0;

    // GUI thread: replaces the pending move, if any, by one to the point.
    void PostMove(const QPoint& point);
    // Runs MoveTo on the calling thread under the operation mutex.
    bool MoveNow(const QPoint& point);
    // GUI thread: the end of a drag at the point, run on the worker after
    // the moves posted before it: MoveTo (point), then EndDrag, then
    // DragEnded(). Replaces a pending posted move.
    void PostEndDrag(const QPoint& point);
    // GUI thread, once the end of a drag has been announced and the worker
    // flushed: posts the work ahead of a finish to the worker, after anything
    // posted already. It holds the operation mutex while it runs, so it is
    // posted only after the flush that ends the drag, which then never waits
    // for it. Skipped when a Flush, a move or the object's end comes first.
    void PostPrepareFinish();
    // GUI thread: Finish and Rollback after a Flush; work ahead for a finish
    // that has not started by then is dropped.
    bool FlushedFinish(KeloUndoStack* stack);
    bool FlushedRollback();
    // Drops every pending posted event and waits for a running move. A move
    // already taken off the queue when Flush starts is skipped, so nothing
    // posted before Flush runs after it returns. A posted lift or end of drag
    // is never dropped: Flush runs it on the calling thread when the worker
    // has not.
    void Flush();

signals:
    void UnexpectedException();
    void UnexpectedError();
    // The posted end of a drag has placed and merged the content.
    void DragEnded();
    // The lift posted by Begin failed: nothing floats, the object moves
    // nothing more, and Rollback gives the former pixels back.
    void LiftFailed();

protected:
    void customEvent(QEvent* event) override;
    // The pixel work of Begin, which the GUI thread does not wait for: run
    // on the worker before any move posted after Begin. Throws on failure.
    virtual void Lift() {}
    // Called by Begin once bound: posts Lift to the worker.
    void PostLift();
    // Work a finish may use, done ahead on the worker once a drag has ended
    // and the GUI thread has asked for it; dropped by Flush and by the
    // object's end.
    virtual void PrepareFinish() {}
    // Under the operation mutex: whether the posted lift failed.
    bool IsLiftFailed() const { return m_liftFailed; }

    QMutex m_operationMutex;
    QMutex m_eventMutex;
    VNDocumentView* m_view = nullptr;
    int m_index = 0;
    QPoint m_startSelectionOffset;
    QPoint m_startOffset;

private:
    Q_DISABLE_COPY(CopyPasteBase)
    // Counts Flush calls; a move event remembers the count at its posting and
    // is skipped when a Flush came after it. Guarded by the event mutex.
    quint64 m_flushGeneration = 0;
    // The end of drag posted and not yet run, with its point. Guarded by the
    // event mutex.
    bool m_endDragPending = false;
    QPoint m_endDragPoint;
    // The lift posted and not yet run. Guarded by the event mutex.
    bool m_liftPending = false;
    // Set when the lift threw; moves are skipped from then on. Guarded by the
    // operation mutex.
    bool m_liftFailed = false;
    // The flush count at the posting of the work ahead of a finish. Guarded
    // by the event mutex.
    quint64 m_prepareGeneration = 0;
    // Moves posted, and their count at that posting: a move posted after the
    // work ahead was asked for may still reach the worker's queue behind it,
    // and the work ahead must then not run. Guarded by the event mutex.
    quint64 m_postedMoves = 0;
    quint64 m_preparePostedMoves = 0;
    // Moves run, and their count at that posting. Guarded by the operation
    // mutex.
    quint64 m_moves = 0;
    quint64 m_prepareMoves = 0;
    // Set once Finish or Rollback has been asked for: no more work ahead.
    // Read under the operation mutex.
    std::atomic<bool> m_ending{false};

    // Under the operation mutex: the posted lift, unless it has run.
    void RunPendingLift();
    // Under the operation mutex: the posted end of drag, unless it has run.
    void RunPendingEndDrag();
    // Under the operation mutex: the work ahead of a finish, unless a Flush,
    // a move or the object's end came after its posting, or the lift failed.
    void RunPrepareFinish();
    // Under the operation mutex: one move, unless the lift failed; false
    // when the move failed.
    bool RunMove(const QPoint& point);
};

class CopyPasteThread : public QThread
{
    Q_OBJECT
public:
    // Takes the object (which must have no parent), moves it to the new
    // thread and starts the thread.
    CopyPasteThread(CopyPasteBase* object, QObject* parent);
    ~CopyPasteThread() override;

    bool Begin(VNDocumentView* view, int index);
    // Both flush the object first: its lift and end of drag have run.
    bool Finish(KeloUndoStack* stack);
    bool Rollback();
    void PostMove(const QPoint& point);
    bool MoveNow(const QPoint& point);
    void PostEndDrag(const QPoint& point);
    void PostPrepareFinish();
    void Flush();

    // Cuts the failure links of the object, so that no further failure of it
    // reaches the thread's own signals.
    void DisconnectFailures();

signals:
    void UnexpectedException(CopyPasteThread* thread);
    void UnexpectedError(CopyPasteThread* thread);
    void DragEnded(CopyPasteThread* thread);
    void LiftFailed(CopyPasteThread* thread);

private slots:
    void OnUnexpectedException();
    void OnUnexpectedError();
    void OnDragEnded();
    void OnLiftFailed();

private:
    Q_DISABLE_COPY(CopyPasteThread)
    CopyPasteBase* m_object;
    QMutex m_mutex;
};
