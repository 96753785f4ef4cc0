// The floating-content frame of the move tool: the lift posted by Begin,
// coalesced posted moves on the worker, Flush, the work ahead of a finish,
// the forwarding thread and its failure signals.

#include "WorkerTestSupport.h"
#include "movetoolprivate/CopyPasteBase.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <future>
#include <stdexcept>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Whether the thread tid of this process sleeps, as the kernel reports it.
bool CopyPasteThreadSleeps(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the command name, which is in parentheses.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && line.size() > end + 2 && line.at(end + 2) == 'S';
}

// Where the lift stands among the recorded points.
const QPoint LiftMark(-9, -9);

// Records every MoveTo; a gated point makes MoveTo wait until opened; a
// failing point returns false, a throwing point throws an int. Begin posts
// the lift when asked, recorded as LiftMark; a failing lift throws after it.
// The work ahead of a finish is counted.
class RecordingMoveObject : public CopyPasteBase
{
public:
    bool Begin(VNDocumentView* view, int) override
    {
        m_view = view;
        bound = true;
        if (lifting)
            PostLift();
        return true;
    }
    void Lift() override
    {
        {
            QMutexLocker lock(&mutex);
            points << LiftMark;
        }
        if (failingLift)
            throw std::runtime_error("lift");
    }
    bool Finish(KeloUndoStack*) override
    {
        bound = false;
        return true;
    }
    bool Rollback() override
    {
        bound = false;
        return true;
    }
    bool MoveTo(const QPoint& point) override
    {
        if (point == gated)
        {
            entered.release();
            gate.acquire();
        }
        if (!bound)
            return true;
        {
            QMutexLocker lock(&mutex);
            points << point;
        }
        moved.release();
        if (point == failing)
            return false;
        if (point == throwing)
            throw 7;
        return true;
    }
    void EndDrag() override
    {
        ++endDrags;
        if (throwOnEndDrag)
            throw 3;
    }
    void PrepareFinish() override { ++prepares; }
    QList<QPoint> Points()
    {
        QMutexLocker lock(&mutex);
        return points;
    }

    QMutex mutex;
    QList<QPoint> points;
    std::atomic<bool> bound{true};
    QPoint gated{-1000, -1000};
    QPoint failing{-2000, -2000};
    QPoint throwing{-3000, -3000};
    QSemaphore entered;
    QSemaphore gate;
    QSemaphore moved;
    std::atomic<int> endDrags{0};
    std::atomic<int> prepares{0};
    bool throwOnEndDrag = false;
    bool lifting = false;
    bool failingLift = false;
};

// Holds a move event the worker has taken off its queue until opened.
class CopyPasteHoldingFilter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (int(event->type()) == CopyPasteBase::MoveEvent::EventType)
        {
            taken.release();
            gate.acquire();
        }
        return false;
    }
    QSemaphore taken;
    QSemaphore gate;
};
}

class tst_CopyPasteBase : public QObject
{
    Q_OBJECT
private slots:
    void moveEventCarriesPoint();
    void liftRunsBeforeTheMoves_data();
    void liftRunsBeforeTheMoves();
    void postedMovesCoalesce();
    void flushWaitsForRunningMoveAndDropsPending();
    void flushSkipsMoveAlreadyTaken();
    void nullObjectThread();
    void failuresSignalOncePerFailure();
    void moveNowRunsOnCaller();
    void endDragRunsOnceAfterTheMoves_data();
    void endDragRunsOnceAfterTheMoves();
    void endDragFailures_data();
    void endDragFailures();
    void workAheadRunsOnlyWhenAsked_data();
    void workAheadRunsOnlyWhenAsked();
};

void tst_CopyPasteBase::moveEventCarriesPoint()
{
    CopyPasteBase::MoveEvent event(QPoint(3, -4));
    QCOMPARE(int(event.type()), 1001);
    QCOMPARE(event.GetPoint(), QPoint(3, -4));
}

void tst_CopyPasteBase::liftRunsBeforeTheMoves_data()
{
    QTest::addColumn<bool>("flushed");
    QTest::addColumn<bool>("failing");
    for (bool flushed : {false, true})
        for (bool failing : {false, true})
            QTest::addRow("%s, %s", flushed ? "by a flush while the worker is busy" : "on the worker",
                          failing ? "failing" : "lifted")
                << flushed << failing;
}

