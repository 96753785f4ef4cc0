#include "KLOperationProgress.h"

#include "KLOperationProgressPrivate.h"
#include "VNApplication.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QGuiApplication>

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
    connect(this, &KLOperationProgress::ChangeRange, this, &KLOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KLOperationProgress::ChangedValue, this, &KLOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);
}

KLOperationProgress::~KLOperationProgress()
{
    WaitForFinished();
    delete d->watcher;
    delete d;
}

int KLOperationProgress::Execute()
{
    if (d->startTimer == -1)
        d->startTimer = startTimer(1, Qt::CoarseTimer);
    if (d->waitTimer == -1)
        d->waitTimer = startTimer(VNApplication::GetProgressTimeout(), Qt::CoarseTimer);
    return Exec();
}

void KLOperationProgress::WaitForFinished()
{
    if (d->startTimer != -1)
        killTimer(d->startTimer);
    if (d->waitTimer != -1)
        killTimer(d->waitTimer);
    d->startTimer = d->waitTimer = -1;
    if (!d->waitCursor)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        d->watcher->waitForFinished();
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    d->watcher->waitForFinished();
    QGuiApplication::restoreOverrideCursor();
    d->waitCursor = false;
}

void KLOperationProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->startTimer)
    {
        if (!d->waitCursor)
        {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            d->waitCursor = true;
        }
        d->watcher->setFuture(QtConcurrent::run(this, &KLOperationProgress::Process));
        killTimer(d->startTimer);
        d->startTimer = -1;
    }
    else if (event->timerId() == d->waitTimer)
    {
        if (d->startTimer != -1)
            killTimer(d->startTimer);
        killTimer(d->waitTimer);
        d->startTimer = d->waitTimer = -1;
        if (d->waitCursor)
        {
            QGuiApplication::restoreOverrideCursor();
            d->waitCursor = false;
        }
        CancelFadeAction(true);
    }
    KLOperationProgressDlg::timerEvent(event);
}

void KLOperationProgress::OnFinished()
{
    setWindowOpacity(0.0);
    if (d->startTimer != -1)
        killTimer(d->startTimer);
    if (d->waitTimer != -1)
        killTimer(d->waitTimer);
    d->startTimer = d->waitTimer = -1;
    Accept();
}
