#pragma once
// The one step of an undo stack whose data a worker is reading back from its
// file: the GUI thread goes on meanwhile, and the step runs on it once the
// data has arrived. Whatever comes next runs it first, waiting for the data
// if need be, so that steps and edits keep the order they were asked in:
// the next step (Settle), and any key, click, wheel turn or drop the
// application receives while the step waits.

#include "KeloCommandData.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>

#include <functional>

class KeloPendingStep : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(KeloCommandData*)>;

    KeloPendingStep();
    // Drops a waiting step, as Cancel does.
    ~KeloPendingStep() override;

    // Holds step until data, the read of entry id's data, has ended; a step
    // held before runs first.
    void Start(int id, const QFuture<KeloCommandData*>& data, Step step);
    // Runs the waiting step now, once its data is read.
    void Settle();
    // Drops the waiting step of entry id (any entry's for -1) unrun, once
    // its read has ended.
    void Cancel(int id);
    bool IsPending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRead();
    // Lets go of the waiting step and answers it.
    Step Take();

    QFutureWatcher<KeloCommandData*> m_read;
    Step m_step;
    int m_id = -1;
};
