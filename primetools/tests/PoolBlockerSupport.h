#pragma once
// Holds every thread of the global pool until released, so that a job started
// meanwhile waits in the queue; the tests then see what piles up without
// sleeping.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

class PoolBlocker
{
public:
    PoolBlocker()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
        {
            m_jobs << QtConcurrent::run([this] {
                m_started.release();
                m_gate.acquire();
            });
        }
        m_started.acquire(threads);
    }
    ~PoolBlocker() { Release(); }
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;

    void Release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release(m_jobs.size());
        for (QFuture<void>& job : m_jobs)
            job.waitForFinished();
    }

private:
    QSemaphore m_started;
    QSemaphore m_gate;
    QList<QFuture<void>> m_jobs;
    bool m_released = false;
};
