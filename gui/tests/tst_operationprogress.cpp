// The delayed progress dialogs: determinate and undetermined operations on the
// pool and the monitoring dialog fed from outside.
#include "KLOperationProgress.h"
#include "KLProgressMonitoringDlg.h"
#include "KLUndefinedOperationProgress.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace ProgressDialogsTest
{
// Selects the base class that stages() passes to RunStage; a test row can carry a value but not a
// type.
enum class Kind
{
    Determinate,
    Undefined
};

// How a gated run ends. Quick and Throwing find the gate open, PastTimeOut opens it once the
// dialog is opaque, and Cancelled leaves it shut and clicks the cancel button.
enum class Stage
{
    Quick,
    PastTimeOut,
    Cancelled,
    Throwing
};

// Work gated by a semaphore: it reports range and value, then waits for the
// test to let it go; it may throw at the end.
template<class Base>
class GatedWork : public Base
{
public:
    // Runs off the GUI thread while the test drives the dialog. It signals started, then blocks
    // until the test gives a permit. finished is set only on a normal end, so it stays false after
    // a throw and while the work is still held.
    void Process() override
    {
        started.release();
        gate.acquire();
        if (shouldThrow)
            throw std::runtime_error("gated work failed");
        finished = true;
    }
    // After a cancel, Execute has returned with Process possibly still blocked in gate.acquire.
    // The gate is therefore opened before the wait; the other way round the two would block each
    // other.
    ~GatedWork() override
    {
        // Process reads this object's members: wait here, before they die.
        gate.release(1000);
        Wait();
    }
    // Has no general body: a further base class needs its own specialisation, or the destructor
    // will not link.
    void Wait();

    QSemaphore started;
    QSemaphore gate;
    bool shouldThrow = false;
    // Atomic because the worker writes it while the test thread may read it.
    std::atomic<bool> finished{false};
};

template<>
void GatedWork<KLOperationProgress>::Wait()
{
    WaitForFinished();
}

// Does no waiting: the tests never cancel this kind, so their runs end through the work itself.
template<>
void GatedWork<KLUndefinedOperationProgress>::Wait()
{
}

// A determinate operation that reports progress and stops when rejected.
class ReportingWork : public KLOperationProgress
{
public:
    // Turns a reject into the flag that Process polls. Without it the worker would go on until the
    // destructor sets the flag.
    ReportingWork()
    {
        connect(this, &KLDialog::Rejected, this, [this] { stop = true; });
    }
    // The flag comes first because the loop in Process has no other exit; waiting before setting
    // it could last forever.
    ~ReportingWork() override
    {
        stop = true;
        WaitForFinished();
    }
    void Process() override
    {
        emit ChangeRange(0, 10);
        emit ChangedValue(7);
        // Nothing releases this gate, so tryAcquire acts as a pause of 5 ms between two looks at
        // the flag.
        while (!stop)
            gate.tryAcquire(1, 5);
        stoppedByReject = true;
    }
    QSemaphore gate;
    std::atomic<bool> stop{false};
    // Set on leaving the loop for whatever reason, so it proves a reject only if read before the
    // destructor sets stop.
    std::atomic<bool> stoppedByReject{false};
};

// Polls during a modal run; proves GUI timers fire inside Execute.
class StageWatcher : public QObject
{
public:
    // Starts the timer at once, but it fires only while an event loop runs, which here means
    // inside Execute or Exec. The dialog is used through a bare pointer, so declare the watcher
    // after it; then the watcher is destroyed first.
    explicit StageWatcher(KLOperationProgressDlg* dialog, std::function<bool()> step)
        : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this, dialog] {
            ++ticks;
            // During the delay the dialog is already visible but transparent. Any override cursor
            // counts here, whatever its shape.
            if (dialog->isVisible() && dialog->windowOpacity() < 0.01 && QApplication::overrideCursor())
                cursorWhileTransparent = true;
            if (dialog->isVisible() && dialog->windowOpacity() > 0.99)
            {
                // Sampled only at the first opaque tick, before shownAtFull is set; later cursor
                // changes do not alter it.
                if (!shownAtFull)
                    cursorWhenShown = QApplication::overrideCursor() != nullptr;
                shownAtFull = true;
            }
            // Runs after the flags are updated, so a step that reads shownAtFull sees the state of
            // this same tick. A step that returns true is dropped, while ticks and flags go on.
            if (m_step && m_step())
                m_step = nullptr;
        });
        m_timer.start(10);
    }
    int ticks = 0;
    bool cursorWhileTransparent = false;
    bool shownAtFull = false;
    bool cursorWhenShown = false;

private:
    QTimer m_timer;
    std::function<bool()> m_step;
};
} // namespace ProgressDialogsTest

