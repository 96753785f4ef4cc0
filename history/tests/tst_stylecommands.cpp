// The style commands on a document's style: adding, removing and moving
// effects (the move after a simulated drop), picking another style and
// editing parameters as delayed commands, a removal while a parameter change
// is pending, rows that no longer match, and refused data.

#include "HistoryFixture.h"
#include "StubDocument.h"
#include "KLStyleChangeModelCommand.h"
#include "KLStyleChangeModelCommandData.h"
#include "KLStyleEffectCommand.h"
#include "KLStyleEffectCommandData.h"
#include "KLStyleProxy.h"
#include "KeloUndoStack.h"
#include "StreamCases.h"
#include "StyleTestEffects.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace
{
// The style's rows as "bytes" with "-" behind a disabled effect; the bytes
// name the effect ("a", "b", ...) unless a test changed them.
QStringList StyleRows(const KLStyleProxy& style)
{
    QStringList rows;
    for (int row = 0; row < style.rowCount(); ++row)
    {
        const QModelIndex at = style.index(row, 0);
        // A disabled effect with bytes "b" reads "b-". An enabled effect with no bytes gives an
        // empty string, which is how the row added by the insert case shows up. The UID is not
        // part of the text, so a test that cares about it has to compare it separately.
        rows << QString::fromLatin1(style.GetSessionData(at)) + (style.IsEnabled(at) ? QString() : QStringLiteral("-"));
    }
    return rows;
}

// Fills style with one effect per row, each under the test effect of its
// name's first letter.
void StyleFill(KLStyleProxy& style, const StyleTestEffects& effects, const QStringList& rows)
{
    // The row "b-" becomes the UID of effect b, the bytes "b" and enabled set to false, so
    // StyleRows gives back the same list right after a fill. Rows are appended to what the style
    // already holds.
    for (const QString& row : rows)
    {
        // Each row needs at least one character, because at(0) must not be used on an empty
        // string. An empty row may therefore stand in an expected list but not in a list passed to
        // this function.
        const char name = row.at(0).toLatin1();
        // Any letter other than a, b or c falls through to effect d.
        const QString uid = name == 'a' ? effects.a.uid : name == 'b' ? effects.b.uid
                                        : name == 'c' ? effects.c.uid : effects.d.uid;
        style.AddEffect(uid, row.left(1).toLatin1(), !row.endsWith(QLatin1Char('-')));
    }
}

// Copies what the style holds at row into a command's data. The row number itself is left to the
// caller, since the removal has one row and the move has two. It must run before the row is
// removed or moved, because the index is looked up in the style as it is now.
template <class Data>
void StyleDescribe(Data& data, const KLStyleProxy& style, int row)
{
    const QModelIndex at = style.index(row, 0);
    data.SetEffectUID(style.GetEffectUID(at));
    data.SetEffectData(style.GetSessionData(at));
    data.SetEnabled(style.IsEnabled(at));
}

// The stream builders share one signature so that they fit the case table. They use constants
// only, which is why the document parameter has no name. Each call returns a new object that the
// caller has to take over.
KeloCommandData* StyleStreamInsert(KLDocumentInterface*)
{
    auto* data = new KLStyleEffectInsertCommandData;
    data->SetRow(2);
    data->SetEffectUID(QStringLiteral("{e}"));
    data->SetEffectData("bytes");
    data->SetEnabled(true);
    return data;
}

// Bytes and the enabled flag keep their defaults here, yet the case below still lists all three
// effect fields for the removal, so the default values are streamed as well.
KeloCommandData* StyleStreamRemove(KLDocumentInterface*)
{
    auto* data = new KLStyleEffectRemoveCommandData;
    data->SetRow(0);
    data->SetEffectUID(QStringLiteral("{e}"));
    return data;
}

// The source lies behind the destination and both differ from each other, so a stream that swapped
// the two leading integers would not read back the same record.
KeloCommandData* StyleStreamMove(KLDocumentInterface*)
{
    auto* data = new KLStyleEffectMoveCommandData;
    data->SetSourceRow(3);
    data->SetDestinationRow(0);
    data->SetEffectUID(QStringLiteral("{e}"));
    data->SetEffectData("x");
    return data;
}

// The two lists have different lengths, two undo effects and three redo effects, so each needs its
// own count. The loop yields the UIDs {r0}, {r1} and {r2} with the bytes "0", "1" and "2", and
// only the middle one is disabled.
KeloCommandData* StyleStreamModel(KLDocumentInterface*)
{
    auto* data = new KLStyleChangeModelCommandData;
    data->SetUndoStyleName(QStringLiteral("A"));
    data->SetUndoStyleUID(QStringLiteral("{a}"));
    data->SetRedoStyleName(QStringLiteral("B"));
    data->SetRedoStyleUID(QStringLiteral("{b}"));
    data->AddUndoEffect(QStringLiteral("{1}"), "one", true);
    data->AddUndoEffect(QStringLiteral("{2}"), "two", false);
    for (int i = 0; i < 3; ++i)
        data->AddRedoEffect(QStringLiteral("{r%1}").arg(i), QByteArray::number(i), i != 1);
    return data;
}

// Parameter data carries bytes and an enabled flag but no UID. Undo and redo lengths differ on
// purpose here; such a pair is good enough for streaming, while rowsNoLongerMatch shows what a
// redo does when the count differs from the style's rows.
KeloCommandData* StyleStreamParams(KLDocumentInterface*)
{
    auto* data = new KLStyleChangeModelParamsCommandData;
    data->AddUndoEffect("one", true);
    data->AddUndoEffect("two", false);
    data->AddRedoEffect("three", true);
    return data;
}

// Makes the empty object of the same class that goes with each filled one in the table.
template <class Data>
KeloCommandData* StyleStreamBlank()
{
    return new Data;
}
} // namespace

