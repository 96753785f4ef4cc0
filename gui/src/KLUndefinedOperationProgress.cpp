/*
 * Runs Process() behind a dialog whose bar cycles, since the length of the work is unknown.
 * Execute() starts two timers: one launches the work, the other sets up the bar and starts a third
 * that advances it. The watcher's finished signal accepts the dialog, and both closing and
 * destruction stop the timers and wait on the watcher.
 */
#include "KLUndefinedOperationProgress.h"

#include "KLOperationProgressPrivate.h"

#include <QtCore/QTimerEvent>

KLUndefinedOperationProgress::KLUndefinedOperationProgress(QWidget* parent, Qt::WindowFlags flags)
    : KLOperationProgressDlg(parent, flags)
    , d(new KLUndefinedOperationProgressPrivate)
{
    setWindowOpacity(0.0);
    SetIntensifyTime(100000);
    d->watcher = new QFutureWatcher<void>(this);
    connect(d->watcher, &QFutureWatcher<void>::finished, this, &KLUndefinedOperationProgress::OnFinished);
    SetAutoAccept(false);
    SetCancelButtonVisible(false);
    connect(this, &KLDialog::Finished, this, &KLUndefinedOperationProgress::OnDialogFinished);
}

KLUndefinedOperationProgress::~KLUndefinedOperationProgress()
{
    KillAllTimers();
    d->wait.WaitForWork(d->watcher);
    delete d->watcher;
    // Stopping the timers and waiting both go through d, so it is deleted last.
    delete d;
}

int KLUndefinedOperationProgress::Execute()
{
    d->wait.StartTimers(this);
    return Exec();
}

void KLUndefinedOperationProgress::SetProgressTimeOut(int timeOut)
{
    // The cycle's step count divides by it.
    if (timeOut >= 1)
        d->progressTimeOut = timeOut;
}

void KLUndefinedOperationProgress::SetProgressDuration(int duration)
{
    d->progressDuration = duration;
}

void KLUndefinedOperationProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->wait.startTimer)
    {
        d->wait.SetWaitCursor();
        // The watcher was connected in the constructor, before it gets a future, so even very
        // short work is reported to OnFinished().
        d->watcher->setFuture(KLProgressWaitState::RunGuarded([this] { Process(); }));
        killTimer(d->wait.startTimer);
        d->wait.startTimer = -1;
    }
    else if (event->timerId() == d->wait.waitTimer)
    {
        d->wait.KillTimers(this);
        if (d->progressTimer == -1)
            d->progressTimer = startTimer(d->progressTimeOut, Qt::CoarseTimer);
        d->wait.RestoreWaitCursor();
        // Seconds are turned into timer steps: 10 s at 100 ms gives 10 * 1000 / 100 = 100. A
        // time-out longer than the duration gives 0.
        const int maximum = d->progressDuration * 1000 / d->progressTimeOut;
        SetProgressRange(0, maximum);
        SetProgressPos(0);
        if (IsAutoAccept() && maximum == 0)
            Accept();
        CancelFadeAction(true);
    }
    else if (event->timerId() == d->progressTimer)
    {
        int value = GetProgressPos() + 1;
        // Past the maximum the bar starts again from the minimum.
        if (value > GetProgressMax())
            value = GetProgressMin();
        SetProgressPos(value);
    }
    KLOperationProgressDlg::timerEvent(event);
}

void KLUndefinedOperationProgress::OnFinished()
{
    setWindowOpacity(0.0);
    KillAllTimers();
    Accept();
}

void KLUndefinedOperationProgress::OnDialogFinished(int)
{
    KillAllTimers();
    d->wait.WaitForWork(d->watcher);
}

void KLUndefinedOperationProgress::KillAllTimers()
{
    d->wait.KillTimers(this);
    if (d->progressTimer != -1)
        killTimer(d->progressTimer);
    // -1 marks the timer as not running, which the wait step checks before starting one.
    d->progressTimer = -1;
}
