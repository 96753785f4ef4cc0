#pragma once
// Work run in a thread pool at a priority, with a future for its result, as
// QtConcurrent::run gives but in the global pool at its lowest priority
// alone: the pool starts the queued work of higher priority first. Work that
// runs out of memory ends without a result: the pool would end the process
// for the exception.

#include <QtCore/QFuture>
#include <QtCore/QFutureInterface>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <new>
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
        // The task goes at the end of its own run, not after it (see run()).
        task->setAutoDelete(false);
        // As QtConcurrent does: a wait for the future runs the work at once
        // if the pool has not started it yet.
        task->m_result.setThreadPool(pool);
        task->m_result.setRunnable(task);
        task->m_result.reportStarted();
        QFuture<Result> future = task->m_result.future();
        pool->start(task, priority);
        return future;
    }

    // The task, and with it what its work holds, is gone before its future
    // finishes: whoever waits for the future is answered with nothing of the
    // task left to release. Released later, it would be released while the
    // server may have no descriptor left, as when its answer made a client
    // take them all; and the sanitizer's check of the task's type, met there
    // for the first time, needs a descriptor of its own and would end the
    // server.
    void run() override
    {
        QFutureInterface<Result> result = m_result;
        try
        {
            if (!result.isCanceled())
                result.reportResult(m_work());
        }
        catch (const std::bad_alloc&)
        {
            // What the work had taken has been given back on the way out;
            // its future tells by having no result.
        }
        delete this;
        result.reportFinished();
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

// How much nicer than the process's main thread yielding work makes its
// thread: where the threads of the process want more processors than there
// are, one this much nicer gets about a tenth of the time of the others, and
// runs in full on processors that they leave.
constexpr int KLYieldingNiceness = 10;
// The niceness past which the system gives no lower share.
constexpr int KLNicestNiceness = 19;

// Gives the calling thread the yielding niceness, above that of the
// process's main thread, whatever the process was started with, for good: a
// thread may lower its share but not raise it back. Where the full step
// would pass the nicest niceness (the process was started nice), the thread
// runs only on processors that no other thread wants (the idle scheduling
// class), so that it still gives way to the process's own work. Only for
// threads that run yielding work alone: those of a pool of its own, and
// other clients' connections.
inline void KLYieldThread()
{
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    const int base = errno == 0 ? own : 0;
    const id_t thread = id_t(::gettid());
    ::setpriority(PRIO_PROCESS, thread, qMin(base + KLYieldingNiceness, KLNicestNiceness));
    if (base + KLYieldingNiceness > KLNicestNiceness)
    {
        const struct sched_param idle = {};
        ::sched_setscheduler(pid_t(thread), SCHED_IDLE, &idle);
    }
}
