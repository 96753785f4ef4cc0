#pragma once
// A long operation of unknown length: Process runs on the global thread pool
// while the caller waits in the transparent modal dialog; once the progress
// time-out has passed the dialog shows a bar that cycles again and again. It
// has no cancel button.

#include "gui_export.h"

#include "KLOperationProgressDlg.h"

class KLUndefinedOperationProgressPrivate;

class GUI_EXPORT KLUndefinedOperationProgress : public KLOperationProgressDlg
{
    Q_OBJECT
public:
    explicit KLUndefinedOperationProgress(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Waits for the work.
    ~KLUndefinedOperationProgress() override;

    // 1 when the work finished; returns after the work has ended.
    int Execute();
    // Milliseconds between bar steps; values below 1 are ignored.
    void SetProgressTimeOut(int timeOut);
    // Seconds of one bar cycle.
    void SetProgressDuration(int duration);

    // The work, run on a pool thread; whatever it throws is logged. A
    // subclass whose Process reads its own members must wait for the work in
    // its own destructor (the dialog's end waits for it as well).
    virtual void Process() = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnFinished();
    void OnDialogFinished(int result);

private:
    void KillAllTimers();

    KLUndefinedOperationProgressPrivate* const d;
};

// Runs an operation object's own Process under the undefined progress dialog;
// the operation is not owned.
template<class Operation>
class KLUndefinedOperationProgressTemplate : public KLUndefinedOperationProgress
{
public:
    explicit KLUndefinedOperationProgressTemplate(Operation* operation, QWidget* parent = nullptr,
                                                  Qt::WindowFlags flags = Qt::WindowFlags())
        : KLUndefinedOperationProgress(parent, flags)
        , m_operation(operation)
    {
    }

    void Process() override
    {
        if (m_operation)
            m_operation->Process();
    }

private:
    Operation* m_operation;
};

// Runs work() on the pool behind the undefined progress dialog, whose event
// loop keeps the GUI thread painting and its timers running while its
// modality holds the user's input back. True once work ended; false when it
// threw (which is logged) or never started.
template <class Work>
bool KLRunBehindUndefinedProgress(const Work& work, QWidget* parent)
{
    struct Operation
    {
        const Work& work;
        bool done;
        void Process()
        {
            work();
            done = true;
        }
    } operation{work, false};
    {
        KLUndefinedOperationProgressTemplate<Operation> progress(&operation, parent);
        progress.Execute();
    }
    return operation.done;
}
