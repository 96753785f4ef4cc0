#pragma once
// The step loop of a filter run: the progress range set once, then the
// passes' steps one after the other while the cancel flag is clear, the
// progress counting on from phase to phase.
//
// The data guard is taken for reading only around each read of the flag and
// released before anything else happens, so the loop never holds it during a
// step, never takes it twice in one thread, and leaves it free on every path,
// an exception from a step included.

#include "KLAdjustmentProcessing.h"

#include <QtCore/QReadWriteLock>

class KLFilterStepLoop
{
public:
    KLFilterStepLoop(KLAdjustmentProcessing& progress, QReadWriteLock& dataGuard, const bool& cancel)
        : m_progress(progress), m_dataGuard(dataGuard), m_cancel(cancel)
    {
    }

    bool IsCancelled() const
    {
        QReadLocker locker(&m_dataGuard);
        return m_cancel;
    }

    void SetRange(int total) { m_progress.SetRange(0, total); }
    void SetProgress(int value) { m_progress.SetProgressValue(value); }
    int GetDone() const { return m_done; }

    // Up to steps steps of pass; the phase counts as steps done whether or
    // not the flag cut it short.
    template <class Pass>
    void Run(Pass& pass, int steps)
    {
        for (int i = 0; i < steps && !IsCancelled(); ++i)
        {
            pass.Step();
            m_progress.SetProgressValue(m_done + i + 1);
        }
        m_done += steps;
    }

private:
    KLAdjustmentProcessing& m_progress;
    QReadWriteLock& m_dataGuard;
    const bool& m_cancel;
    int m_done = 0;
};
