// The undo stack: the delayed command and its commit, the relayed queries,
// the containment of commands whose steps throw, and steps whose data is read
// back from a large file while the GUI thread goes on.

#include "HistoryFixture.h"
#include "KeloCommand.h"
#include "KeloCommandData.h"
#include "KeloSerializeData.h"
#include "KeloUndoStack.h"
#include "TestCommandData.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QWidget>

#include <atomic>
#include <stdexcept>

namespace
{
// What a step was given, as the log shows it after the step: nothing for
// empty data, the payload's length for test data.
QString StackStepData(KeloCommandData* data)
{
    // The null test comes first because the type is asked through the pointer. Empty data adds no
    // suffix, so a step with it reads simply "redo A" in the expected logs.
    if (data && data->GetDataType() == EmptyCommandData::DataType)
        return QString();
    // A null pointer stays null through dynamic_cast, so null data and data of a foreign type both
    // end as " (no data)". Test data without its payload gets a text of its own:
    // damagedLargeFileGivesItsStepNoPayload tells a failed read from a missing record by it.
    if (auto* test = dynamic_cast<TestCommandData*>(data))
        return test->HasPayload() ? QStringLiteral(" (%1 bytes)").arg(test->Payload().size())
                                  : QStringLiteral(" (no payload)");
    return QStringLiteral(" (no data)");
}

// Writes what it does into a shared log: "redo A", "undo A", "delete A". It
// can be told to throw from its next redo or undo.
class StackTestCommand : public KeloCommand
{
public:
    // data: empty data when null.
    StackTestCommand(const QString& name, QStringList* log, KeloCommandData* data = nullptr)
        : m_name(name)
        , m_log(log)
    {
        // The stack's text queries, undoText, redoText and text(i), are compared with this name,
        // so the text and the name in the log must stay the same.
        setText(name);
        SetCommandData(data ? data : new EmptyCommandData);
    }
    // The log is written even from the destructor, so it must outlive the command. It does because
    // it is a member of the test object, while the stacks that delete commands are locals of the
    // test functions.
    ~StackTestCommand() override { m_log->append(QStringLiteral("delete ") + m_name); }

    // Each flag works for one failure: Step clears it as it throws, so a repeat of the same step
    // succeeds.
    bool throwOnRedo = false;
    bool throwOnUndo = false;

protected:
    // The flag goes to Step by reference, not by value, so that Step can clear it in the command
    // itself.
    void RedoExecute(KeloCommandData* data) override { Step(QStringLiteral("redo "), data, throwOnRedo); }
    void UndoExecute(KeloCommandData* data) override { Step(QStringLiteral("undo "), data, throwOnUndo); }

private:
    // The log shows which path a command took: pushDelayed gives "begin" at once and leaves "end"
    // and "redo" to the commit, while a direct push gives "end" and "redo" with no "begin".
    void BeginTransaction() override { m_log->append(QStringLiteral("begin ") + m_name); }
    void EndTransaction(KeloCommandData* data) override
    {
        if (data)
            m_log->append(QStringLiteral("end ") + m_name);
    }

    // Shared by redo and undo: logs the step with the data it was given, then throws if told to.
    void Step(const QString& what, KeloCommandData* data, bool& fail)
    {
        // Logged before the throw, so that a failed step shows up in the log too and the tests can
        // see the revert that follows it.
        m_log->append(what + m_name + StackStepData(data));
        if (fail)
        {
            // Cleared before the throw, since nothing after it would run. With a flag still set,
            // the second redo in failedRedoRevertsOnlyTheFailedCommand would fail again and the
            // index would never reach 2.
            fail = false;
            throw std::runtime_error("step failed");
        }
    }