// The lift Begin posts runs before every move posted after Begin, on the
// worker or by a flush that finds the worker busy. A failed lift is announced
// once; the moves and the end of the drag after it move nothing, and the end
// of the drag is still announced.
void tst_CopyPasteBase::liftRunsBeforeTheMoves()
{
    QFETCH(bool, flushed);
    QFETCH(bool, failing);
    auto* object = new RecordingMoveObject;
    object->lifting = true;
    object->failingLift = failing;
    CopyPasteThread thread(object, nullptr);
    QSignalSpy failures(&thread, &CopyPasteThread::LiftFailed);
    QSignalSpy ended(&thread, &CopyPasteThread::DragEnded);
    auto* filter = new CopyPasteHoldingFilter;
    const auto cleanup = qScopeGuard([&] {
        filter->gate.release(100);
        thread.Flush();
        object->removeEventFilter(filter);
        filter->deleteLater();
    });
    if (flushed)
    {
        filter->moveToThread(&thread);
        object->installEventFilter(filter);
        // The worker holds a move posted before Begin: the flush finds the
        // lift still waiting and runs it itself.
        thread.PostMove(QPoint(1, 1));
        QVERIFY(filter->taken.tryAcquire(1, 5000));
    }
    QVERIFY(thread.Begin(nullptr, 1));
    thread.PostMove(QPoint(2, 2));
    if (flushed)
    {
        thread.Flush();
        QCOMPARE(object->Points(), QList<QPoint>{LiftMark});
        filter->gate.release(100);
        thread.PostMove(QPoint(2, 2));
    }
    if (!failing)
        QVERIFY(object->moved.tryAcquire(1, 5000));
    thread.PostEndDrag(QPoint(3, 3));
    QVERIFY(ended.wait(5000));
    thread.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), failing ? 1 : 0);
    QCOMPARE(object->endDrags.load(), failing ? 0 : 1);
    const QList<QPoint> expected =
        failing ? QList<QPoint>{LiftMark} : QList<QPoint>{LiftMark, QPoint(2, 2), QPoint(3, 3)};
    QCOMPARE(object->Points(), expected);
    // A move run on the caller after a failed lift moves nothing either.
    QVERIFY(thread.MoveNow(QPoint(4, 4)));
    QCOMPARE(object->Points().size(), expected.size() + (failing ? 0 : 1));
}

void tst_CopyPasteBase::postedMovesCoalesce()
{
    auto* object = new RecordingMoveObject;
    object->gated = QPoint(1, 1);
    CopyPasteThread thread(object, nullptr);
    QVERIFY(thread.Begin(nullptr, 1));
    thread.PostMove(QPoint(1, 1));
    QVERIFY(object->entered.tryAcquire(1, 5000));
    thread.PostMove(QPoint(2, 2));
    thread.PostMove(QPoint(3, 3));
    thread.PostMove(QPoint(4, 4));
    object->gate.release();
    QVERIFY(object->moved.tryAcquire(2, 5000));
    QTRY_COMPARE(object->Points(), (QList<QPoint>{QPoint(1, 1), QPoint(4, 4)}));
    thread.Flush();
    QCOMPARE(object->Points().size(), 2);
}