void AddStyleStreamCases(StreamCaseTable& cases)
{
    // One effect in the stream is its UID, its bytes and its enabled flag, the flag being written
    // as an integer.
    const QStringList effect{"String", "Bytes", "Int"};
    // The last number is the byte offset of a list count. Insert, remove and move hold a single
    // effect and no list, so they pass -1.
    cases.insert(QStringLiteral("style effect insert"),
                 {StyleStreamInsert, StyleStreamBlank<KLStyleEffectInsertCommandData>, QStringList{"Int"} + effect,
                  -1});
    cases.insert(QStringLiteral("style effect remove"),
                 {StyleStreamRemove, StyleStreamBlank<KLStyleEffectRemoveCommandData>, QStringList{"Int"} + effect,
                  -1});
    cases.insert(QStringLiteral("style effect move"), {StyleStreamMove, StyleStreamBlank<KLStyleEffectMoveCommandData>,
                                                       QStringList{"Int", "Int"} + effect, -1});
    // Four names (4 + 2, 4 + 6, 4 + 2 and 4 + 6 bytes), then the count.
    cases.insert(QStringLiteral("style change model"),
                 {StyleStreamModel, StyleStreamBlank<KLStyleChangeModelCommandData>,
                  QStringList{"String", "String", "String", "String", "Int"} + effect + effect + QStringList{"Int"}
                      + effect + effect + effect,
                  32, 2});
    // The list reads as undo count 2, two pairs of bytes and flag, redo count 1, one pair. No name
    // comes before the undo count, so its offset is 0 and the value found there is 2.
    cases.insert(QStringLiteral("style change parameters"),
                 {StyleStreamParams, StyleStreamBlank<KLStyleChangeModelParamsCommandData>,
                  {"Int", "Bytes", "Int", "Bytes", "Int", "Int", "Bytes", "Int"}, 0, 2});
}

// Most tests build a document, fill its style, run one command through an undo stack and compare
// rows and document state after each step. The refusal tests call redoExec and undoExec directly
// instead, so that no stack takes part in the result.
class TestStyleCommands : public QObject
{
    Q_OBJECT

private:
    // Shared by the stacks of all test functions as their temporary folder; it is removed together
    // with the test object.
    QTemporaryDir m_dir;

