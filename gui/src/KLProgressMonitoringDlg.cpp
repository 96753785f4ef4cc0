/*
 * Runs a progress dialog that starts out transparent. Exec starts two timers around the base Exec:
 * the first sets the wait cursor, the second drops it and ends the fade. Once the base Exec
 * returns, the timers, the window and the cursor are put back.
 */
#include "KLProgressMonitoringDlg.h"

#include "KLOperationProgressPrivate.h"

#include <QtCore/QTimerEvent>

KLProgressMonitoringDlg::KLProgressMonitoringDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLOperationProgressDlg(parent, flags)
    , d(new KLProgressMonitoringDlgPrivate)
{
    setWindowOpacity(0.0);
    SetIntensifyTime(100000);
}

KLProgressMonitoringDlg::~KLProgressMonitoringDlg()
{
    d->wait.KillTimers(this);
    d->wait.RestoreWaitCursor();
    delete d;
}

int KLProgressMonitoringDlg::Exec()
{
    d->wait.StartTimers(this);
    const int result = KLOperationProgressDlg::Exec();
    d->wait.KillTimers(this);
    CancelFadeAction(true);
    setWindowOpacity(0.0);
    // Ending the fade shows the window: the dialog has ended, so it is hidden.
    hide();
    d->wait.RestoreWaitCursor();
    return result;
}

void KLProgressMonitoringDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->wait.startTimer)
    {
        d->wait.SetWaitCursor();
        // QObject timers repeat, so this one is killed at its first event.
        killTimer(d->wait.startTimer);
        d->wait.startTimer = -1;
    }
    else if (event->timerId() == d->wait.waitTimer)
    {
        d->wait.KillTimers(this);
        d->wait.RestoreWaitCursor();
        // The bar then starts from the work already done: at position 40 the minimum becomes 40.
        SetProgressMin(GetProgressPos());
        CancelFadeAction(true);
    }
    KLOperationProgressDlg::timerEvent(event);
}
