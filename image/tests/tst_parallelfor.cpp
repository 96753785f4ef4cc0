// Work shared out over the global pool from any thread, the pool's own
// included; helpers that join once a busy pool frees a thread, and a caller
// that finishes alone while the pool stays busy.

#include "KLParallelFor.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace ParallelForTest
{
// How often each index was handed out.
struct ParallelForCounts
{
    explicit ParallelForCounts(int count) : calls(new std::atomic<int>[size_t(count)]), count(count)
    {
        for (int i = 0; i < count; ++i)
            calls[size_t(i)] = 0;
    }

    bool EachOnce() const
    {
        for (int i = 0; i < count; ++i)
            if (calls[size_t(i)].load() != 1)
                return false;
        return true;
    }

    std::unique_ptr<std::atomic<int>[]> calls;
    int count;
};

// Keeps every thread of the global pool busy until released.
class ParallelForBusyPool
{
public:
    ParallelForBusyPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_go.acquire();
            });
        m_started.acquire(m_threads);
    }
    ~ParallelForBusyPool()
    {
        Release();
        QThreadPool::globalInstance()->waitForDone();
    }
    void Release()
    {
        if (!m_released)
            m_go.release(m_threads);
        m_released = true;
    }

private:
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_go;
    bool m_released = false;
};
} // namespace ParallelForTest
using namespace ParallelForTest;

class TestParallelFor : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("insidePool");
        for (bool inside : {false, true})
        {
            const char* where = inside ? "from every pool thread" : "from the test thread";
            for (int count : {0, 1, 2, 1000})
                QTest::addRow("%d indices %s", count, where) << count << inside;
        }
    }

    void everyIndexOnce()
    {
        QFETCH(int, count);
        QFETCH(bool, insidePool);
        if (!insidePool)
        {
            ParallelForCounts counts(count);
            KLParallelFor(count, [&counts](int i) { ++counts.calls[size_t(i)]; });
            QVERIFY(counts.EachOnce());
            return;
        }
        // Twice as many runs as the pool has threads: every thread runs one
        // and the rest wait in the queue; none of them finds a free thread.
        const int runs = 2 * QThreadPool::globalInstance()->maxThreadCount();
        std::vector<QFuture<bool>> results;
        for (int k = 0; k < runs; ++k)
            results.push_back(QtConcurrent::run([count] {
                ParallelForCounts counts(count);
                KLParallelFor(count, [&counts](int i) { ++counts.calls[size_t(i)]; });
                return counts.EachOnce();
            }));
        for (QFuture<bool>& result : results)
            QVERIFY(result.result());
    }

    // Every pool thread is busy when the work starts; once they free, a
    // helper takes the index the caller leaves to it.
    void helperJoinsWhenAThreadFrees()
    {
        ParallelForBusyPool busy;
        const Qt::HANDLE caller = QThread::currentThreadId();
        std::atomic<bool> secondDone{false};
        std::atomic<bool> secondByCaller{false};
        KLParallelFor(2, [&](int i) {
            if (i == 1)
            {
                secondByCaller = QThread::currentThreadId() == caller;
                secondDone = true;
                return;
            }
            busy.Release();
            const QDeadlineTimer deadline(120000);
            while (!secondDone.load() && !deadline.hasExpired())
                QThread::yieldCurrentThread();
        });
        QVERIFY(secondDone.load());
        QVERIFY(!secondByCaller.load());
    }

    // The pool stays busy for the whole run: the caller does every index
    // and returns without waiting for the helpers it queued.
    void callerFinishesAloneOnABusyPool()
    {
        ParallelForBusyPool busy;
        const int count = 1000;
        ParallelForCounts counts(count);
        std::atomic<int> elsewhere{0};
        QThread* caller = QThread::create([&] {
            const Qt::HANDLE self = QThread::currentThreadId();
            KLParallelFor(count, [&](int i) {
                ++counts.calls[size_t(i)];
                if (QThread::currentThreadId() != self)
                    ++elsewhere;
            });
        });
        caller->start();
        const bool ended = caller->wait(120000);
        busy.Release();
        if (!ended)
            caller->wait();
        delete caller;
        QVERIFY(ended);
        QVERIFY(counts.EachOnce());
        QCOMPARE(elsewhere.load(), 0);
        // Nothing of the run is left in the pool's queue.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(counts.EachOnce());
    }

    void exceptionReachesTheCaller()
    {
        const int count = 1000;
        std::atomic<int> begun{0};
        bool caught = false;
        try
        {
            KLParallelFor(count, [&begun](int i) {
                ++begun;
                if (i == 10)
                    throw std::runtime_error("index 10");
            });
        }
        catch (const std::runtime_error& e)
        {
            caught = QByteArray(e.what()) == "index 10";
        }
        QVERIFY(caught);
        QVERIFY(begun.load() >= 11);
        // The pool's helpers are back: a second run has every thread again.
        ParallelForCounts counts(count);
        KLParallelFor(count, [&counts](int i) { ++counts.calls[size_t(i)]; });
        QVERIFY(counts.EachOnce());
    }
};

VARNEX_TEST_MAIN(TestParallelFor)
#include "tst_parallelfor.moc"