    // Expects the command to be applied already, with state being the document state at that
    // moment, and leaves it applied again at the end. A failed QCOMPARE returns from this helper
    // only and not from the calling test, so the callers use it as their last step.
    void Cycle(KeloUndoStack& stack, KLDocumentInterface* document, const QStringList& pushed,
               const QStringList& undone, int state)
    {
        KLStyleProxy& style = *document->GetStyleProxy();
        // The second round starts from what a redo produced and not from the push, so a redo that
        // leaves the command unfit for another undo is noticed.
        for (int round = 0; round < 2; ++round)
        {
            // Waits for running jobs before each undo and redo, so that the step does not start
            // while they are still at work.
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(StyleRows(style), undone);
            QCOMPARE(document->GetDocumentState(), state - 1);
            HistoryFixture::WaitForJobs();
            stack.redo();
            QCOMPARE(StyleRows(style), pushed);
            QCOMPARE(document->GetDocumentState(), state);
        }
    }

private slots:
    // The insert branch takes its row from the style's row count and ignores source and
    // destination. The removal uses source alone and the move uses both. pushStep is how far the
    // push moves the document state: 1 for insert and remove, 0 for a move whose drop has already
    // happened.
    void effects_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QStringList>("pushed");
        QTest::addColumn<int>("pushStep");

