// The document lock and the view lock of a view tool, as written and as
// mended: a tool gives back exactly what it locked, also after a change of
// the active view, and a destroyed tool gives back both.
#include "ViewToolTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

namespace ViewToolLocksTest
{
using ViewToolTest::RecordingTool;
using ViewToolTest::ShownDocument;

// Two shown documents, one handle and two tools that share it. Members are destroyed in reverse
// order, so the tools go before their owner and leave its list of children; declared the other way
// round, the owner would delete them a second time. The fixture stands before a and b because both
// are built from it.
struct LocksBench
{
    LocksBench()
        : a(fixture, QPoint(0, 0))
        , b(fixture, QPoint(420, 0))
    {
        tool->Initialize(&owner);
        other->Initialize(&owner);
        // Both tools start on A through the same handle, which is what lets one tool's view lock
        // stand in the other's way.
        ViewToolTest::Retarget(handle, Tools(), a.widget.get());
    }
    // The pointers are read at each call, so after tool.reset() the first entry is null.
    QList<KLViewToolBase*> Tools() { return {tool.get(), other.get()}; }

    ViewToolTest::Managers managers;
    DocumentFixture fixture;
    ShownDocument a;
    ShownDocument b;
    IDocumentView handle;
    QObject owner;
    std::unique_ptr<RecordingTool> tool = std::make_unique<RecordingTool>(QStringLiteral("Tool"));
    std::unique_ptr<RecordingTool> other = std::make_unique<RecordingTool>(QStringLiteral("Other"), 1);
};

// Announces one debug message and must run before the call that logs it; QtTest fails the test
// function if the message never comes. The doubled escapes come down to one backslash in the
// matched text. The wanted text is escaped, so its full stop matches only a full stop, and the end
// anchor refuses anything after it.
void ExpectLog(const char* text)
{
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("file=\"src\\\\KLViewToolBase\"\\. ")
                                            + QRegularExpression::escape(QLatin1String(text)) + QLatin1Char('$')));
}
} // namespace ViewToolLocksTest

using ViewToolLocksTest::LocksBench;
using ViewToolLocksTest::ExpectLog;

class tst_ViewToolLocks : public QObject
{
    Q_OBJECT
private slots:
    // Steps: LD/UD the tool locks or unlocks the document, X/Y another party
    // locks or unlocks it, N the tool loses its handle; "-" for a step
    // without answer.
    void documentLock_data()
    {
        QTest::addColumn<QStringList>("steps");
        // One answer per step, in the same order: "1" or "0" is what the tool returned.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("logged");
        QTest::newRow("lock") << QStringList{"LD"} << QStringList{"1"} << true << QString();
        // A second lock by the holder succeeds without a second taking.
        QTest::newRow("lock twice") << QStringList{"LD", "LD"} << QStringList{"1", "1"} << true << QString();
        // The tool did not take this lock, so it is refused although the document is locked, and
        // the other party's lock stays.
        QTest::newRow("locked by another") << QStringList{"X", "LD"} << QStringList{"-", "0"} << true << QString();
        QTest::newRow("unlock unheld") << QStringList{"UD"} << QStringList{"1"} << false << QString();
        // Nothing held means nothing to give back, which counts as success, but the other party's
        // lock must survive it.
        QTest::newRow("unlock unheld, locked by another")
            << QStringList{"X", "UD"} << QStringList{"-", "1"} << true << QString();
        QTest::newRow("lock, unlock") << QStringList{"LD", "UD", "UD"} << QStringList{"1", "1", "1"} << false
                                      << QString();
        // The tool still believes it holds the lock when UD runs; it finds the document free, logs
        // that and answers 1.
        QTest::newRow("unlocked externally") << QStringList{"LD", "Y", "UD"} << QStringList{"1", "-", "1"} << false
                                             << QStringLiteral("Document externally unlocked.");
        // The failed give-back has to clear the tool's own record too. If it did not, the second
        // LD would pass for a repeated lock and the document would end unlocked.
        QTest::newRow("relock after external unlock") << QStringList{"LD", "Y", "UD", "LD"}
                                                      << QStringList{"1", "-", "1", "1"} << true
                                                      << QStringLiteral("Document externally unlocked.");
        QTest::newRow("lock without handle") << QStringList{"N", "LD"} << QStringList{"-", "0"} << false << QString();
        // The tool remembers which document it locked, so the unlock reaches it even when the
        // handle is gone. The view lock behaves differently, see viewLock_data.
        QTest::newRow("unlock without handle") << QStringList{"LD", "N", "UD"} << QStringList{"1", "-", "1"} << false
                                               << QString();
    }