using ProgressDialogsTest::GatedWork;
using ProgressDialogsTest::Kind;
using ProgressDialogsTest::ReportingWork;
using ProgressDialogsTest::Stage;
using ProgressDialogsTest::StageWatcher;

// Test columns hold their values as QVariant, which needs the enums registered. The macro has to
// stand at global scope, hence the qualified names.
Q_DECLARE_METATYPE(ProgressDialogsTest::Kind)
Q_DECLARE_METATYPE(ProgressDialogsTest::Stage)

class tst_OperationProgress : public QObject
{
    Q_OBJECT
private:
    // Runs one gated operation through a stage and checks result, visibility, opacity and cursor.
    // The inner block destroys the dialog before the last cursor checks, so these cover its
    // destructor too.
    template<class Base>
    void RunStage(Stage stage, int expectedResult)
    {
        // An outer cursor of the caller: the dialogs restore only their own.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        {
            GatedWork<Base> work;
            work.shouldThrow = stage == Stage::Throwing;
            // The permit is given before Execute, so Process passes the gate without waiting and
            // the dialog ends before it turns opaque.
            if (stage != Stage::PastTimeOut && stage != Stage::Cancelled)
                work.gate.release();
            StageWatcher watcher(&work, [&]() -> bool {
                // Holding the gate until the dialog is opaque makes this stage independent of how
                // long the time-out is.
                if (stage == Stage::PastTimeOut && work.isVisible() && work.windowOpacity() > 0.99)
                {
                    work.gate.release();
                    return true;
                }
                // The permit from started proves that Process has begun, so the click meets
                // running work. tryAcquire is used because a blocking acquire would stop the GUI
                // thread.
                if (stage == Stage::Cancelled && work.started.tryAcquire())
                {
                    // The template keyword is needed because the type of work depends on Base.
                    work.Content()->template findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
                    return true;
                }
                return false;
            });
            QCOMPARE(work.Execute(), expectedResult);
            QCOMPARE(watcher.shownAtFull, stage == Stage::PastTimeOut);
            if (stage == Stage::PastTimeOut)
            {
                QVERIFY(watcher.cursorWhileTransparent);
                // The wait cursor is gone once the dialog shows.
                QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
                QVERIFY(!watcher.cursorWhenShown || QApplication::overrideCursor()->shape() == Qt::CrossCursor);
                QVERIFY(watcher.ticks > 0);
            }
            // The dialog is transparent again once the work has ended.
            if (stage != Stage::Cancelled)
                QCOMPARE(work.windowOpacity(), 0.0);
            // In the cancelled stage the gate is still shut at this point, since only the
            // destructor opens it, so finished cannot have become true.
            QCOMPARE(bool(work.finished), stage != Stage::Throwing && stage != Stage::Cancelled);
        }
        // Exactly one cursor has to be left, the caller's cross. If the dialog had left its own
        // behind, the shape or the check after the restore would fail.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }

private slots:
    void stages_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<int>("result");
        QTest::newRow("determinate quick") << Kind::Determinate << Stage::Quick << 1;
        QTest::newRow("determinate past time-out") << Kind::Determinate << Stage::PastTimeOut << 1;
        QTest::newRow("determinate cancelled") << Kind::Determinate << Stage::Cancelled << 0;
        // A throw in the work still gives 1, the same as success; in RunStage only finished tells
        // the two apart.
        QTest::newRow("determinate throwing") << Kind::Determinate << Stage::Throwing << 1;
        QTest::newRow("undefined quick") << Kind::Undefined << Stage::Quick << 1;
        QTest::newRow("undefined past time-out") << Kind::Undefined << Stage::PastTimeOut << 1;
        QTest::newRow("undefined throwing") << Kind::Undefined << Stage::Throwing << 1;
    }

    void stages()
    {
        QFETCH(Kind, kind);
        QFETCH(Stage, stage);
        QFETCH(int, result);
        if (kind == Kind::Determinate)
            RunStage<KLOperationProgress>(stage, result);
        else
            RunStage<KLUndefinedOperationProgress>(stage, result);
    }

    void barFollowsSignalsAndRejectStopsWork()
    {
        ReportingWork work;
        StageWatcher watcher(&work, [&]() -> bool {
            // Waits until both signals of the worker have reached the bar, as 10 and 7, and only
            // then rejects.
            if (work.GetProgressMax() != 10 || work.GetProgressPos() != 7)
                return false;
            work.Reject();
            return true;
        });
        QCOMPARE(work.Execute(), 0);
        // Execute may return while the worker is still leaving its loop, so wait before reading
        // its flag.
        work.WaitForFinished();
        QVERIFY(work.stoppedByReject);
        QVERIFY(!QApplication::overrideCursor());
    }

    void escapeIsIgnored()
    {
        GatedWork<KLOperationProgress> work;
        bool stillRunningAfterEscape = false;
        // Escape goes to the dialog and to its content, as either could handle the key. Visibility
        // is read before the gate opens, and the result 1 shows that the work ended the run, not a
        // reject, which would give 0.
        QTimer::singleShot(0, &work, [&] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&work, &escape);
            QApplication::sendEvent(work.Content(), &escape);
            stillRunningAfterEscape = work.isVisible();
            work.gate.release();
        });
        QCOMPARE(work.Execute(), 1);
        QVERIFY(stillRunningAfterEscape);
    }

    void undefinedBarCyclesAndWraps()
    {
        GatedWork<KLUndefinedOperationProgress> work;
        // isVisibleTo tells whether the button would show together with the dialog; isVisible
        // would be false for any child before the dialog is shown.
        QVERIFY(!work.Content()->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->isVisibleTo(&work));
        // Below 1 is ignored: the defaults give 30 * 1000 / 40 steps.
        work.SetProgressTimeOut(0);
        int maxAtTimeOut = -1;
        int minAtTimeOut = -1;
        // The lambda refers to the watcher it is being passed to. That works because it is called
        // only by the timer, after construction is complete.
        StageWatcher watcher(&work, [&]() -> bool {
            if (!watcher.shownAtFull)
                return false;
            maxAtTimeOut = work.GetProgressMax();
            minAtTimeOut = work.GetProgressMin();
            work.gate.release();
            return true;
        });
        QCOMPARE(work.Execute(), 1);
        QCOMPARE(minAtTimeOut, 0);
        QCOMPARE(maxAtTimeOut, 750);
    }

    void undefinedBarWrapsToMinimum()
    {
        GatedWork<KLUndefinedOperationProgress> work;
        work.SetProgressTimeOut(1);
        work.SetProgressDuration(0);
        // Maximum 0: every step passes it and wraps back to 0.
        bool sawWrap = false;
        int steps = 0;
        StageWatcher watcher(&work, [&]() -> bool {
            if (!watcher.shownAtFull)
                return false;
            // Overwritten at each opaque tick, so the fifth sample, taken just before the gate
            // opens, decides the test.
            sawWrap = work.GetProgressMax() == 0 && work.GetProgressPos() == 0;
            if (++steps < 5)
                return false;
            work.gate.release();
            return true;
        });
        QCOMPARE(work.Execute(), 1);
        QVERIFY(sawWrap);
    }

    void monitoringDoneAndAutoAccept_data()
    {
        QTest::addColumn<bool>("viaDone");
        QTest::addColumn<int>("result");
        // 2 is neither the accept nor the reject value, so it shows that Exec hands on the number
        // given to Done.
        QTest::newRow("Done(2)") << true << 2;
        QTest::newRow("bar at maximum") << false << 1;
    }

    void monitoringDoneAndAutoAccept()
    {
        QFETCH(bool, viaDone);
        QFETCH(int, result);
        KLProgressMonitoringDlg dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
            // The range comes first, so that position 10 is the maximum and closes the dialog by
            // itself.
            dialog.SetProgressRange(0, 10);
            if (viaDone)
                dialog.Done(2);
            else
                dialog.SetProgressPos(10);
        });
        QCOMPARE(dialog.Exec(), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowOpacity(), 0.0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void monitoringShowsAfterTimeOut()
    {
        KLProgressMonitoringDlg dialog;
        dialog.SetProgressRange(0, 100);
        dialog.SetProgressPos(40);
        int minWhenShown = -1;
        StageWatcher watcher(&dialog, [&]() -> bool {
            if (!watcher.shownAtFull)
                return false;
            minWhenShown = dialog.GetProgressMin();
            dialog.Done(3);
            return true;
        });
        QCOMPARE(dialog.Exec(), 3);
        QVERIFY(watcher.cursorWhileTransparent);
        QVERIFY(!watcher.cursorWhenShown);
        // The lower end of the bar has moved from 0 to the position reached before the dialog was
        // shown, here 40.
        QCOMPARE(minWhenShown, 40);
        QVERIFY(!dialog.isVisible());
    }

    void autoAcceptOnlyWhereOn()
    {
        // At its maximum the operation dialog keeps the result 0, because its end is decided by
        // the work. The monitoring dialog below accepts itself, even without a running Exec.
        GatedWork<KLOperationProgress> work;
        work.SetProgressRange(0, 5);
        work.SetProgressPos(5);
        QCOMPARE(work.Result(), 0);
        KLProgressMonitoringDlg dialog;
        dialog.SetProgressRange(0, 5);
        QSignalSpy accepted(&dialog, &KLDialog::Accepted);
        dialog.SetProgressPos(5);
        QCOMPARE(accepted.count(), 1);
    }
};

VARNEX_TEST_MAIN(tst_OperationProgress)
#include "tst_operationprogress.moc"