        const QStringList four{"a", "b-", "c", "d"};
        QTest::newRow("add at the end") << QStringList{"a", "b-", "c"} << "insert" << 3 << 0
                                        << QStringList{"a", "b-", "c", ""} << 1;
        QTest::newRow("remove the selected") << QStringList{"a", "b-", "c"} << "remove" << 1 << 0
                                             << QStringList{"a", "c"} << 1;
        // Destinations count rows before the dragged entry is gone. For (0, 4) the copy goes
        // behind d, giving a, b-, c, d, a, and removing row 0 leaves b-, c, d, a. For (0, 3) the
        // copy lands before d, so the result is b-, c, a, d.
        QTest::newRow("move (0, 4)") << four << "move" << 0 << 4 << QStringList{"b-", "c", "d", "a"} << 0;
        QTest::newRow("move (0, 3)") << four << "move" << 0 << 3 << QStringList{"b-", "c", "a", "d"} << 0;
        QTest::newRow("move (3, 0)") << four << "move" << 3 << 0 << QStringList{"d", "a", "b-", "c"} << 0;
    }

    void effects()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, kind);
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(QStringList, pushed);
        QFETCH(int, pushStep);
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLStyleProxy& style = *document->GetStyleProxy();
        StyleFill(style, effects, initial);
        // Read after the fill, so that the comparisons below count only what the command does to
        // the state.
        const int state = document->GetDocumentState();
        KeloCommand* command = nullptr;
        if (kind == QLatin1String("insert"))
        {
            auto* data = new KLStyleEffectInsertCommandData;
            data->SetRow(style.rowCount());
            data->SetEffectUID(effects.d.uid);
            data->SetEffectData(QByteArray());
            data->SetEnabled(true);
            command = new KLStyleEffectInsertCommand(document);
            command->SetCommandData(data);
        }
        else if (kind == QLatin1String("remove"))
        {
            auto* data = new KLStyleEffectRemoveCommandData;
            data->SetRow(source);
            StyleDescribe(*data, style, source);
            command = new KLStyleEffectRemoveCommand(document);
            command->SetCommandData(data);
        }
        else
        {
            auto* data = new KLStyleEffectMoveCommandData;
            data->SetSourceRow(source);
            data->SetDestinationRow(destination);
            StyleDescribe(*data, style, source);
            // The drop inserts the copy; the list view then removes the
            // dragged entry.
            QVERIFY(style.InsertEffect(destination, data->GetEffectUID(), data->GetEffectData(), data->GetEnabled()));
            // A copy inserted at or before the source pushes the dragged entry down by one. For
            // (3, 0) the list is d, a, b-, c, d and the old entry sits at row 4; for (0, 3) it is
            // still at row 0.
            style.removeRow(source < destination ? source : source + 1);
            // The rows are already in their final order, so the push must not move them again.
            // Repeating (0, 4) on b-, c, d, a would give c, d, a, b- and fail the comparison after
            // the push.
            command = new KLStyleEffectMoveCommand(document, false);
            command->SetCommandData(data);
        }
        command->setText(kind);
        // Declared after the fixture, so the stack and its commands are destroyed first, while the
        // document they point to still exists.
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command);
        QCOMPARE(StyleRows(style), pushed);
        QCOMPARE(document->GetDocumentState(), state + pushStep);
        // Takes the state after the push as its base. For a move that equals the state before the
        // push, so its undo is expected one below the starting value.
        Cycle(stack, document, pushed, initial, document->GetDocumentState());
    }

    void changeStyle_data()
    {
        QTest::addColumn<QStringList>("picked");
        QTest::newRow("three effects") << QStringList{"c", "d-", "a"};
        // An empty pick checks that a redo can clear the style and that an undo can fill it again
        // from nothing.
        QTest::newRow("no effects") << QStringList();
    }

    void changeStyle()
    {
        QFETCH(QStringList, picked);
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLStyleProxy& style = *document->GetStyleProxy();
        StyleFill(style, effects, {"a", "b-"});
        style.SetStyleName(QStringLiteral("Old"));
        style.SetStyleUID(QStringLiteral("{old}"));
        const int state = document->GetDocumentState();

        // Only the undo half is filled, and that must happen while the old style is still loaded.
        // The test never sets a redo value, so what the redo restores later has to be collected
        // when the command is committed.
        auto* data = new KLStyleChangeModelCommandData;
        data->SetUndoStyleName(style.GetStyleName());
        data->SetUndoStyleUID(style.GetStyleUID());
        for (int row = 0; row < style.rowCount(); ++row)
        {
            const QModelIndex at = style.index(row, 0);
            data->AddUndoEffect(style.GetEffectUID(at), style.GetSessionData(at), style.IsEnabled(at));
        }
        auto* command = new KLStyleChangeModelCommand(document, true);
        command->SetCommandData(data);
        command->setText(QStringLiteral("Change style"));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // The delayed push moves the state at once, before the style is touched. With this
        // command, built with true, the commit brings it back to the starting value, and the undo
        // then goes one below that.
        stack.pushDelayed(command);
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The panel loads the picked style.
        style.removeRows(0, style.rowCount());
        StyleFill(style, effects, picked);
        style.SetStyleName(QStringLiteral("New"));
        style.SetStyleUID(QStringLiteral("{new}"));
        stack.commit();
        QCOMPARE(StyleRows(style), picked);
        QCOMPARE(document->GetDocumentState(), state);
        for (int round = 0; round < 2; ++round)
        {
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(StyleRows(style), (QStringList{"a", "b-"}));
            // StyleRows shows bytes and flags only, so the UID of the second row is compared on
            // its own to prove that the effect came back under its own kind.
            QCOMPARE(style.GetEffectUID(style.index(1, 0)), effects.b.uid);
            QCOMPARE(style.GetStyleName(), QStringLiteral("Old"));
            QCOMPARE(style.GetStyleUID(), QStringLiteral("{old}"));
            QCOMPARE(document->GetDocumentState(), state - 1);
            HistoryFixture::WaitForJobs();
            stack.redo();
            QCOMPARE(StyleRows(style), picked);
            QCOMPARE(style.GetStyleName(), QStringLiteral("New"));
            QCOMPARE(document->GetDocumentState(), state);
        }
    }

    void changeParameters_data()
    {
        QTest::addColumn<bool>("removeWhilePending");
        QTest::newRow("two effects edited") << false;
        QTest::newRow("a removal while pending") << true;
    }

    void changeParameters()
    {
        QFETCH(bool, removeWhilePending);
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLStyleProxy& style = *document->GetStyleProxy();
        StyleFill(style, effects, {"a", "b"});
        const int state = document->GetDocumentState();
        auto* data = new KLStyleChangeModelParamsCommandData;
        // The undo values are "a" and "b", both enabled, read before the edits below.
        for (int row = 0; row < style.rowCount(); ++row)
            data->AddUndoEffect(style.GetSessionData(style.index(row, 0)), style.IsEnabled(style.index(row, 0)));
        auto* command = new KLStyleChangeModelParamsCommand(document);
        command->SetCommandData(data);
        command->setText(QStringLiteral("Change style data"));
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.pushDelayed(command);
        QCOMPARE(document->GetDocumentState(), state + 1);
        style.SetSessionData(style.index(0, 0), "x");
        style.SetSessionData(style.index(1, 0), "y");
        style.SetEnabled(style.index(1, 0), false);
        // Pushing another command while the parameter change is still pending has to close that
        // change first. The count of 2 shows that both are steps of their own, and the state
        // stands at two above the start: one for the pending change and one for the removal.
        if (removeWhilePending)
        {
            auto* removal = new KLStyleEffectRemoveCommandData;
            removal->SetRow(0);
            // Read after the edits, so the removal records "x" and its undo brings back "x" and
            // not "a".
            StyleDescribe(*removal, style, 0);
            auto* remove = new KLStyleEffectRemoveCommand(document);
            remove->SetCommandData(removal);
            stack.push(remove);
            QCOMPARE(stack.count(), 2);
            QCOMPARE(StyleRows(style), QStringList{"y-"});
            QCOMPARE(document->GetDocumentState(), state + 2);
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(StyleRows(style), (QStringList{"x", "y-"}));
        }
        else
        {
            stack.commit();
        }
        // Both branches meet here with the parameter change as the next step to undo. In the
        // removal case the undone removal stays ahead of it on the stack and is not redone by the
        // cycle.
        QCOMPARE(StyleRows(style), (QStringList{"x", "y-"}));
        QCOMPARE(document->GetDocumentState(), state + 1);
        Cycle(stack, document, {"x", "y-"}, {"a", "b"}, state + 1);
    }

    void rowsNoLongerMatch()
    {
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        KLStyleProxy& style = *document->GetStyleProxy();
        StyleFill(style, effects, {"a", "b"});
        const int state = document->GetDocumentState();
        // The style has two rows and the redo list one entry, so the counts disagree. The redo
        // must then leave both rows alone, including row 0, for which a value exists, although the
        // state still goes up by one.
        KLStyleChangeModelParamsCommandData data;
        data.AddUndoEffect("a", true);
        data.AddUndoEffect("b", true);
        data.AddRedoEffect("x", true);
        KLStyleChangeModelParamsCommand command(document);
        // ignoreMessage has to come before the call that logs, and the test fails if the message
        // does not appear. The pattern repeats the logged spelling exactly and is tied to the end
        // only, so a prefix is allowed.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Cammand sequence was broken\\.$")));
        command.redoExec(&data);
        QCOMPARE(StyleRows(style), (QStringList{"a", "b"}));
        QCOMPARE(document->GetDocumentState(), state + 1);
    }

    void refused_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("withDocument");
        // Five commands with two causes each give ten rows. The numbers match the cases of the
        // switch in refused().
        for (int command = 0; command < 5; ++command)
        {
            QTest::newRow(qPrintable(QStringLiteral("command %1, foreign data").arg(command))) << command << true;
            QTest::newRow(qPrintable(QStringLiteral("command %1, no document").arg(command))) << command << false;
        }
    }

    void refused()
    {
        QFETCH(int, command);
        QFETCH(bool, withDocument);
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        StyleFill(*document->GetStyleProxy(), effects, {"a"});
        const int state = document->GetDocumentState();
        KLDocumentInterface* target = withDocument ? document : nullptr;
        std::unique_ptr<KeloCommand> step;
        // The data goes straight to redoExec and undoExec and is never given to the command, so
        // this pointer keeps ownership.
        std::unique_ptr<KeloCommandData> own;
        switch (command)
        {
        case 0:
            step.reset(new KLStyleEffectInsertCommand(target));
            own.reset(new KLStyleEffectInsertCommandData);
            break;
        case 1:
            step.reset(new KLStyleEffectRemoveCommand(target));
            own.reset(new KLStyleEffectRemoveCommandData);
            break;
        case 2:
            step.reset(new KLStyleEffectMoveCommand(target, true));
            own.reset(new KLStyleEffectMoveCommandData);
            break;
        case 3:
            step.reset(new KLStyleChangeModelCommand(target, false));
            own.reset(new KLStyleChangeModelCommandData);
            break;
        default:
            step.reset(new KLStyleChangeModelParamsCommand(target));
            own.reset(new KLStyleChangeModelParamsCommandData);
            break;
        }
        EmptyCommandData foreign;
        // Each row has a single reason to be refused: the foreign data comes with a real document,
        // and the null document comes with data of the right class.
        KeloCommandData* data = withDocument ? static_cast<KeloCommandData*>(&foreign) : own.get();
        const QRegularExpression expected(QStringLiteral("Command error\\. No Docuemnt or No CommandData\\.$"));
        QTest::ignoreMessage(QtDebugMsg, expected);
        step->redoExec(data);
        // One ignored message covers one occurrence, so the undo needs its own.
        QTest::ignoreMessage(QtDebugMsg, expected);
        step->undoExec(data);
        QCOMPARE(StyleRows(*document->GetStyleProxy()), QStringList{"a"});
        QCOMPARE(document->GetDocumentState(), state);
    }

    // Without a style nothing changes; the effect commands leave the state,
    // the style model commands still move it.
    void documentWithoutStyle()
    {
        StyleTestEffects effects;
        HistoryFixture fixture;
        StubDocument document(0);
        QVERIFY(!document.GetStyleProxy());
        KLStyleEffectInsertCommandData insert;
        insert.SetRow(0);
        // A valid UID and row leave the absent style as the only reason for nothing to happen.
        insert.SetEffectUID(effects.a.uid);
        KLStyleEffectInsertCommand inserting(&document);
        inserting.redoExec(&insert);
        inserting.undoExec(&insert);
        KLStyleEffectMoveCommandData move;
        move.SetSourceRow(0);
        move.SetDestinationRow(1);
        KLStyleEffectMoveCommand moving(&document, true);
        moving.redoExec(&move);
        QCOMPARE(document.GetDocumentState(), 0);

        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // Built with false, this command keeps the state at 1 through the commit, unlike the one
        // in changeStyle. The undo takes it back to 0, from where the parameter command below
        // raises it to 1 again.
        auto* change = new KLStyleChangeModelCommand(&document, false);
        change->SetCommandData(new KLStyleChangeModelCommandData);
        stack.pushDelayed(change);
        QCOMPARE(document.GetDocumentState(), 1);
        stack.commit();
        QCOMPARE(document.GetDocumentState(), 1);
        HistoryFixture::WaitForJobs();
        stack.undo();
        QCOMPARE(document.GetDocumentState(), 0);
        auto* params = new KLStyleChangeModelParamsCommand(&document);
        params->SetCommandData(new KLStyleChangeModelParamsCommandData);
        stack.pushDelayed(params);
        stack.commit();
        QCOMPARE(document.GetDocumentState(), 1);
    }

    // A row of -1 (no record) makes insert and remove do nothing at all.
    void noRecord()
    {
        StyleTestEffects effects;
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(20, 20), 0xFF000000);
        StyleFill(*document->GetStyleProxy(), effects, {"a"});
        const int state = document->GetDocumentState();
        KLStyleEffectInsertCommandData insert;
        KLStyleEffectRemoveCommandData remove;
        // These defaults are what the test relies on: a fresh record has row -1, no UID and is
        // disabled, and nothing below sets them.
        QCOMPARE(insert.GetRow(), -1);
        QVERIFY(insert.GetEffectUID().isEmpty());
        QVERIFY(!insert.GetEnabled());
        KLStyleEffectInsertCommand inserting(document);
        KLStyleEffectRemoveCommand removing(document);
        inserting.redoExec(&insert);
        removing.redoExec(&remove);
        inserting.undoExec(&insert);
        QCOMPARE(StyleRows(*document->GetStyleProxy()), QStringList{"a"});
        QCOMPARE(document->GetDocumentState(), state);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
VARNEX_TEST_MAIN(TestStyleCommands)
#include "tst_stylecommands.moc"
