#pragma once
// Work run in a thread pool at a priority, with a future for its result, as
// QtConcurrent::run gives but in the global pool at its lowest priority
// alone: the pool starts the queued work of higher priority first.

#include <QtCore/QFuture>
#include <QtCore/QFutureInterface>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <type_traits>
#include <utility>

template <class Work>
class KLPoolTask : public QRunnable
{
public:
    using Result = std::invoke_result_t<Work>;

    explicit KLPoolTask(Work work)
        : m_work(std::move(work))
    {
    }

    // Queues the work in the pool and hands back its future.
    static QFuture<Result> Start(QThreadPool* pool, int priority, Work work)
    {
        KLPoolTask* task = new KLPoolTask(std::move(work));
        // As QtConcurrent does: a wait for the future runs the work at once
        // if the pool has not started it yet.
        task->m_result.setThreadPool(pool);
        task->m_result.setRunnable(task);
        task->m_result.reportStarted();
        QFuture<Result> future = task->m_result.future();
        pool->start(task, priority);
        return future;
    }

    void run() override
    {
        if (!m_result.isCanceled())
            m_result.reportResult(m_work());
        m_result.reportFinished();
    }

private:
    Work m_work;
    QFutureInterface<Result> m_result;
};

// Queues the work in the pool at the priority; its future.
template <class Work>
QFuture<std::invoke_result_t<Work>> KLRunInPool(QThreadPool* pool, int priority, Work work)
{
    return KLPoolTask<Work>::Start(pool, priority, std::move(work));
}

// The niceness that yielding work gives its thread: where the threads of
// the process want more processors than there are, one of this niceness gets
// about a tenth of the time of one of the default, and runs in full on
// processors that the others leave.
constexpr int KLYieldingNiceness = 10;

// Gives the calling thread the yielding niceness, for good: a thread may
// lower its share but not raise it back. Only for the threads of a pool that
// runs yielding work alone.
inline void KLYieldThread()
{
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), KLYieldingNiceness);
}