    void documentLock()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        QFETCH(bool, locked);
        QFETCH(QString, logged);
        LocksBench bench;
        KLDocumentInterface* document = bench.a.document;
        // Created after the bench, so signals from the set-up are not counted.
        QSignalSpy follows(bench.tool.get(), &KLViewToolBase::CurrentDocumentLocked);
        if (!logged.isEmpty())
            ExpectLog(logged.toLatin1().constData());
        QStringList got;
        // A step name that matches no branch adds no answer, so a typing error in a row shows up
        // as a shorter list in the comparison below. In the branches with a comma the call runs
        // first and the dash is added after it.
        for (const QString& step : steps)
        {
            if (step == QLatin1String("LD"))
                got << QString::number(int(bench.tool->LockDocument()));
            else if (step == QLatin1String("UD"))
                got << QString::number(int(bench.tool->UnlockDocument()));
            else if (step == QLatin1String("X"))
                document->Lock(), got << QStringLiteral("-");
            else if (step == QLatin1String("Y"))
                document->Unlock(), got << QStringLiteral("-");
            else if (step == QLatin1String("N"))
                bench.tool->SetDocumentView(nullptr), got << QStringLiteral("-");
        }
        QCOMPARE(got, answers);
        // Asked of the document itself, not of the tool, so a wrong record in the tool cannot hide
        // a lock left behind.
        QCOMPARE(document->GetLockState(), locked);
        // Every lock and unlock of the current document is followed, whoever
        // takes it, while the tool has the view.
        if (!steps.contains(QStringLiteral("N")))
        {
            // A document that ends locked must have caused a signal. Rows such as "unlock unheld"
            // change nothing and may leave the spy empty.
            QVERIFY(!follows.isEmpty() || !locked);
            // Only the last signal is compared. For LD, Y, UD, LD it has to carry true, the state
            // after the relock.
            if (!follows.isEmpty())
                QCOMPARE(follows.last().at(0).toBool(), locked);
        }
    }

    // Steps: LV/UV the tool locks or unlocks the view, OL another tool locks
    // it, HU the handle is unlocked directly, R the handle is re-targeted to
    // the same view as the container does, N the tool loses its handle.
    void viewLock_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("answers");
        // The complete state value of the handle: 1 while a tool holds the view lock, 0 when it is
        // free.
        QTest::addColumn<quint64>("state");
        QTest::addColumn<QString>("logged");
        QTest::newRow("lock") << QStringList{"LV"} << QStringList{"1"} << quint64(1) << QString();
        QTest::newRow("lock twice") << QStringList{"LV", "LV"} << QStringList{"1", "1"} << quint64(1) << QString();
        QTest::newRow("held by another tool") << QStringList{"OL", "LV"} << QStringList{"-", "0"} << quint64(1)
                                              << QString();
        QTest::newRow("unlock unheld") << QStringList{"UV"} << QStringList{"1"} << quint64(0) << QString();
        QTest::newRow("unlock unheld, held by another")
            << QStringList{"OL", "UV"} << QStringList{"-", "1"} << quint64(1) << QString();
        QTest::newRow("lock, unlock") << QStringList{"LV", "UV", "UV"} << QStringList{"1", "1", "1"} << quint64(0)
                                      << QString();
        // HU goes past the tool, which therefore still counts itself as holder when UV runs.
        QTest::newRow("unlocked externally") << QStringList{"LV", "HU", "UV"} << QStringList{"1", "-", "1"}
                                             << quint64(0) << QStringLiteral("View externally unlocked.");
        // Re-targeting frees the view lock even when the widget stays the same, so the tool's
        // later unlock finds it gone, as after HU.
        QTest::newRow("after a change of sub-window") << QStringList{"LV", "R", "UV"} << QStringList{"1", "-", "1"}
                                                      << quint64(0) << QStringLiteral("View externally unlocked.");
        // The other tool takes the lock that R freed. The first tool's late unlock must not clear
        // it, hence state 1 at the end.
        QTest::newRow("another tool's lock after the change")
            << QStringList{"LV", "R", "OL", "UV"} << QStringList{"1", "-", "-", "1"} << quint64(1)
            << QStringLiteral("View externally unlocked.");
        QTest::newRow("lock without handle") << QStringList{"N", "LV"} << QStringList{"-", "0"} << quint64(0)
                                             << QString();
        // The view lock lives in the handle, so without one the tool cannot reach it: the unlock
        // answers 0 and the handle stays at 1.
        QTest::newRow("unlock without handle") << QStringList{"LV", "N", "UV"} << QStringList{"1", "-", "0"}
                                               << quint64(1) << QString();
    }

    // Works like documentLock, but the final state is read from the handle. When the lock ends
    // free and the tool still has its handle, the tool takes the lock once more to show that no
    // stale record is left.
    void viewLock()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        QFETCH(quint64, state);
        QFETCH(QString, logged);
        LocksBench bench;
        if (!logged.isEmpty())
            ExpectLog(logged.toLatin1().constData());
        // For OL the list gets a dash only if the other tool really got the lock; a refusal adds a
        // text that no row expects, so a broken premise fails the row.
        QStringList got;
        for (const QString& step : steps)
        {
            if (step == QLatin1String("LV"))
                got << QString::number(int(bench.tool->LockView()));
            else if (step == QLatin1String("UV"))
                got << QString::number(int(bench.tool->UnlockView()));
            else if (step == QLatin1String("OL"))
                got << (bench.other->LockView() ? QStringLiteral("-") : QStringLiteral("other refused"));
            else if (step == QLatin1String("HU"))
                bench.handle.Unlock(nullptr), got << QStringLiteral("-");
            else if (step == QLatin1String("R"))
                ViewToolTest::Retarget(bench.handle, bench.Tools(), bench.a.widget.get()), got << QStringLiteral("-");
            else if (step == QLatin1String("N"))
                bench.tool->SetDocumentView(nullptr), got << QStringLiteral("-");
        }
        QCOMPARE(got, answers);
        QCOMPARE(bench.handle.GetState(), state);
        // The tool holds the view lock iff LockView now answers without
        // taking the bit; a released tool can take it once it is free.
        if (state == 0 && bench.tool->GetDocumentView())
        {
            QVERIFY(bench.tool->LockView());
            // A tool that wrongly thought itself the holder would answer true above and leave the
            // state at 0, so the state is compared as well.
            QCOMPARE(bench.handle.GetState(), quint64(1));
        }
    }

    // Locked on A, switched to B (B free or locked by another party): the
    // unlock frees A and leaves B as it was; the tool follows B's lock signals.
    void lockSurvivesViewChange_data()
    {
        QTest::addColumn<bool>("otherLocksB");
        QTest::newRow("B free") << false;
        QTest::newRow("B locked by another") << true;
    }

    void lockSurvivesViewChange()
    {
        QFETCH(bool, otherLocksB);
        LocksBench bench;
        QVERIFY(bench.tool->LockDocument());
        QVERIFY(bench.tool->LockView());
        // From here on the tool's document lock belongs to A while its current document is B, and
        // the handle's view lock has been freed by the move.
        ViewToolTest::Retarget(bench.handle, bench.Tools(), bench.b.widget.get());
        // Created after the move, so only signals that reach the tool as a follower of B are
        // counted.
        QSignalSpy follows(bench.tool.get(), &KLViewToolBase::CurrentDocumentLocked);
        if (otherLocksB)
        {
            QVERIFY(bench.b.document->Lock());
            // Succeeds only because the move to B has freed the lock that the first tool took on
            // A.
            QVERIFY(bench.other->LockView());
            QCOMPARE(follows.count(), 1);
        }
        // Must go to the document that was locked, not to the current one. With B locked by
        // another party, an unlock of the current document would free B and leave A locked.
        QVERIFY(bench.tool->UnlockDocument());
        QVERIFY(!bench.a.document->GetLockState());
        QCOMPARE(bench.b.document->GetLockState(), otherLocksB);
        // A's unlock is not B's: the tool no longer follows A.
        QCOMPARE(follows.count(), otherLocksB ? 1 : 0);

        // Expected in both rows: the first tool's lock was lost in the move, whether or not
        // another tool has taken it since.
        ExpectLog("View externally unlocked.");
        QVERIFY(bench.tool->UnlockView());
        // Only the other tool's lock may remain, so 1 if it took one and 0 if not.
        QCOMPARE(bench.handle.GetState(), quint64(otherLocksB ? 1 : 0));
    }

    void lockedDocumentDestroyedFirst()
    {
        LocksBench bench;
        QVERIFY(bench.tool->LockDocument());
        ViewToolTest::Retarget(bench.handle, bench.Tools(), bench.b.widget.get());
        // The tool still has A on record as locked when A goes, so the unlock below must notice
        // that the document no longer exists.
        bench.a.Destroy();
        ExpectLog("Document externally unlocked.");
        QVERIFY(bench.tool->UnlockDocument());
        // B is the current document by now and must not be touched by the unlock meant for A.
        QVERIFY(!bench.b.document->GetLockState());

        // The handle's own widget destroyed under a locked tool.
        QVERIFY(bench.tool->LockDocument());
        QVERIFY(bench.tool->LockView());
        bench.b.Destroy();
        // The handle itself is still set, but view and document have to answer null instead of the
        // addresses of destroyed objects.
        QCOMPARE(bench.tool->GetView(), static_cast<VNDocumentView*>(nullptr));
        QCOMPARE(bench.tool->GetDocument(), static_cast<KLDocumentInterface*>(nullptr));
        ExpectLog("Document externally unlocked.");
        QVERIFY(bench.tool->UnlockDocument());
        // The view lock is kept by the handle and not by the widget, so it can still be given back
        // after the widget's end.
        QVERIFY(bench.tool->UnlockView());
        QCOMPARE(bench.handle.GetState(), quint64(0));
    }

    void destroyedToolReleasesBothLocks()
    {
        LocksBench bench;
        QVERIFY(bench.tool->LockDocument());
        QVERIFY(bench.tool->LockView());
        // Watches A's view, which the bench keeps alive beyond the tool, so a signal sent from the
        // tool's destructor is seen.
        QSignalSpy viewUnlocked(bench.a.View(), &VNDocumentView::Unlocked);
        // No unlock call comes before this; the destructor alone has to give back both locks.
        bench.tool.reset();
        QVERIFY(!bench.a.document->GetLockState());
        QCOMPARE(bench.handle.GetState(), quint64(0));
        QCOMPARE(viewUnlocked.count(), 1);
        // The freed lock can be taken again, so nothing of the dead tool's hold remains in the
        // handle.
        QVERIFY(bench.other->LockView());
    }

    void destroyedToolAfterViewChange()
    {
        LocksBench bench;
        QVERIFY(bench.tool->LockDocument());
        QVERIFY(bench.tool->LockView());
        ViewToolTest::Retarget(bench.handle, bench.Tools(), bench.b.widget.get());
        // Now both locks around B belong to others, while the first tool still has A's document
        // and a lost view lock on record.
        QVERIFY(bench.other->LockView());
        QVERIFY(bench.b.document->Lock());
        ExpectLog("View externally unlocked.");
        // The destructor follows the same rules as the explicit unlocks: it frees A, logs the lost
        // view lock and leaves B's locks alone.
        bench.tool.reset();
        QVERIFY(!bench.a.document->GetLockState());
        QVERIFY(bench.b.document->GetLockState());
        QCOMPARE(bench.handle.GetState(), quint64(1));
        // This lock was taken by the test itself, so no tool gives it back.
        QVERIFY(bench.b.document->Unlock());
    }
};

VARNEX_TEST_MAIN(tst_ViewToolLocks)
#include "tst_viewtoollocks.moc"
