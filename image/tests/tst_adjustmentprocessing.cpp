/*
 * Checks how a progress-reporting QObject announces its range and its value: the order of its
 * signals and slots in the metaobject, its zero starting state, and the rule that a setter emits
 * only on a real change. The behaviour tests start from a fresh object, call the setters and
 * compare what a spy or a connected lambda recorded. The last two look at delivery, first in the
 * emitting thread and then across threads through the event loop.
 */
#include "KLAdjustmentProcessing.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

class TestAdjustmentProcessing : public QObject
{
    Q_OBJECT
private slots:
    void metaObjectOrder()
    {
        // Subtracting the offset drops the methods inherited from QObject, so the indices count
        // from 0 within the class itself. Adding, removing or reordering a signal or slot there
        // changes these numbers.
        const QMetaObject* meta = &KLAdjustmentProcessing::staticMetaObject;
        const int offset = meta->methodOffset();
        QCOMPARE(meta->methodCount() - offset, 4);
        QCOMPARE(meta->indexOfSignal("RangeChanged(int,int)") - offset, 0);
        QCOMPARE(meta->indexOfSignal("ProgressChanged(int)") - offset, 1);
        QCOMPARE(meta->indexOfSlot("SetRange(int,int)") - offset, 2);
        QCOMPARE(meta->indexOfSlot("SetProgressValue(int)") - offset, 3);
        QCOMPARE(meta->method(offset + 0).methodType(), QMetaMethod::Signal);
        QCOMPARE(meta->method(offset + 1).methodType(), QMetaMethod::Signal);
        QCOMPARE(meta->method(offset + 2).methodType(), QMetaMethod::Slot);
        QCOMPARE(meta->method(offset + 3).access(), QMetaMethod::Public);
        QCOMPARE(QString(meta->className()), QString("KLAdjustmentProcessing"));
        QCOMPARE(KLAdjustmentProcessing::tr("Progress"), QString("Progress"));
    }

    void startsAtZero()
    {
        KLAdjustmentProcessing processing;
        QCOMPARE(processing.parent(), nullptr);
        QCOMPARE(processing.GetMinimumRange(), 0);
        QCOMPARE(processing.GetMaximumRange(), 0);
        QCOMPARE(processing.GetRangeValue(), 0);
    }

    void rangeEmitsOnlyOnChange()
    {
        KLAdjustmentProcessing processing;
        QSignalSpy spy(&processing, &KLAdjustmentProcessing::RangeChanged);
        // The new object already holds (0, 0), so this call must stay silent.
        processing.SetRange(0, 0);
        QCOMPARE(spy.count(), 0);
        processing.SetRange(0, 100);
        processing.SetRange(0, 100);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), (QList<QVariant>{0, 100}));
        processing.SetRange(5, 100); // only the minimum differs
        processing.SetRange(5, 50);  // only the maximum differs
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2), (QList<QVariant>{5, 50}));
        QCOMPARE(processing.GetMinimumRange(), 5);
        QCOMPARE(processing.GetMaximumRange(), 50);
        // The value is still 0 although the minimum is now 5: a range change does not pull the
        // value into the range.
        QCOMPARE(processing.GetRangeValue(), 0);
    }

    void progressEmitsOnlyOnChange()
    {
        KLAdjustmentProcessing processing;
        QSignalSpy spy(&processing, &KLAdjustmentProcessing::ProgressChanged);
        QSignalSpy rangeSpy(&processing, &KLAdjustmentProcessing::RangeChanged);
        processing.SetProgressValue(0);
        QCOMPARE(spy.count(), 0);
        // The range is still (0, 0), so 10 arriving unchanged shows that the value is not limited
        // by it.
        processing.SetProgressValue(10);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 10);
        processing.SetProgressValue(10);
        QCOMPARE(spy.count(), 1);
        processing.SetProgressValue(11);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(processing.GetRangeValue(), 11);
        QCOMPARE(rangeSpy.count(), 0);
    }

    // The signals go out after the lock is released: a direct receiver reads the
    // new values through the getters without deadlock.
    void directReceiverReadsNewValues()
    {
        KLAdjustmentProcessing processing;
        QList<int> seen;
        connect(&processing, &KLAdjustmentProcessing::RangeChanged, this,
                [&] { seen << processing.GetMinimumRange() << processing.GetMaximumRange(); }, Qt::DirectConnection);
        connect(&processing, &KLAdjustmentProcessing::ProgressChanged, this,
                [&] { seen << processing.GetRangeValue(); }, Qt::DirectConnection);
        processing.SetRange(3, 9);
        processing.SetProgressValue(7);
        QCOMPARE(seen, (QList<int>{3, 9, 7}));
    }

    // Worker threads set the progress; a receiver in the interface thread gets
    // every change queued, in order.
    void workerProgressReachesInterfaceThread()
    {
        KLAdjustmentProcessing processing;
        QList<int> received;
        // Lives in the test's thread, so the default connection turns an emission from a pool
        // thread into an event queued for this thread.
        QObject receiver;
        connect(&processing, &KLAdjustmentProcessing::ProgressChanged, &receiver, [&](int value) { received << value; });
        QFuture<void> work = QtConcurrent::run([&] {
            for (int i = 1; i <= 50; ++i)
            {
                processing.SetProgressValue(i);
                // The repeated value must not emit, which is why 50 values are expected and not
                // 100.
                processing.SetProgressValue(i);
            }
        });
        // Waiting runs no event loop, so queued values are delivered only once QTRY_COMPARE
        // processes events.
        work.waitForFinished();
        QTRY_COMPARE(received.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(received.at(i), i + 1);
    }
};

VARNEX_TEST_MAIN(TestAdjustmentProcessing)
#include "tst_adjustmentprocessing.moc"
