// The undo stack: the delayed command and its commit, the relayed queries,
// and the containment of commands whose steps throw.

#include "HistoryFixture.h"
#include "KeloCommand.h"
#include "KeloCommandData.h"
#include "KeloUndoStack.h"

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <stdexcept>

namespace
{
// Writes what it does into a shared log: "redo A", "undo A", "delete A". It
// can be told to throw from its next redo or undo.
class StackTestCommand : public KeloCommand
{
public:
    StackTestCommand(const QString& name, QStringList* log)
        : m_name(name)
        , m_log(log)
    {
        setText(name);
        SetCommandData(new EmptyCommandData);
    }
    ~StackTestCommand() override { m_log->append(QStringLiteral("delete ") + m_name); }

    bool throwOnRedo = false;
    bool throwOnUndo = false;

protected:
    void RedoExecute(KeloCommandData* data) override { Step(QStringLiteral("redo "), data, throwOnRedo); }
    void UndoExecute(KeloCommandData* data) override { Step(QStringLiteral("undo "), data, throwOnUndo); }

private:
    void BeginTransaction() override { m_log->append(QStringLiteral("begin ") + m_name); }
    void EndTransaction(KeloCommandData* data) override
    {
        if (data)
            m_log->append(QStringLiteral("end ") + m_name);
    }

    void Step(const QString& what, KeloCommandData* data, bool& fail)
    {
        m_log->append(what + m_name + (data && data->GetDataType() == EmptyCommandData::DataType ? "" : " (no data)"));
        if (fail)
        {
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
    explicit StackTrackedData(std::atomic<bool>* deleted)
        : m_deleted(deleted)
    {
    }
    ~StackTrackedData() override { *m_deleted = true; }

private:
    // Set on the thread that deletes the data, which may be the undo writer's.
    std::atomic<bool>* m_deleted;
};
} // namespace

class TestUndoStack : public QObject
{
    Q_OBJECT

private:
    QStringList m_log;

private slots:
    void init() { m_log.clear(); }

    void delayedCommandIsWhatUndoUndoes()
    {
        KeloUndoStack stack(nullptr);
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

        stack.undo();
        QCOMPARE(m_log, (QStringList{QStringLiteral("begin A"), QStringLiteral("end A"), QStringLiteral("redo A"),
                                     QStringLiteral("undo A")}));
        QVERIFY(!stack.hasDelayed());
        QCOMPARE(stack.index(), 0);
        QCOMPARE(stack.count(), 1);
        QVERIFY(stack.canRedo());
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
        QCOMPARE(about.count(), 2);
        QCOMPARE(stack.count(), 2);
        QCOMPARE(stack.text(0), QStringLiteral("A"));
        QCOMPARE(stack.text(1), QStringLiteral("B"));
        QVERIFY(!stack.hasDelayed());

        auto* c = new StackTestCommand(QStringLiteral("C"), &m_log);
        stack.pushDelayed(c);
        m_log.clear();
        stack.pushDelayed(new StackTestCommand(QStringLiteral("D"), &m_log));
        QCOMPARE(m_log, (QStringList{QStringLiteral("end C"), QStringLiteral("redo C"), QStringLiteral("begin D")}));
        QCOMPARE(stack.count(), 3);
    }

    void commitPushesTheDelayedCommandOnce()
    {
        KeloUndoStack stack(nullptr);
        QSignalSpy aboutCommit(&stack, &KeloUndoStack::aboutCommit);
        stack.commit();
        QCOMPARE(aboutCommit.count(), 1);
        QCOMPARE(stack.count(), 0);

        int nested = 0;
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
        f->throwOnRedo = true;
        stack.pushDelayed(f);
        m_log.clear();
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
        QVERIFY_EXCEPTION_THROWN(stack.push(f), std::runtime_error);
        QCOMPARE(stack.count(), 0);
        delete f;
    }

    void commandsThatWereNeverPushedDoNothing()
    {
        StackTestCommand command(QStringLiteral("A"), &m_log);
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
            QVERIFY(replaced);
            QVERIFY(!unpushed);
        }
        QVERIFY(unpushed);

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
        QCOMPARE(stack.count(), 2);
        stack.push(new StackTestCommand(QStringLiteral("B"), &m_log));
        stack.endMacro();
        QCOMPARE(stack.text(1), QStringLiteral("M"));
        QCOMPARE(stack.command(1), nullptr);
        m_log.clear();
        stack.undo();
        QCOMPARE(m_log, QStringList{QStringLiteral("undo B")});
    }

    void destructionRemovesEveryFile()
    {
        QTemporaryDir dir;
        {
            KeloUndoStack stack(nullptr);
            stack.setTemporaryFolder(QDir(dir.path()));
            stack.push(new StackTestCommand(QStringLiteral("A"), &m_log));
            stack.push(new StackTestCommand(QStringLiteral("B"), &m_log));
            stack.pushDelayed(new StackTestCommand(QStringLiteral("C"), &m_log));
            HistoryFixture::WaitForJobs();
            QCOMPARE(HistoryFixture::UndoFiles(dir.path()).size(), 2);
            // Taken only while the serializer holds no data.
            QTemporaryDir other;
            stack.setTemporaryFolder(QDir(other.path()));
            stack.push(new StackTestCommand(QStringLiteral("D"), &m_log));
            HistoryFixture::WaitForJobs();
            QCOMPARE(HistoryFixture::UndoFiles(dir.path()).size(), 4);
            QVERIFY(HistoryFixture::UndoFiles(other.path()).isEmpty());
        }
        QVERIFY(HistoryFixture::UndoFiles(dir.path()).isEmpty());
    }
};

VARNEX_TEST_MAIN(TestUndoStack)
#include "tst_undostack.moc"
