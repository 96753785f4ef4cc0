#pragma once
// The one step of an undo stack whose data a worker is reading back from its
// file: the GUI thread goes on meanwhile, and the step runs on it once the
// data has arrived. Whatever comes next runs it first, waiting for the data
// if need be, so that steps and edits keep the order they were asked in:
// the next step (Settle), and any key, click, wheel turn or drop the
// application receives while the step waits.
//
// A step that throws is handed to the failure handler given for it, which
// puts the history back as if the step had thrown at once; a step without
// one is logged, or thrown on where the caller asks for that.

#include "KeloCommandData.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>

#include <exception>
#include <functional>
#include <utility>

class KeloPendingStep : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(KeloCommandData*)>;
    using Failure = std::function<void(const std::exception_ptr&)>;
    // What a step that throws without a failure handler comes to.
    enum class Unhandled
    {
        Log,
        Throw
    };

    KeloPendingStep();
    // Drops a waiting step, as Cancel does.
    ~KeloPendingStep() override;

    // Holds step until data, the read of entry id's data, has ended; a step
    // held before runs first.
    void Start(int id, const QFuture<KeloCommandData*>& data, Step step);
    // Runs the waiting step now, once its data is read.
    void Settle(Unhandled unhandled = Unhandled::Log);
    // Hands the waiting step's exception, should it throw, to failure (which
    // may throw on) instead of the log. Nothing when no step waits.
    void OnFailure(Failure failure);
    // Drops the waiting step of entry id (any entry's for -1) unrun, once
    // its read has ended.
    void Cancel(int id);
    bool IsPending() const;
    // Logs a step's exception under path; false for one that is no
    // std::exception.
    static bool LogFailure(const std::exception_ptr& error, const char* path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRead();
    // Lets go of the waiting step and its failure handler; answers both.
    std::pair<Step, Failure> Take();

    QFutureWatcher<KeloCommandData*> m_read;
    Step m_step;
    Failure m_failure;
    int m_id = -1;
};