void tst_CopyPasteBase::flushWaitsForRunningMoveAndDropsPending()
{
    auto* object = new RecordingMoveObject;
    object->gated = QPoint(1, 1);
    CopyPasteThread thread(object, nullptr);
    thread.PostMove(QPoint(1, 1));
    QVERIFY(object->entered.tryAcquire(1, 5000));
    thread.PostMove(QPoint(2, 2));
    std::atomic<pid_t> flusher{0};
    std::future<void> flushed = std::async(std::launch::async, [&] {
        flusher = pid_t(::syscall(SYS_gettid));
        object->Flush();
    });
    // The flush has dropped the pending move once it sleeps: the running
    // move's lock is the only one it can wait for.
    QTRY_VERIFY_WITH_TIMEOUT(flusher != 0 && CopyPasteThreadSleeps(flusher), VARNEX_TRY_TIMEOUT_MS);
    QCOMPARE(flushed.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    object->gate.release();
    QCOMPARE(flushed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    QCOMPARE(object->Points(), QList<QPoint>{QPoint(1, 1)});
    // The worker still answers later posts.
    thread.PostMove(QPoint(5, 5));
    QVERIFY(object->moved.tryAcquire(2, 5000));
    QCOMPARE(object->Points(), (QList<QPoint>{QPoint(1, 1), QPoint(5, 5)}));
}

void tst_CopyPasteBase::flushSkipsMoveAlreadyTaken()
{
    auto* object = new RecordingMoveObject;
    CopyPasteThread thread(object, nullptr);
    CopyPasteHoldingFilter* filter = new CopyPasteHoldingFilter;
    filter->moveToThread(&thread);
    object->installEventFilter(filter);
    thread.PostMove(QPoint(9, 9));
    QVERIFY(filter->taken.tryAcquire(1, 5000));
    thread.Flush();
    QVERIFY(thread.Finish(nullptr));
    object->bound = true; // a move that ran now would be recorded
    filter->gate.release();
    // A later post is handled, so the held one has been dealt with by then.
    thread.PostMove(QPoint(10, 10));
    QVERIFY(filter->taken.tryAcquire(1, 5000));
    filter->gate.release();
    QVERIFY(object->moved.tryAcquire(1, 5000));
    QCOMPARE(object->Points(), QList<QPoint>{QPoint(10, 10)});
    thread.Flush();
    object->removeEventFilter(filter);
    filter->deleteLater();
}

void tst_CopyPasteBase::nullObjectThread()
{
    CopyPasteThread thread(nullptr, nullptr);
    QSignalSpy exceptions(&thread, &CopyPasteThread::UnexpectedException);
    QVERIFY(!thread.Begin(nullptr, 1));
    QVERIFY(!thread.Finish(nullptr));
    QVERIFY(!thread.Rollback());
    QVERIFY(!thread.MoveNow(QPoint(1, 1)));
    thread.PostMove(QPoint(1, 1));
    thread.PostEndDrag(QPoint(1, 1));
    thread.Flush();
    thread.DisconnectFailures();
    QVERIFY(thread.isRunning());
    QCOMPARE(exceptions.count(), 0);
}

void tst_CopyPasteBase::failuresSignalOncePerFailure()
{
    auto* object = new RecordingMoveObject;
    object->failing = QPoint(6, 6);
    object->throwing = QPoint(7, 7);
    CopyPasteThread thread(object, nullptr);
    QSignalSpy exceptions(&thread, &CopyPasteThread::UnexpectedException);
    QSignalSpy errors(&thread, &CopyPasteThread::UnexpectedError);
    thread.PostMove(QPoint(6, 6));
    QVERIFY(exceptions.wait(5000));
    QCOMPARE(exceptions.count(), 1);
    QCOMPARE(exceptions.at(0).at(0).value<CopyPasteThread*>(), &thread);
    QVERIFY(object->bound);
    thread.PostMove(QPoint(8, 8));
    QVERIFY(object->moved.tryAcquire(2, 5000));
    thread.PostMove(QPoint(7, 7));
    QVERIFY(errors.wait(5000));
    thread.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(exceptions.count(), 1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<CopyPasteThread*>(), &thread);

    // Cut links: a later failure reaches nobody.
    thread.DisconnectFailures();
    thread.PostMove(QPoint(6, 6));
    QVERIFY(object->moved.tryAcquire(1, 5000));
    thread.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(exceptions.count(), 1);
}

void tst_CopyPasteBase::moveNowRunsOnCaller()
{
    auto* object = new RecordingMoveObject;
    object->failing = QPoint(6, 6);
    object->throwing = QPoint(7, 7);
    CopyPasteThread thread(object, nullptr);
    QSignalSpy errors(&thread, &CopyPasteThread::UnexpectedError);
    QVERIFY(thread.MoveNow(QPoint(2, 3)));
    QCOMPARE(object->Points(), QList<QPoint>{QPoint(2, 3)});
    QVERIFY(!thread.MoveNow(QPoint(6, 6)));
    QCOMPARE(errors.count(), 0);
    QVERIFY(!thread.MoveNow(QPoint(7, 7)));
    QVERIFY(errors.wait(5000));
    QCOMPARE(errors.count(), 1);
}

void tst_CopyPasteBase::endDragRunsOnceAfterTheMoves_data()
{
    QTest::addColumn<bool>("flushed");
    QTest::newRow("on the worker") << false;
    QTest::newRow("by a flush while the worker is busy") << true;
}

// The end of a drag comes after the move in progress and takes the place of
// a move still waiting; a flush meanwhile runs it itself before it returns.
// Either way it runs and is announced once.
void tst_CopyPasteBase::endDragRunsOnceAfterTheMoves()
{
    QFETCH(bool, flushed);
    auto* object = new RecordingMoveObject;
    object->gated = QPoint(1, 1);
    CopyPasteThread thread(object, nullptr);
    QSignalSpy ended(&thread, &CopyPasteThread::DragEnded);
    thread.PostMove(QPoint(1, 1));
    QVERIFY(object->entered.tryAcquire(1, 5000));
    thread.PostMove(QPoint(2, 2));
    thread.PostEndDrag(QPoint(3, 3));
    QCOMPARE(object->endDrags.load(), 0);
    std::future<void> flush;
    if (flushed)
    {
        flush = std::async(std::launch::async, [&] { thread.Flush(); });
        QCOMPARE(flush.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    object->gate.release();
    if (flushed)
    {
        QCOMPARE(flush.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        QCOMPARE(object->endDrags.load(), 1);
    }
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).value<CopyPasteThread*>(), &thread);
    QCOMPARE(object->Points(), (QList<QPoint>{QPoint(1, 1), QPoint(3, 3)}));
    QCOMPARE(object->endDrags.load(), 1);
    thread.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(object->endDrags.load(), 1);
    QCOMPARE(ended.count(), 1);
}

void tst_CopyPasteBase::endDragFailures_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("throwOnEndDrag");
    QTest::addColumn<bool>("error");
    QTest::newRow("failed move") << QPoint(6, 6) << false << false;
    QTest::newRow("throwing move") << QPoint(7, 7) << false << true;
    QTest::newRow("throwing end") << QPoint(2, 2) << true << true;
}

// A failed end of drag is reported as a failed move would be, and never as
// ended.
void tst_CopyPasteBase::endDragFailures()
{
    QFETCH(QPoint, point);
    QFETCH(bool, throwOnEndDrag);
    QFETCH(bool, error);
    auto* object = new RecordingMoveObject;
    object->failing = QPoint(6, 6);
    object->throwing = QPoint(7, 7);
    object->throwOnEndDrag = throwOnEndDrag;
    CopyPasteThread thread(object, nullptr);
    QSignalSpy exceptions(&thread, &CopyPasteThread::UnexpectedException);
    QSignalSpy errors(&thread, &CopyPasteThread::UnexpectedError);
    QSignalSpy ended(&thread, &CopyPasteThread::DragEnded);
    thread.PostEndDrag(point);
    QVERIFY((error ? errors : exceptions).wait(5000));
    thread.Flush();
    QCoreApplication::processEvents();
    QCOMPARE(errors.count(), error ? 1 : 0);
    QCOMPARE(exceptions.count(), error ? 0 : 1);
    QCOMPARE(ended.count(), 0);
}

void tst_CopyPasteBase::workAheadRunsOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("prepares");
    QTest::newRow("not asked") << QString() << 0;
    QTest::newRow("asked") << QStringLiteral("alone") << 1;
    QTest::newRow("asked, then flushed") << QStringLiteral("flush") << 0;
    QTest::newRow("asked, then moved") << QStringLiteral("move") << 0;
    QTest::newRow("asked after a failed lift") << QStringLiteral("failed lift") << 0;
}

// The end of a drag does not start the work ahead of a finish by itself: the
// flush that follows its announcement would wait for it. Asked for after
// that flush, it runs on the worker, unless a flush or a move comes before it
// starts or the lift has failed.
void tst_CopyPasteBase::workAheadRunsOnlyWhenAsked()
{
    QFETCH(QString, asked);
    QFETCH(int, prepares);
    auto* object = new RecordingMoveObject;
    object->lifting = true;
    object->failingLift = asked == QLatin1String("failed lift");
    CopyPasteThread thread(object, nullptr);
    QSignalSpy ended(&thread, &CopyPasteThread::DragEnded);
    QVERIFY(thread.Begin(nullptr, 1));
    thread.PostEndDrag(QPoint(3, 3));
    QVERIFY(ended.wait(5000));
    QVERIFY(WorkerTest::WaitForWorker(&thread));
    QCOMPARE(object->prepares.load(), 0);
    thread.Flush();
    QSemaphore gate;
    if (!asked.isEmpty())
    {
        // The worker is held until the question and what follows it are
        // posted.
        auto* holder = new QObject;
        holder->moveToThread(&thread);
        QMetaObject::invokeMethod(holder, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        thread.PostPrepareFinish();
        if (asked == QLatin1String("flush"))
            thread.Flush();
        else if (asked == QLatin1String("move"))
            thread.PostMove(QPoint(4, 4));
        gate.release();
        holder->deleteLater();
    }
    QVERIFY(WorkerTest::WaitForWorker(&thread));
    QCOMPARE(object->prepares.load(), prepares);
    QCOMPARE(object->endDrags.load(), object->failingLift ? 0 : 1);
}

VARNEX_TEST_MAIN(tst_CopyPasteBase)
#include "tst_copypastebase.moc"
