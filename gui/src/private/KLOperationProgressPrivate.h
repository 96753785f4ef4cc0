#pragma once

#include <QtCore/QFutureWatcher>

#include <functional>

class QObject;

namespace Ui
{
class OperationProgress;
}

class KLOperationProgressDlgPrivate
{
public:
    Ui::OperationProgress* form = nullptr;
    bool autoAccept = true;
};

// The delayed-dialog timers and the wait cursor the progress dialogs share:
// a 1 ms start timer, a wait timer of the application's progress time-out,
// and the override cursor set while the dialog is still transparent.
class KLProgressWaitState
{
public:
    int startTimer = -1;
    int waitTimer = -1;
    // Whether the start timer set the application's wait cursor.
    bool waitCursor = false;

    // Starts both timers on owner unless they run.
    void StartTimers(QObject* owner);
    void KillTimers(QObject* owner);
    // Sets the wait cursor once.
    void SetWaitCursor();
    // Restores the cursor this state set, once.
    void RestoreWaitCursor();
    // Blocks until the watcher's work ends, under a wait cursor: the one set
    // here when none is set, else the start timer's, restored afterwards.
    void WaitForWork(QFutureWatcher<void>* watcher);
    // Runs work on the global pool; whatever it throws is logged, never
    // rethrown into the GUI thread's waits.
    static QFuture<void> RunGuarded(std::function<void()> work);
};

class KLOperationProgressPrivate
{
public:
    KLProgressWaitState wait;
    QFutureWatcher<void>* watcher = nullptr;
};

class KLUndefinedOperationProgressPrivate
{
public:
    KLProgressWaitState wait;
    int progressTimer = -1;
    // Milliseconds between bar steps and seconds of one bar cycle.
    int progressTimeOut = 40;
    int progressDuration = 30;
    QFutureWatcher<void>* watcher = nullptr;
};

class KLProgressMonitoringDlgPrivate
{
public:
    KLProgressWaitState wait;
};
