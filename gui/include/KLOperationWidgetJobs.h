#pragma once
// The computation side of an image operation's settings widget over its
// result type T, on top of Base (KLOperationWidget or a class derived from
// it): one QFutureWatcher<T> per running computation and the last finished
// result. A concrete widget starts its computation in StartWatching and sets
// the future on the watcher it is given.

#include <QtCore/QFutureWatcher>

#include <type_traits>

template <class Base, class T>
class KLOperationWidgetJobs : public Base
{
public:
    KLOperationWidgetJobs(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : Base(dialog, parent, flags)
    {
    }

    // The running computation reads this widget's guard and flag: it is told
    // to stop and waited for before the widget goes.
    ~KLOperationWidgetJobs() override { EndComputation(); }

    // The last finished result; T() when none.
    T GetProcessingResult() const { return m_result; }

    typename Base::Image GetResultImage() const override
    {
        if constexpr (std::is_same<T, typename Base::Image>::value)
            return m_result;
        else
            return typename Base::Image();
    }

protected:
    virtual void StartWatching(QFutureWatcher<T>* watcher) = 0;

    // Tells the running computation to stop and waits for it; a class whose
    // members the computation calls does so in its own destructor.
    void EndComputation()
    {
        if (m_watcher)
        {
            this->StopRunning();
            Base::WaitForJobFuture(*m_watcher);
        }
    }

    void StartJob() override
    {
        m_watcher = new QFutureWatcher<T>(this);
        this->WatchJob(m_watcher);
        StartWatching(m_watcher);
    }

    void RemoveJob() override
    {
        if (!m_watcher)
            return;
        // A computation that ended without its result (it threw) leaves no
        // result to take: an older preview must not pass for it.
        if (!Base::WaitForJobFuture(*m_watcher) && !this->IsStale())
            ClearProcessingResult();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }

    void CancelJob() override
    {
        if (m_watcher)
            this->CutJobResult(m_watcher);
    }

    void JobReady(int index) override
    {
        if (m_watcher && index < m_watcher->future().resultCount())
            m_result = m_watcher->future().resultAt(index);
    }

    void WaitForJob() override
    {
        if (m_watcher)
            Base::WaitForJobFuture(*m_watcher);
    }

    void ClearProcessingResult() override { m_result = T(); }

private:
    QFutureWatcher<T>* m_watcher = nullptr;
    T m_result;
};
