#include "KLParallelFor.h"

#include "KLHelperPool.h"

#include "private/KLPoolHandOver.h"

#include <QtCore/QMutex>
#include <QtCore/QRunnable>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>

namespace
{
// The indices of one run, taken one at a time by whichever thread is free.
class ParallelForShare
{
public:
    ParallelForShare(int count, const std::function<void(int)>& work)
        : m_count(count)
        , m_work(work)
    {
    }

    // Runs indices until none is left; keeps the first exception.
    void Take() noexcept
    {
        try
        {
            for (int i = m_next.fetch_add(1); i < m_count; i = m_next.fetch_add(1))
                m_work(i);
        }
        catch (...)
        {
            m_next.store(m_count);
            QMutexLocker locker(&m_mutex);
            if (!m_error)
                m_error = std::current_exception();
        }
    }

    void ThrowError() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    const int m_count;
    const std::function<void(int)>& m_work;
    std::atomic<int> m_next{0};
    QMutex m_mutex;
    std::exception_ptr m_error;
};

// One pool thread's part in a run. It runs as its caller's helpers do, and
// work that it shares out in turn goes to the same pool.
class ParallelForHelper : public QRunnable
{
public:
    ParallelForHelper(ParallelForShare& share, QSemaphore& finished, const KLHelperPool& pool)
        : m_share(share)
        , m_finished(finished)
        , m_pool(pool)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        KLPoolHandOverAcquire(this);
        if (m_pool.prepare)
            m_pool.prepare();
        {
            const KLHelperPoolScope scope(m_pool);
            m_share.Take();
        }
        m_finished.release();
    }

private:
    ParallelForShare& m_share;
    QSemaphore& m_finished;
    const KLHelperPool m_pool;
};
} // namespace

void KLParallelFor(int count, const std::function<void(int)>& work)
{
    if (count <= 0)
        return;
    ParallelForShare share(count, work);
    QSemaphore finished;
    std::deque<ParallelForHelper> helpers;
    const KLHelperPool helperPool = KLCurrentHelperPool();
    QThreadPool* pool = helperPool.pool;
    if (count > 1)
    {
        // With the calling thread, as many threads as the pool has. Queued,
        // a helper joins as soon as a thread frees, between other work.
        const int wanted = std::min(count - 1, pool->maxThreadCount() - 1);
        for (int i = 0; i < wanted; ++i)
        {
            helpers.emplace_back(share, finished, helperPool);
            KLPoolHandOverRelease(&helpers.back());
            pool->start(&helpers.back());
        }
    }
    share.Take();
    // Every index is done or being done: helpers still queued are taken back
    // instead of waited for, which would never end on a pool kept busy.
    int started = int(helpers.size());
    for (ParallelForHelper& helper : helpers)
        if (pool->tryTake(&helper))
            --started;
    finished.acquire(started);
    share.ThrowError();
}
