/*
 * Tests that a job passes its progress on as signals, offers its operations as slots, and can be
 * cancelled or finished from another thread. GateJob makes the timing certain: Run reports a first
 * step, releases one semaphore to show that it got there, and blocks on a second until the test
 * lets it go.
 */
#include "VNAdjustmentJob.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>

namespace
{
// A job that reports a range and a first step, then waits until it is
// cancelled or allowed to finish.
class GateJob : public VNAdjustmentJob
{
public:
    GateJob()
        : VNAdjustmentJob(nullptr)
    {
    }

    QRect GetProcessingRect() override { return QRect(1, 2, 3, 4); }

    bool Run() override
    {
        SetRange(0, 10);
        SetProgressValue(1);
        // Released only after the first two signals, so whoever acquires it knows they have been
        // emitted.
        started.release();
        gate.acquire();
        if (cancelled)
            return false;
        SetProgressValue(10);
        return true;
    }

    bool Stop() override { return Cancel(); }

    bool Cancel() override
    {
        // Set before the gate opens, so that Run sees the flag when it wakes.
        cancelled = true;
        gate.release();
        return true;
    }

    QSemaphore started;
    QSemaphore gate;
    // Atomic because one thread sets it while Run may read it on another.
    std::atomic<bool> cancelled{false};
};
} // namespace

class TestAdjustmentJob : public QObject
{
    Q_OBJECT

private slots:
    void progressCallsEmitTheProgressSignals()
    {
        GateJob job;
        QSignalSpy range(&job, &VNAdjustmentJob::RangeChanged);
        QSignalSpy progress(&job, &VNAdjustmentJob::ProgressChanged);
        job.SetRange(-5, 5);
        job.SetProgressValue(3);
        // The same value again must signal again, hence the count of 2 below.
        job.SetProgressValue(3);
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0), QVariantList({-5, 5}));
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(1).at(0).toInt(), 3);
    }

    void operationsAreSlotsInTheirOrder()
    {
        GateJob job;
        const QMetaObject* meta = &VNAdjustmentJob::staticMetaObject;
        QStringList names;
        // Starting at methodOffset leaves out the methods inherited from QObject.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            if (meta->method(i).methodType() == QMetaMethod::Slot)
                names << QString::fromLatin1(meta->method(i).methodSignature());
        }
        // The order counts here as well as the names, so reordering the slot declarations fails
        // this test.
        QCOMPARE(names, QStringList({QStringLiteral("GetProcessingRect()"), QStringLiteral("Run()"),
                                     QStringLiteral("Stop()"), QStringLiteral("Cancel()")}));
        QRect rect;
        QVERIFY(QMetaObject::invokeMethod(&job, "GetProcessingRect", Q_RETURN_ARG(QRect, rect)));
        QCOMPARE(rect, QRect(1, 2, 3, 4));
    }

    void cancelFromAnotherThreadEndsARunningJob_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("expected");
        // A cancelled run has reported only its first step, 1; a finished one adds 10.
        QTest::newRow("cancelled") << true << false << QList<int>{1};
        QTest::newRow("finished") << false << true << QList<int>{1, 10};
    }

    void cancelFromAnotherThreadEndsARunningJob()
    {
        QFETCH(bool, cancel);
        GateJob job;
        // Progress reaches this thread through queued connections, as the
        // holders of a job connect it.
        QList<int> values;
        QList<int> range;
        connect(&job, &VNAdjustmentJob::ProgressChanged, this, [&](int value) { values << value; },
                Qt::QueuedConnection);
        connect(&job, &VNAdjustmentJob::RangeChanged, this, [&](int minimum, int maximum) { range << minimum << maximum; },
                Qt::QueuedConnection);

        VNAdjustmentJob* base = &job;
        QFuture<bool> run = QtConcurrent::run([base] { return base->Run(); });
        // Waits until Run has reported its first step. If the gate is released before Run reaches
        // it, the semaphore keeps the count, so the wake-up is not lost.
        job.started.acquire();
        if (cancel)
            QVERIFY(job.Cancel());
        else
            job.gate.release();
        run.waitForFinished();
        QFETCH(bool, result);
        QFETCH(QList<int>, expected);
        QCOMPARE(run.result(), result);
        // The signals are still queued events when the run ends; QTRY_COMPARE runs the event loop
        // until they arrive.
        QTRY_COMPARE(values, expected);
        // Needs no waiting: the range was queued before the progress for the same receiver, so it
        // has arrived once the values match.
        QCOMPARE(range, QList<int>({0, 10}));
    }
};

VARNEX_TEST_MAIN(TestAdjustmentJob)
#include "tst_adjustmentjob.moc"
