// The progress proxy forwards only real changes and reads the job's cancel flag.
#include "VNProgressProxy.h"

#include <QtCore/QReadWriteLock>

// The reader signals that the proxy feeds.
class ProxyTestReaderSignals : public QObject
{
    Q_OBJECT
signals:
    void ReadProgressRangeChanged(int min, int max);
    void ReadProgressChanged(int value);
    void ProgressStageChanged(const QString& stage);
};

// The first test watches the proxy's own signals, which arrive at once; the second watches the
// signals of a connected reader, which need the event loop.
class tst_VNProgressProxy : public QObject
{
    Q_OBJECT
private slots:
    void forwardsOnlyChanges()
    {
        QReadWriteLock lock;
        // The proxy gets the address of the flag, so the flag and the lock are declared before it
        // and outlive it.
        bool cancelled = false;
        VNProgressProxy proxy(&lock, &cancelled);
        QSignalSpy range(&proxy, &VNProgressProxy::RangeChanged);
        QSignalSpy value(&proxy, &VNProgressProxy::ValueChanged);
        QSignalSpy stage(&proxy, &VNProgressProxy::StageChanged);
        // Starting at -1 instead of 0 is what makes the first SetValue(0) a change.
        QCOMPARE(proxy.GetMinimum(), -1);
        QCOMPARE(proxy.GetMaximum(), -1);
        QCOMPARE(proxy.GetValue(), -1);

        // A fresh proxy reports a first value of 0.
        proxy.SetValue(0);
        proxy.SetValue(0);
        proxy.SetValue(5);
        QCOMPARE(value.size(), 2);
        QCOMPARE(value.at(0).at(0).toInt(), 0);
        QCOMPARE(value.at(1).at(0).toInt(), 5);

        proxy.SetRange(0, 100);
        proxy.SetRange(0, 100);
        proxy.SetRange(0, 50);
        // The repeated 0 to 100 is dropped; 0 to 50 passes although only one end differs.
        QCOMPARE(range.size(), 2);
        QCOMPARE(proxy.GetMaximum(), 50);

        // Id -1 lets every call through; a fixed id only its first.
        proxy.SetStage(QStringLiteral("Reading an image:"), -1);
        proxy.SetStage(QStringLiteral("Reading an image:"), -1);
        proxy.SetStage(QStringLiteral("A"), 3);
        proxy.SetStage(QStringLiteral("B"), 3);
        proxy.SetStage(QStringLiteral("C"), 4);
        // Both calls with -1, then "A" and "C". "B" is dropped because id 3 was used already, even
        // though its text is new.
        QCOMPARE(stage.size(), 4);
        QCOMPARE(stage.at(2).at(0).toString(), QStringLiteral("A"));
        QCOMPARE(stage.at(3).at(0).toString(), QStringLiteral("C"));

        QVERIFY(!proxy.IsCancelled());
        // Set without telling the proxy: IsCancelled has to look at the flag on each call.
        cancelled = true;
        QVERIFY(proxy.IsCancelled());
    }

    void forwardsQueuedToAReader()
    {
        QReadWriteLock lock;
        bool cancelled = false;
        VNProgressProxy proxy(&lock, &cancelled);
        ProxyTestReaderSignals reader;
        proxy.ConnectToReader(&reader);
        QSignalSpy range(&reader, &ProxyTestReaderSignals::ReadProgressRangeChanged);
        QSignalSpy value(&reader, &ProxyTestReaderSignals::ReadProgressChanged);
        QSignalSpy stage(&reader, &ProxyTestReaderSignals::ProgressStageChanged);
        proxy.SetStage(QStringLiteral("Converting an image:"), -1);
        proxy.SetRange(0, 100);
        proxy.SetValue(42);
        // Queued: nothing arrives before the event loop runs.
        QCOMPARE(value.size(), 0);
        // Runs the event loop until the value arrives. The value was sent last and queued events
        // keep their order, so the range and the stage are there by then and need no waiting of
        // their own.
        QTRY_COMPARE(value.size(), 1);
        QCOMPARE(range.size(), 1);
        QCOMPARE(stage.size(), 1);
        QCOMPARE(value.at(0).at(0).toInt(), 42);
        QCOMPARE(stage.at(0).at(0).toString(), QStringLiteral("Converting an image:"));
    }
};

VARNEX_TEST_MAIN(tst_VNProgressProxy)
#include "tst_vnprogressproxy.moc"