    QString m_name;
    QStringList* m_log;
};

// Empty data that tells when it is deleted.
class StackTrackedData : public EmptyCommandData
{
public:
    // The flag is not owned and must outlive the data, so the tests declare it before the command
    // or stack that holds the data: locals are destroyed in reverse order.
    explicit StackTrackedData(std::atomic<bool>* deleted)
        : m_deleted(deleted)
    {
    }
    ~StackTrackedData() override { *m_deleted = true; }

private:
    // Set on the thread that deletes the data, which may be the undo writer's.
    std::atomic<bool>* m_deleted;
};

// The payload length of data whose file is read back on a worker.
constexpr int kStackLargeBytes = int(KeloCommandDataSerializer::WorkObject::SerializeData::LargeFileBytes);

// A widget that logs the user's input it receives.
class StackInputWidget : public QWidget
{
public:
    explicit StackInputWidget(QStringList* log)
        : m_log(log)
    {
    }

protected:
    // The handlers log the press and not the release, so keyClick and mouseClick, which send both,
    // leave one entry each. The entries go into the same log as the steps, which makes the order
    // of input and step comparable.
    void keyPressEvent(QKeyEvent*) override { m_log->append(QStringLiteral("key")); }
    void mousePressEvent(QMouseEvent*) override { m_log->append(QStringLiteral("click")); }
    void wheelEvent(QWheelEvent*) override { m_log->append(QStringLiteral("wheel")); }

private:
    QStringList* m_log;
};
} // namespace

// Qt Test runs each private slot as a test of its own, and a slot with a partner named "_data"
// once for each row of it. Tests share nothing but the log: each builds its own stack, commands
// and temporary folder, then compares the log entry by entry, so the order of steps counts as much
// as their number.
class TestUndoStack : public QObject
{
    Q_OBJECT

private:
    QStringList m_log;

private slots:
    // Qt Test calls this before each test function and each data row, so entries left by the
    // destruction of the previous stack are gone.
    void init() { m_log.clear(); }

    // A delayed command is announced as the next thing to undo although it has not run and is not
    // counted: count() stays 0 while canUndo() is true.
    void delayedCommandIsWhatUndoUndoes()
    {
        KeloUndoStack stack(nullptr);
        // The spies are attached before pushDelayed, because they record just what is emitted
        // after their construction.
        QSignalSpy undoText(&stack, &KeloUndoStack::undoTextChanged);
        QSignalSpy canUndo(&stack, &KeloUndoStack::canUndoChanged);
        auto* a = new StackTestCommand(QStringLiteral("A"), &m_log);
        stack.pushDelayed(a);
        QCOMPARE(m_log, QStringList{QStringLiteral("begin A")});
        QVERIFY(stack.hasDelayed());
        QCOMPARE(stack.delayedCommand(), a);
        QVERIFY(stack.canUndo());
        QVERIFY(!stack.canRedo());
        QCOMPARE(stack.undoText(), QStringLiteral("A"));
        QCOMPARE(undoText.first().first().toString(), QStringLiteral("A"));
        QCOMPARE(canUndo.last().first().toBool(), true);
        QCOMPARE(stack.count(), 0);

        // The undo has to commit first: A goes through "end" and its first redo, and is then
        // undone. The result is one command in the stack with the index at 0, ready to be redone.
        stack.undo();
        QCOMPARE(m_log, (QStringList{QStringLiteral("begin A"), QStringLiteral("end A"), QStringLiteral("redo A"),
                                     QStringLiteral("undo A")}));
        QVERIFY(!stack.hasDelayed());
        QCOMPARE(stack.index(), 0);
        QCOMPARE(stack.count(), 1);
        QVERIFY(stack.canRedo());
        // The same pointer comes back, so the commit moves the command into the stack and does not
        // replace it.
        QCOMPARE(stack.command(0), a);
    }

