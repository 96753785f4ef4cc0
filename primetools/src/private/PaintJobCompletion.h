#pragma once
// The end of a tool's background paint job, as the fill can and the gradient
// tool both run it: one job at a time, its result committed once as one undo
// step into the document and undo stack captured when the job started,
// whether the result arrives through the watcher's signals or the tool waits
// for it first; and the busy dialog that sweeps while a long job runs.

#include "KLImage"
#include "KLOperationProgressDlg.h"
#include "KLPixelTypes.h"

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>
#include <utility>

class KLDocumentInterface;
class KeloUndoStack;
class QTimerEvent;
class VNDocumentView;

using PaintJobImage = KLImage<KLRGBA32i, 128, 128>;

// A job's result as its undo step reads it.
struct PaintJobStep
{
    const PaintJobImage& undoImage;
    const PaintJobImage& redoImage;
    QRect undoGeometry;
    QRect redoGeometry;
    unsigned int layer;
    bool mask;
    // 0 none, else the job failed.
    int error;
};

// What a tool says of its jobs, in its own words.
struct PaintJobTexts
{
    // The source path of the tool's log lines.
    const char* logPath = "";
    // A failed job: the log line when it ends quietly, else the box's title
    // and text.
    QString failedLog;
    QString failedTitle;
    QString failedBox;
    // The log line when the job's document or undo stack went meanwhile.
    QString lostLog;
    // The step's text for a layer and for a mask.
    QString layerStep;
    QString maskStep;
};

// Where the running job's result goes and whether it went there.
class PaintJobCommit
{
public:
    PaintJobCommit(PaintJobTexts texts, std::function<void()> end);
    ~PaintJobCommit();
    PaintJobCommit(const PaintJobCommit&) = delete;
    PaintJobCommit& operator=(const PaintJobCommit&) = delete;

    // A job was started and has not ended.
    bool IsOpen() const { return m_open; }

protected:
    void Open(KLDocumentInterface* document, KeloUndoStack* stack);
    // The view disposes of its document when it goes: wait, run in context,
    // lets the job end before that.
    void WatchView(VNDocumentView* view, QObject* context, std::function<void()> wait);
    bool IsCommitted() const { return m_committed; }
    // A failed job shows the "Operation error" box (quiet: logs it); any
    // other result becomes the step. Once per job.
    void Commit(const PaintJobStep& step, bool quiet);
    // Forgets the target and lets the tool end the job.
    void Close();

private:
    void RecordStep(const PaintJobStep& step);

    PaintJobTexts m_texts;
    std::function<void()> m_end;
    QPointer<KLDocumentInterface> m_document;
    QPointer<KeloUndoStack> m_stack;
    bool m_hadStack = false;
    QMetaObject::Connection m_viewGone;
    bool m_open = false;
    bool m_committed = false;
};

template <class Result>
class PaintJobCompletion : public PaintJobCommit
{
public:
    using StepOf = PaintJobStep (*)(const Result& result);

    // stepOf reads a result as its step; end runs when the job has ended,
    // after its result was committed.
    PaintJobCompletion(QFutureWatcher<Result>* watcher, StepOf stepOf, PaintJobTexts texts, std::function<void()> end)
        : PaintJobCommit(std::move(texts), std::move(end))
        , m_watcher(watcher)
        , m_stepOf(stepOf)
    {
    }

    // Watches the job whose result goes to the document and the undo stack
    // (none: the step runs at once and cannot be undone) of the view.
    void Start(const QFuture<Result>& job, KLDocumentInterface* document, KeloUndoStack* stack,
               VNDocumentView* view)
    {
        Open(document, stack);
        QFutureWatcher<Result>* watcher = m_watcher;
        WatchView(view, watcher, [watcher] { watcher->waitForFinished(); });
        m_watcher->setFuture(job);
    }

    // The watcher's resultReadyAt. Signals of an earlier future may still
    // arrive after the watcher moved on: only the running job's own result
    // counts, and only once.
    void OnReady(int index)
    {
        const QFuture<Result> job = m_watcher->future();
        if (!IsOpen() || IsCommitted() || !job.isResultReadyAt(index))
            return;
        Commit(m_stepOf(job.resultAt(index)), false);
    }

    // The watcher's finished.
    void OnFinished()
    {
        if (!IsOpen() || !m_watcher->future().isFinished())
            return;
        CommitLeft(false);
        Close();
    }

    // Waits for the running job, commits it unless that is done and ends it;
    // quiet logs a failed job instead of showing the box.
    void Finish(bool quiet)
    {
        if (!IsOpen())
            return;
        m_watcher->waitForFinished();
        CommitLeft(quiet);
        Close();
    }

private:
    void CommitLeft(bool quiet)
    {
        const QFuture<Result> job = m_watcher->future();
        if (!IsCommitted() && job.resultCount() > 0)
            Commit(m_stepOf(job.resultAt(0)), quiet);
    }

    QFutureWatcher<Result>* m_watcher;
    StepOf m_stepOf;
};

// The busy dialog of a job that runs longer than a second: an endless sweep
// of 600 steps of 100 ms under the tool's label.
// (moc reads no templates or nested classes: it has no meta object of its own.)
class PaintJobProgress : public KLOperationProgressDlg
{
public:
    PaintJobProgress(QWidget* parent, Qt::WindowFlags flags, const QString& label);
    ~PaintJobProgress() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = -1;
};

// Runs dialog modally, held in slot, until the job's end closes it, then
// deletes it; when owner went meanwhile its destructor disposed of both.
template <class Dialog>
void RunPaintJobProgress(QObject* owner, Dialog*& slot, Dialog* dialog)
{
    QPointer<QObject> alive(owner);
    QPointer<Dialog> shown(dialog);
    slot = dialog;
    dialog->activateWindow();
    dialog->Exec();
    if (!alive)
        return;
    delete shown;
    slot = nullptr;
}
