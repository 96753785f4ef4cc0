#pragma once
// The computation side of a filter settings widget over its result type T:
// one QFutureWatcher<T> per running computation and the last finished result.
// A concrete widget starts its computation in StartWatching and sets the
// future on the watcher it is given.

#include "KLFilterWidgetBase.h"

#include <QtCore/QFutureWatcher>

template <class T>
class KLFilterWidgetImp : public KLFilterWidgetBase
{
public:
    KLFilterWidgetImp(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : KLFilterWidgetBase(dialog, parent, flags)
    {
    }

    // The running computation reads this widget's guard and flag: it is told
    // to stop and waited for before the widget goes.
    ~KLFilterWidgetImp() override
    {
        if (m_watcher)
        {
            StopRunning();
            WaitForJobFuture(*m_watcher);
        }
    }

    // The last finished result; T() when none.
    T GetProcessingResult() const { return m_result; }

protected:
    virtual void StartWatching(QFutureWatcher<T>* watcher) = 0;

    void StartJob() override
    {
        m_watcher = new QFutureWatcher<T>(this);
        WatchJob(m_watcher);
        StartWatching(m_watcher);
    }

    void RemoveJob() override
    {
        if (!m_watcher)
            return;
        // A computation that ended without its result (it threw) leaves no
        // result to take: an older preview must not pass for it.
        if (!WaitForJobFuture(*m_watcher) && !IsStale())
            ClearProcessingResult();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }

    void CancelJob() override
    {
        if (m_watcher)
            CutJobResult(m_watcher);
    }

    void JobReady(int index) override
    {
        if (m_watcher && index < m_watcher->future().resultCount())
            m_result = m_watcher->future().resultAt(index);
    }

    void WaitForJob() override
    {
        if (m_watcher)
            WaitForJobFuture(*m_watcher);
    }

    void ClearProcessingResult() override { m_result = T(); }

private:
    QFutureWatcher<T>* m_watcher = nullptr;
    T m_result;
};