    void delayedCommandHidesRedo()
    {
        KeloUndoStack stack(nullptr);
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log));
        stack.undo();
        QCOMPARE(stack.redoText(), QStringLiteral("A"));
        stack.pushDelayed(new StackTestCommand(QStringLiteral("B"), &m_log));
        QVERIFY(!stack.canRedo());
        QVERIFY(stack.redoText().isEmpty());
        m_log.clear();
        // The queries deny a redo while B is delayed, but a direct call still redoes A and leaves
        // B delayed. The index goes from 0 to 1, and the log has no "end B".
        stack.redo();
        QCOMPARE(m_log, QStringList{QStringLiteral("redo A")});
        QVERIFY(stack.hasDelayed());
        QCOMPARE(stack.index(), 1);
    }

    void pushPutsTheDelayedCommandBelow()
    {
        KeloUndoStack stack(nullptr);
        QSignalSpy about(&stack, &KeloUndoStack::aboutIndexChanged);
        stack.pushDelayed(new StackTestCommand(QStringLiteral("A"), &m_log));
        stack.push(new StackTestCommand(QStringLiteral("B"), &m_log));
        // One announcement for A, which the push commits first, and one for B itself.
        QCOMPARE(about.count(), 2);
        QCOMPARE(stack.count(), 2);
        QCOMPARE(stack.text(0), QStringLiteral("A"));
        QCOMPARE(stack.text(1), QStringLiteral("B"));
        QVERIFY(!stack.hasDelayed());

        auto* c = new StackTestCommand(QStringLiteral("C"), &m_log);
        stack.pushDelayed(c);
        m_log.clear();
        // A second delayed command commits the first: C ends and runs before D begins. The count
        // is 3 for A, B and C, as D is still outside it.
        stack.pushDelayed(new StackTestCommand(QStringLiteral("D"), &m_log));
        QCOMPARE(m_log, (QStringList{QStringLiteral("end C"), QStringLiteral("redo C"), QStringLiteral("begin D")}));
        QCOMPARE(stack.count(), 3);
    }

    void commitPushesTheDelayedCommandOnce()
    {
        KeloUndoStack stack(nullptr);
        QSignalSpy aboutCommit(&stack, &KeloUndoStack::aboutCommit);
        // A commit with nothing delayed still emits aboutCommit, though it pushes nothing. This
        // emission is the first of the two counted at the end.
        stack.commit();
        QCOMPARE(aboutCommit.count(), 1);
        QCOMPARE(stack.count(), 0);

        int nested = 0;
        // The receiver commits again from inside the signal. The inner call must not emit once
        // more, or the two would call each other without end; nested staying at 1 shows that it
        // does not.
        connect(&stack, &KeloUndoStack::aboutCommit, this, [&] {
            ++nested;
            stack.commit();
        });
        stack.pushDelayed(new StackTestCommand(QStringLiteral("A"), &m_log));
        stack.commit();
        QCOMPARE(nested, 1);
        QCOMPARE(aboutCommit.count(), 2);
        QCOMPARE(stack.count(), 1);
        QVERIFY(!stack.hasDelayed());
        QVERIFY(m_log.contains(QStringLiteral("redo A")));
    }

    // A dropped delayed command is deleted straight after its "begin": no "end", no redo, and no
    // undo either, since nothing was done that would need reverting.
    void clearAndRemoveDelayedRunNothing()
    {
        KeloUndoStack stack(nullptr);
        stack.pushDelayed(new StackTestCommand(QStringLiteral("A"), &m_log));
        stack.removeDelayed();
        QCOMPARE(m_log, (QStringList{QStringLiteral("begin A"), QStringLiteral("delete A")}));
        QVERIFY(!stack.hasDelayed());
        m_log.clear();
        stack.pushDelayed(new StackTestCommand(QStringLiteral("B"), &m_log));
        stack.clear();
        QCOMPARE(m_log, (QStringList{QStringLiteral("begin B"), QStringLiteral("delete B")}));
        QCOMPARE(stack.count(), 0);
    }

    void failedFirstRedoAtCommitIsUndoneAndDropped()
    {
        KeloUndoStack stack(nullptr);
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log));
        auto* f = new StackTestCommand(QStringLiteral("F"), &m_log);
        // Set before the command is delayed; the failure shows at the commit, where the first redo
        // runs.
        f->throwOnRedo = true;
        stack.pushDelayed(f);
        m_log.clear();
        // No exception leaves commit. The failed redo may have done part of its work, so F is
        // undone and then deleted, and the count stays at 1 for A. Compare
        // pushOfAThrowingCommandThrowsOn, where the exception reaches the caller.
        stack.commit();
        QCOMPARE(m_log, (QStringList{QStringLiteral("end F"), QStringLiteral("redo F"), QStringLiteral("undo F"),
                                     QStringLiteral("delete F")}));
        QCOMPARE(stack.count(), 1);
        QVERIFY(!stack.hasDelayed());
        // The stack goes on as before.
        stack.undo();
        QCOMPARE(m_log.last(), QStringLiteral("undo A"));
    }

    void failedRedoRevertsOnlyTheFailedCommand()
    {
        KeloUndoStack stack(nullptr);
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log));
        auto* b = new StackTestCommand(QStringLiteral("B"), &m_log);
        stack.push(b);
        stack.undo();
        b->throwOnRedo = true;
        m_log.clear();
        stack.redo();
        // The revert runs B's own undo and does not touch A. There is no "delete B": unlike a
        // command that fails in its first redo, this one stays in the stack and can be redone.
        QCOMPARE(m_log, (QStringList{QStringLiteral("redo B"), QStringLiteral("undo B")}));
        QCOMPARE(stack.index(), 1);
        stack.redo();
        QCOMPARE(stack.index(), 2);
    }

    void failedUndoLeavesTheIndex()
    {
        KeloUndoStack stack(nullptr);
        auto* a = new StackTestCommand(QStringLiteral("A"), &m_log);
        stack.push(a);
        a->throwOnUndo = true;
        // A failed undo counts as not done: the index stays at 1 and the second call tries the
        // same command again.
        stack.undo();
        QCOMPARE(stack.index(), 1);
        stack.undo();
        QCOMPARE(stack.index(), 0);
    }

    void pushOfAThrowingCommandThrowsOn()
    {
        KeloUndoStack stack(nullptr);
        auto* f = new StackTestCommand(QStringLiteral("F"), &m_log);
        f->throwOnRedo = true;
        // When push throws, the stack has not kept the command, so it still belongs to the caller.
        QVERIFY_EXCEPTION_THROWN(stack.push(f), std::runtime_error);
        QCOMPARE(stack.count(), 0);
        // Needed because the count of 0 means that the stack will not delete it.
        delete f;
    }

    void commandsThatWereNeverPushedDoNothing()
    {
        StackTestCommand command(QStringLiteral("A"), &m_log);
        // redo and undo on a command outside a stack leave the log empty, whereas redoExec runs
        // the step directly with the data passed to it, here null.
        command.redo();
        command.undo();
        QVERIFY(m_log.isEmpty());
        command.redoExec(nullptr);
        QCOMPARE(m_log, QStringList{QStringLiteral("redo A (no data)")});
    }

    void dataGoesWithItsCommand()
    {
        std::atomic<bool> replaced{false};
        std::atomic<bool> unpushed{false};
        {
            StackTestCommand command(QStringLiteral("A"), &m_log);
            command.SetCommandData(new StackTrackedData(&replaced));
            command.SetCommandData(new StackTrackedData(&unpushed));
            // Setting new data deletes the old at once; the current data lives on until the
            // command is destroyed at the end of this block.
            QVERIFY(replaced);
            QVERIFY(!unpushed);
        }
        QVERIFY(unpushed);

        // Declared before the stack, as the stack's destruction may still delete the data that
        // writes to this flag.
        std::atomic<bool> pushed{false};
        KeloUndoStack stack(nullptr);
        auto* command = new StackTestCommand(QStringLiteral("B"), &m_log);
        command->SetCommandData(new StackTrackedData(&pushed));
        stack.push(command);
        stack.undo();
        QVERIFY(!pushed);
        // A new push drops the undone command, and its data with it: at once,
        // or when the undo writer, which may hold the data at that moment,
        // hands it back.
        stack.push(new StackTestCommand(QStringLiteral("C"), &m_log));
        QTRY_VERIFY(pushed);
        QCOMPARE(stack.count(), 1);
    }

    void macrosFlushAndGroup()
    {
        KeloUndoStack stack(nullptr);
        stack.pushDelayed(new StackTestCommand(QStringLiteral("A"), &m_log));
        stack.beginMacro(QStringLiteral("M"));
        // Two entries: A, committed by beginMacro so that it does not end up inside the macro, and
        // the macro M itself.
        QCOMPARE(stack.count(), 2);
        stack.push(new StackTestCommand(QStringLiteral("B"), &m_log));
        stack.endMacro();
        QCOMPARE(stack.text(1), QStringLiteral("M"));
        // A macro has an entry and a text but no command of its own to return, so callers of
        // command() must expect null.
        QCOMPARE(stack.command(1), nullptr);
        m_log.clear();
        stack.undo();
        QCOMPARE(m_log, QStringList{QStringLiteral("undo B")});
    }

    void destructionRemovesEveryFile()
    {
        // Outside the block on purpose: the folder outlives the stack, so the last check sees
        // files that the stack removed and not a folder that was deleted with its content.
        QTemporaryDir dir;
        {
            KeloUndoStack stack(nullptr);
            stack.setTemporaryFolder(QDir(dir.path()));
            stack.push(new StackTestCommand(QStringLiteral("A"), &m_log));
            stack.push(new StackTestCommand(QStringLiteral("B"), &m_log));
            stack.pushDelayed(new StackTestCommand(QStringLiteral("C"), &m_log));
            HistoryFixture::WaitForJobs();
            // Two files for three commands: C is still delayed, and its data is not written before
            // it is committed.
            QCOMPARE(HistoryFixture::UndoFiles(dir.path()).size(), 2);
            // Taken only while the serializer holds no data.
            QTemporaryDir other;
            stack.setTemporaryFolder(QDir(other.path()));
            stack.push(new StackTestCommand(QStringLiteral("D"), &m_log));
            HistoryFixture::WaitForJobs();
            // Four files, because pushing D also commits C. Both go to the first folder, as the
            // change of folder was not taken while data was held.
            QCOMPARE(HistoryFixture::UndoFiles(dir.path()).size(), 4);
            QVERIFY(HistoryFixture::UndoFiles(other.path()).isEmpty());
        }
        QVERIFY(HistoryFixture::UndoFiles(dir.path()).isEmpty());
    }

    void stepWaitsForTheDataOfALargeFile_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("later");
        QTest::newRow("small file: at once") << 1000 << false;
        QTest::newRow("large file: once read") << kStackLargeBytes << true;
    }

    // Once its data is in its file, an undo moves the index at once; its step
    // runs with the whole payload then, or from the event loop once a worker
    // has read a large file back.
    void stepWaitsForTheDataOfALargeFile()
    {
        QFETCH(int, bytes);
        QFETCH(bool, later);
        QTemporaryDir dir;
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log, new TestCommandData(QByteArray(bytes, 'a'))));
        // Without this wait the data could still be in memory, and the undo would have no file to
        // read and no reason to wait.
        HistoryFixture::WaitForJobs();
        QCOMPARE(HistoryFixture::UndoFiles(dir.path()).size(), 1);
        m_log.clear();

        stack.undo();
        QCOMPARE(stack.index(), 0);
        // The index has moved in both rows, but for the large file the step is still to come, so
        // index() alone does not tell whether the document has changed.
        QCOMPARE(stack.isStepPending(), later);
        const QStringList undone{QStringLiteral("undo A (%1 bytes)").arg(bytes)};
        QCOMPARE(m_log, later ? QStringList() : undone);
        // Waits with a running event loop, which the step needs since it is started from there.
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(m_log, undone);
        // Given back, the data is freed again and the next step reads it anew.
        HistoryFixture::WaitForJobs();
        stack.redo();
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(m_log, undone + QStringList{QStringLiteral("redo A (%1 bytes)").arg(bytes)});
    }

    void operationsMeanwhileComeAfterTheWaitingStep_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        const QString undoB = QStringLiteral("undo B (%1 bytes)").arg(kStackLargeBytes);
        const QString undoA = QStringLiteral("undo A (%1 bytes)").arg(kStackLargeBytes);
        const QString redoB = QStringLiteral("redo B (%1 bytes)").arg(kStackLargeBytes);
        QTest::newRow("redo") << "redo" << QStringList{undoB, redoB};
        QTest::newRow("undo") << "undo" << QStringList{undoB, undoA};
        // C's "redo" comes before "delete B": B is undone first, then C runs and replaces it in
        // the redo part of the stack. A remains below, so it is not deleted.
        QTest::newRow("push") << "push"
                              << QStringList{undoB, QStringLiteral("end C"), QStringLiteral("redo C"),
                                             QStringLiteral("delete B")};
        QTest::newRow("delayed push") << "pushDelayed" << QStringList{undoB, QStringLiteral("begin C")};
        QTest::newRow("clear") << "clear" << QStringList{undoB, QStringLiteral("delete A"), QStringLiteral("delete B")};
    }

    // Whatever comes while a step waits for its data runs after that step.
    void operationsMeanwhileComeAfterTheWaitingStep()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")})
            stack.push(new StackTestCommand(name, &m_log, new TestCommandData(QByteArray(kStackLargeBytes, 'b'))));
        HistoryFixture::WaitForJobs();
        m_log.clear();

        stack.undo();
        // Makes sure that the operation below really meets a waiting step; otherwise the rows
        // would pass without testing the order.
        QVERIFY(stack.isStepPending());
        if (operation == QLatin1String("redo"))
            stack.redo();
        else if (operation == QLatin1String("undo"))
            stack.undo();
        else if (operation == QLatin1String("push"))
            stack.push(new StackTestCommand(QStringLiteral("C"), &m_log));
        else if (operation == QLatin1String("pushDelayed"))
            stack.pushDelayed(new StackTestCommand(QStringLiteral("C"), &m_log));
        else
            stack.clear();
        // In the "undo" row A's data is read from a large file too, so a second wait may follow
        // the first before the log is complete.
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(m_log, expected);
    }

    void userInputRunsTheWaitingStepFirst_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("key") << "key";
        QTest::newRow("click") << "click";
        QTest::newRow("wheel") << "wheel";
    }

    // A key, a click or a wheel turn that arrives while a step waits for its
    // data reaches its widget only after the step: an edit it starts never
    // works on the document as it was before the step.
    void userInputRunsTheWaitingStepFirst()
    {
        QFETCH(QString, input);
        QTemporaryDir dir;
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log, new TestCommandData(QByteArray(kStackLargeBytes, 'c'))));
        HistoryFixture::WaitForJobs();
        StackInputWidget widget(&m_log);
        widget.resize(50, 50);
        widget.show();
        // Cleared after show(), so that the log holds just the undo and the input sent below.
        m_log.clear();

        stack.undo();
        QVERIFY(stack.isStepPending());
        if (input == QLatin1String("key"))
        {
            QTest::keyClick(&widget, Qt::Key_A);
        }
        else if (input == QLatin1String("click"))
        {
            QTest::mouseClick(&widget, Qt::LeftButton);
        }
        else
        {
            // An angle delta of 120 is one notch of a usual wheel. The event is built by hand and
            // sent with sendEvent, which returns after delivery.
            QWheelEvent wheel(QPointF(10, 10), widget.mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&widget, &wheel);
        }
        // Checked with no wait in between: the input itself must have brought the step forward.
        QVERIFY(!stack.isStepPending());
        QCOMPARE(m_log, (QStringList{QStringLiteral("undo A (%1 bytes)").arg(kStackLargeBytes), input}));
    }

    // Destroyed while a step waits for its data, the stack drops the step
    // unrun once the read has ended, and leaves no file.
    void destroyedWhileAStepWaitsDropsIt()
    {
        QTemporaryDir dir;
        {
            KeloUndoStack stack(nullptr);
            stack.setTemporaryFolder(QDir(dir.path()));
            stack.push(
                new StackTestCommand(QStringLiteral("A"), &m_log, new TestCommandData(QByteArray(kStackLargeBytes, 'd'))));
            HistoryFixture::WaitForJobs();
            m_log.clear();
            stack.undo();
            QVERIFY(stack.isStepPending());
        }
        // No "undo A" here, so the waiting step was dropped and not run during destruction.
        QCOMPARE(m_log, QStringList{QStringLiteral("delete A")});
        QVERIFY(HistoryFixture::UndoFiles(dir.path()).isEmpty());
        // Gives a late job the chance to do harm: the log must still be the same afterwards.
        HistoryFixture::WaitForJobs();
        QCOMPARE(m_log, QStringList{QStringLiteral("delete A")});
    }

    void stepThatThrowsLaterEndsAsAtOnce_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("index");
        // The last step of the same operation, run again.
        QTest::addColumn<QString>("next");
        // Both sizes get the same expected log, index and next step; this is how the rows demand
        // that a late failure ends like an immediate one.
        for (const int bytes : {1000, kStackLargeBytes})
        {
            const char* const when = bytes == kStackLargeBytes ? "later" : "at once";
            const auto step = [bytes](const char* what) {
                return QStringLiteral("%1 (%2 bytes)").arg(QLatin1String(what)).arg(bytes);
            };
            // B's undo fails, so the index stays at 2 and the next undo takes B again.
            QTest::addRow("undo, %s", when) << bytes << "undo" << QStringList{step("undo B")} << 2 << step("undo B");
            // B's redo fails and is reverted by its undo. The index returns to 1, where the redo
            // found it.
            QTest::addRow("redo, %s", when)
                << bytes << "redo" << QStringList{step("redo B"), step("undo B")} << 1 << step("redo B");
            // The first step waits while the second, of the same operation,
            // finds it failed.
            QTest::addRow("undo of a macro, %s", when)
                << bytes << "macro undo" << QStringList{step("undo B")} << 1 << step("undo A");
            // A fails first, so B's redo is never logged, yet the revert undoes the macro as a
            // whole, in reverse order: B, then A. The index is 0 again, and the repeated redo ends
            // with B.
            QTest::addRow("redo of a macro, %s", when) << bytes << "macro redo"
                                                        << QStringList{step("redo A"), step("undo B"), step("undo A")}
                                                        << 0 << step("redo B");
        }
    }

    // A step that throws leaves the history as it is after the same step
    // thrown at once, also when it ran later with data read back from a large
    // file: a failed redo is reverted, the index is where the operation found
    // it and the signals last announced it, and the stack goes on.
    void stepThatThrowsLaterEndsAsAtOnce()
    {
        QFETCH(int, bytes);
        QFETCH(QString, operation);
        QFETCH(QStringList, expected);
        QFETCH(int, index);
        QFETCH(QString, next);
        QTemporaryDir dir;
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        const bool macro = operation.startsWith(QLatin1String("macro"));
        const bool redo = operation.endsWith(QLatin1String("redo"));
        if (macro)
            stack.beginMacro(QStringLiteral("M"));
        auto* a = new StackTestCommand(QStringLiteral("A"), &m_log, new TestCommandData(QByteArray(bytes, 'a')));
        auto* b = new StackTestCommand(QStringLiteral("B"), &m_log, new TestCommandData(QByteArray(bytes, 'b')));
        stack.push(a);
        stack.push(b);
        if (macro)
            stack.endMacro();
        HistoryFixture::WaitForJobs();
        // A redo needs something undone first. The second wait for jobs lets the data go back to
        // its file, so that the redo has to read it again.
        if (redo)
        {
            stack.undo();
            QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
            HistoryFixture::WaitForJobs();
        }
        (macro && redo ? a->throwOnRedo : redo ? b->throwOnRedo : b->throwOnUndo) = true;
        m_log.clear();
        // Attached after the preparation, so that the signals of the pushes and the preparing undo
        // are not counted.
        QSignalSpy indexes(&stack, &KeloUndoStack::indexChanged);
        QSignalSpy canRedo(&stack, &KeloUndoStack::canRedoChanged);

        redo ? stack.redo() : stack.undo();
        // In a macro, the revert of a failed redo may wait in turn.
        if (!macro)
            QCOMPARE(stack.isStepPending(), bytes == kStackLargeBytes);
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        QCOMPARE(m_log, expected);
        QCOMPARE(stack.index(), index);
        // A failure may pass without a signal; but if there were signals, the last one must agree
        // with the final state, or a listening action would show the wrong one.
        if (!indexes.isEmpty())
            QCOMPARE(indexes.last().first().toInt(), index);
        if (!canRedo.isEmpty())
            QCOMPARE(canRedo.last().first().toBool(), stack.canRedo());
        QCOMPARE(stack.canRedo(), index < stack.count());

        // Nothing is left waiting or on loan: the same operation now succeeds.
        HistoryFixture::WaitForJobs();
        m_log.clear();
        redo ? stack.redo() : stack.undo();
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        // The flag was cleared by the failure, so the operation now moves the index by one: from 2
        // to 1 for the plain undo, from 0 to 1 for the redo of the macro.
        QCOMPARE(stack.index(), redo ? index + 1 : index - 1);
        QVERIFY(!m_log.isEmpty());
        QCOMPARE(m_log.last(), next);
    }

    // A large file that no longer reads back whole gives its step no
    // payload, which the step refuses; the stack goes on.
    void damagedLargeFileGivesItsStepNoPayload()
    {
        QTemporaryDir dir;
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(dir.path()));
        stack.push(new StackTestCommand(QStringLiteral("A"), &m_log, new TestCommandData("a")));
        stack.push(new StackTestCommand(QStringLiteral("B"), &m_log, new TestCommandData(QByteArray(kStackLargeBytes, 'e'))));
        HistoryFixture::WaitForJobs();
        const QStringList files = HistoryFixture::UndoFiles(dir.path());
        QCOMPARE(files.size(), 2);
        for (const QString& name : files)
        {
            QFile file(name);
            // The size picks out B's file, as A's payload is one byte. Cut to half, the file can
            // no longer supply the whole payload.
            if (file.size() >= kStackLargeBytes)
                QVERIFY(file.resize(kStackLargeBytes / 2));
        }
        m_log.clear();
        stack.undo();
        // The step still waits although the file is now shorter than a large one, so the damage
        // comes to light in the read and not before it.
        QVERIFY(stack.isStepPending());
        QVERIFY(QTest::qWaitFor([&] { return !stack.isStepPending(); }, VARNEX_TRY_TIMEOUT_MS));
        stack.undo();
        // B's step ran without a payload and the index still moved on, so the second undo reached
        // A, whose small file was intact.
        QCOMPARE(m_log, (QStringList{QStringLiteral("undo B (no payload)"), QStringLiteral("undo A (1 bytes)")}));
        QCOMPARE(stack.index(), 0);
    }
};

VARNEX_TEST_MAIN(TestUndoStack)
#include "tst_undostack.moc"
