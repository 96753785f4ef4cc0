#pragma once
// The thread that keeps a document's composite and styled composite up to
// date. Requests arrive as posted events; the worker object living in the
// thread coalesces them, runs at most one composition task and one style task
// at a time on the global pool, and reports the changed rectangles back as
// queued signals that the document re-emits.

#include <QtCore/QEvent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMutex>
#include <QtCore/QRect>
#include <QtCore/QThread>

class KLDocumentInterface;
class KLDocumentRGBA32i;

class KLBlendingThread : public QThread
{
    Q_OBJECT

public:
    class Operation;

    // A posted request that carries a rectangle; its event type says which.
    template <int Kind>
    class RectRequest : public QEvent
    {
    public:
        static const QEvent::Type EventType = QEvent::Type(Kind);
        explicit RectRequest(const QRect& rect)
            : QEvent(EventType)
            , rect(rect)
        {
        }
        const QRect rect;
    };
    // A request to recompose a rectangle (invalid: the whole document).
    using RectEvent = RectRequest<1002>;
    // A request to apply the layer style again (always to the whole document).
    using UpdateStyleEvent = RectRequest<1003>;
    // A new composition focus (invalid: none), as
    // KLDocumentInterface::SetCompositionFocus describes it.
    using FocusEvent = RectRequest<1004>;

    // Starts the thread with the document as parent and as the worker's document.
    explicit KLBlendingThread(KLDocumentInterface* document);
    ~KLBlendingThread() override;

    // Lets the worker wait for its running pool tasks inside the thread,
    // then ends the event loop and waits for the thread, so that a stopped
    // document is idle and no task reports to a thread that has gone.
    // Callable from any thread but the blending thread.
    void Stop();

    // Posts the event to the worker; it is dropped after a fatal exception.
    // Callable from any thread.
    void Post(QEvent* event);

signals:
    void Exception(QString message);
    void InBlending(bool inBlending);
    void Stylizing(bool stylizing);
    void StylizingProgressRangeChanged(int minimum, int maximum);
    void StylizingProgressChanged(int value);
    void BlockStylizationUpdate(bool block);
    void ChangeStyleState(bool enable);

private slots:
    void OnException(int eCode);

private:
    // Stops the thread as Stop does and frees the worker.
    void StopOperation();
    // Has the worker (when there is one and the thread still runs) wait for
    // its tasks inside the thread, then ends the thread's loop and waits.
    void FinishThread(Operation* operation);

    QMutex m_operationMutex;
    Operation* m_operation;
};

class KLBlendingThread::Operation : public QObject
{
    Q_OBJECT

public:
    explicit Operation(KLDocumentInterface* document);
    // Waits until the running composition and style tasks have finished.
    ~Operation() override;

    void WaitForTasks();
    // Runs in the thread: starts no task any more and waits for the running
    // ones while the thread can still take their reports.
    void Finish();

    // The pool tasks.
    QRect ComposeRect(const QRect& rect, bool mergeTools);
    QRect StylizeRect(const QRect& rect);

public slots:
    void OnBlockStylization(bool block);
    void OnEnableStyle(bool enable);

signals:
    void Exception(int eCode);
    void InBlending(bool inBlending);
    void Stylizing(bool stylizing);
    void StylizingProgressRangeChanged(int minimum, int maximum);
    void StylizingProgressChanged(int value);
    void StylizationBlockProcessed(bool block);
    void CompositionChanged(QRect rect);
    void StyledCompositionChanged(QRect rect);
    void StyleEnabled(bool enabled);

protected:
    void customEvent(QEvent* event) override;

private slots:
    void OnStylizationFinished();
    void OnStylizationReady(int index);
    void OnComposingReady(int index);
    void OnComposingFinished();

private:
    KLDocumentRGBA32i* Native() const;
    QRect WholeDocument() const;
    void RequestComposition(const QRect& rect);
    // Starts the composition task for rect, limited to the focus when there
    // is one; what the focus keeps out is kept in m_deferredRect.
    void StartComposition(QRect rect);
    void SetFocus(const QRect& rect);
    void RequestStylization(QRect rect);
    // Runs body; an exception is reported through Exception with its code.
    template <class Body>
    void Guarded(Body body);

    KLDocumentInterface* m_document;
    QFutureWatcher<QRect> m_composeWatcher;
    QFutureWatcher<QRect> m_styleWatcher;
    bool m_stylizing = false;
    QRect m_pendingStyleRect;
    bool m_stylizationBlocked = false;
    bool m_styleUpdatePending = false;
    QRect m_pendingComposeRect;
    bool m_composing = false;
    bool m_composePending = false;
    // The composition focus and the requested area it kept out (united).
    QRect m_focusRect;
    QRect m_deferredRect;
    bool m_finished = false;
};
