// Work shared out over the global pool from any thread, the pool's own
// included.

#include "KLParallelFor.h"

#include <QtConcurrent/QtConcurrentRun>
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
