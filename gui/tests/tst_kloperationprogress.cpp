// The long-operation dialog: work on the pool, the cancel button, waiting.
#include "KLOperationProgress.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <atomic>

namespace OperationProgressTest
{
// Work whose end the test controls: with a gate, Process blocks until the test releases it, so the
// dialog can be checked while the pool thread is still busy.
class OperationProgressProbe : public KLOperationProgress
{
public:
    // The work waits for release when gate is set.
    explicit OperationProgressProbe(QSemaphore* gate = nullptr)
        : m_gate(gate)
    {
    }
    void Process() override
    {
        // Execute is called on the GUI thread, so a different current thread shows that the work
        // was moved off it.
        onPool = QThread::currentThread() != qApp->thread();
        if (m_gate)
            m_gate->acquire();
        // Set last: while this is false, gated work has not passed the semaphore.
        finished = true;
    }
    // Atomic because the worker writes the flags while the test thread reads them.
    std::atomic<bool> onPool{false};
    std::atomic<bool> finished{false};

private:
    // Borrowed, so it must outlive the work that waits on it.
    QSemaphore* m_gate;
};
} // namespace OperationProgressTest
using OperationProgressTest::OperationProgressProbe;

class tst_KLOperationProgress : public QObject
{
    Q_OBJECT
private slots:
    void quickWorkIsAccepted()
    {
        OperationProgressProbe operation;
        QCOMPARE(operation.Execute(), 1);
        QVERIFY(operation.finished);
        QVERIFY(operation.onPool);
        operation.WaitForFinished();
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelRejectsWhileWorkRuns()
    {
        QSemaphore gate;
        auto* operation = new OperationProgressProbe(&gate);
        // Execute blocks the test, so the click comes from a timer that fires in the event loop
        // Execute runs.
        QTimer::singleShot(20, [operation] {
            operation->Content()->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
        });
        QCOMPARE(operation->Execute(), 0);
        QVERIFY(!operation->finished);
        // Must come before the wait, which would otherwise hang on work still blocked in acquire.
        gate.release();
        operation->WaitForFinished();
        QVERIFY(operation->finished);
        // Deleted after the work has ended, since Process writes to the members.
        delete operation;
        QVERIFY(!QApplication::overrideCursor());
    }

    void progressSlots()
    {
        OperationProgressProbe operation;
        operation.SetProgressRange(0, 100);
        operation.SetProgressPos(100);
        operation.SetProgressLabel(QStringLiteral("Reading an image:"));
        QCOMPARE(operation.GetProgressMax(), 100);
        QCOMPARE(operation.GetProgressPos(), 100);
        QCOMPARE(operation.GetProgressLabel(), QStringLiteral("Reading an image:"));
        // Auto-accept is off for an operation: reaching the maximum closes nothing.
        QCOMPARE(operation.Result(), 0);
    }
};

VARNEX_TEST_MAIN(tst_KLOperationProgress)
#include "tst_kloperationprogress.moc"
