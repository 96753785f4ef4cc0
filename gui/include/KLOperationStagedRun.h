#pragma once
// A computation of an operation's settings widget on the global pool that
// reports its results itself: what QtConcurrent::run does for its one result,
// with room for earlier ones (a preview's view area before the whole), which
// the computation reports to the same future as it goes; the watcher
// announces each with resultReadyAt. An exception stays in the future, as
// QtConcurrent keeps it, for whoever waits.

#include <QtCore/QException>
#include <QtCore/QFutureInterface>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <functional>

template <class T>
class KLOperationStagedRun : public QRunnable
{
public:
    // Starts run on the global pool with future (a fresh interface) as its
    // future, and gives that future.
    static QFuture<T> Start(QFutureInterface<T> future, std::function<T()> run)
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        auto* task = new KLOperationStagedRun(future, std::move(run));
        // Known to the future, a task still queued behind a busy pool is
        // taken over and run by whoever waits for it, as QtConcurrent's are.
        future.setThreadPool(pool);
        future.setRunnable(task);
        future.reportStarted();
        pool->start(task);
        return future.future();
    }

    void run() override
    {
        try
        {
            m_future.reportResult(m_run());
        }
        catch (const QException& e)
        {
            m_future.reportException(e);
        }
        catch (...)
        {
            m_future.reportException(QUnhandledException());
        }
        m_future.reportFinished();
    }

private:
    KLOperationStagedRun(const QFutureInterface<T>& future, std::function<T()> run)
        : m_future(future)
        , m_run(std::move(run))
    {
    }

    QFutureInterface<T> m_future;
    std::function<T()> m_run;
};
