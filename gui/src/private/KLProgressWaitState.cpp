/*
 * Runs the timers, wait cursor and background work behind the progress dialogs. Qt stacks override
 * cursors, so each one set needs one restore; the waitCursor flag keeps that balance when calls
 * repeat.
 */
#include "KLOperationProgressPrivate.h"

#include "KLLog.h"
#include "VNApplication.h"

#include <QtConcurrent/QtConcurrent>
#include <QtGui/QGuiApplication>

#include <exception>

void KLProgressWaitState::StartTimers(QObject* owner)
{
    if (startTimer == -1)
        startTimer = owner->startTimer(1, Qt::CoarseTimer);
    if (waitTimer == -1)
        waitTimer = owner->startTimer(VNApplication::GetProgressTimeout(), Qt::CoarseTimer);
}

void KLProgressWaitState::KillTimers(QObject* owner)
{
    if (startTimer != -1)
        owner->killTimer(startTimer);
    if (waitTimer != -1)
        owner->killTimer(waitTimer);
    // Back to -1, the mark of a timer not running, so StartTimers can start both again.
    startTimer = waitTimer = -1;
}

void KLProgressWaitState::SetWaitCursor()
{
    if (waitCursor)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor = true;
}

void KLProgressWaitState::RestoreWaitCursor()
{
    if (!waitCursor)
        return;
    QGuiApplication::restoreOverrideCursor();
    waitCursor = false;
}

void KLProgressWaitState::WaitForWork(QFutureWatcher<void>* watcher)
{
    // This cursor belongs to the wait alone: the flag stays false, so a later RestoreWaitCursor
    // doesn't pop a second one.
    if (!waitCursor)
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        watcher->waitForFinished();
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    watcher->waitForFinished();
    RestoreWaitCursor();
}

QFuture<void> KLProgressWaitState::RunGuarded(std::function<void()> work)
{
    return QtConcurrent::run([work = std::move(work)] {
        // Work that throws still finishes its future normally, so a watcher can't tell failure
        // from success.
        try
        {
            work();
        }
        catch (const std::exception& e)
        {
            KL_LOG_EXCEPTION("src\\KLOperationProgress", e);
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION("src\\KLOperationProgress");
        }
    });
}
