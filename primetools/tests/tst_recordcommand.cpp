// How the tools hand a finished change over: the stack takes it and runs its
// redo; without a stack the redo runs at once; a push that throws leaves the
// command with nobody, so it is deleted and the exception goes on.
#include "ImageMenuTestSupport.h"
#include "KeloCommand.h"
#include "KeloUndoStack.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtTest/QtTest>

#include <memory>
#include <stdexcept>

namespace RecordCommandTest
{
// Counts its redo steps and tells when it is deleted.
class ProbeCommand : public KeloCommand
{
public:
    ProbeCommand(int& redos, bool& deleted)
        : m_redos(redos)
        , m_deleted(deleted)
    {
    }
    ~ProbeCommand() override { m_deleted = true; }

protected:
    void UndoExecute(KeloCommandData*) override {}
    void RedoExecute(KeloCommandData*) override { ++m_redos; }

private:
    int& m_redos;
    bool& m_deleted;
};
} // namespace RecordCommandTest

using namespace RecordCommandTest;

class tst_RecordCommand : public QObject
{
    Q_OBJECT

private slots:
    void pushedOntoStack()
    {
        KeloUndoStack stack(nullptr);
        int redos = 0;
        bool deleted = false;
        KLRecordCommand(&stack, std::make_unique<ProbeCommand>(redos, deleted), nullptr);
        QCOMPARE(stack.count(), 1);
        QCOMPARE(redos, 1);
        QVERIFY(!deleted);
    }

    void appliedWithoutStack()
    {
        int redos = 0;
        bool deleted = false;
        KLRecordCommand(nullptr, std::make_unique<ProbeCommand>(redos, deleted), nullptr);
        QCOMPARE(redos, 1);
        QVERIFY(deleted);
    }

    void failingPushDeletesTheCommand_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("std::exception") << true;
        QTest::newRow("other") << false;
    }

    void failingPushDeletesTheCommand()
    {
        QFETCH(bool, standard);
        KeloUndoStack stack(nullptr);
        ImageMenuTest::ThrowOnPush(&stack, standard);
        int redos = 0;
        bool deleted = false;
        bool thrown = false;
        try
        {
            KLRecordCommand(&stack, std::make_unique<ProbeCommand>(redos, deleted), nullptr);
        }
        catch (...)
        {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(deleted);
        QCOMPARE(stack.count(), 0);
        QCOMPARE(redos, 0);
    }
};

VARNEX_TEST_MAIN(tst_RecordCommand)
#include "tst_recordcommand.moc"
