/*
 * Runs Process in the background behind a modal progress dialog. Execute starts two timers and
 * enters the dialog loop; the start timer launches the work, the wait timer reveals the dialog if
 * the work is still going, and the watcher's finished signal closes it.
 */
#include "KLOperationProgress.h"

#include "KLOperationProgressPrivate.h"

#include <QtCore/QTimerEvent>

KLOperationProgress::KLOperationProgress(QWidget* parent, Qt::WindowFlags flags)
    : KLOperationProgressDlg(parent, flags)
    , d(new KLOperationProgressPrivate)
{
    // Invisible until the wait timer ends the fade: short work shows nothing.
    setWindowOpacity(0.0);
    SetIntensifyTime(100000);
    d->watcher = new QFutureWatcher<void>(this);
    connect(d->watcher, &QFutureWatcher<void>::finished, this, &KLOperationProgress::OnFinished);
    SetAutoAccept(false);
    // Queued, so a range or value emitted from a worker thread reaches the widgets in the dialog's
    // own thread.
    connect(this, &KLOperationProgress::ChangeRange, this, &KLOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KLOperationProgress::ChangedValue, this, &KLOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
}

KLOperationProgress::~KLOperationProgress()
{
    // The work uses this object, so it has to end before the watcher and the private data go.
    WaitForFinished();
    delete d->watcher;
    delete d;
}

int KLOperationProgress::Execute()
{
    d->wait.StartTimers(this);
    return Exec();
}

void KLOperationProgress::WaitForFinished()
{
    d->wait.KillTimers(this);
    d->wait.WaitForWork(d->watcher);
}

void KLOperationProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->wait.startTimer)
    {
        d->wait.SetWaitCursor();
        d->watcher->setFuture(KLProgressWaitState::RunGuarded([this] { Process(); }));
        killTimer(d->wait.startTimer);
        // Timer ids are positive, so -1 matches no later event.
        d->wait.startTimer = -1;
    }
    else if (event->timerId() == d->wait.waitTimer)
    {
        d->wait.KillTimers(this);
        d->wait.RestoreWaitCursor();
        CancelFadeAction(true);
    }
    KLOperationProgressDlg::timerEvent(event);
}

void KLOperationProgress::OnFinished()
{
    setWindowOpacity(0.0);
    d->wait.KillTimers(this);
    Accept();
}

void KLOperationProgress::OnDialogFinished(int)
{
}
