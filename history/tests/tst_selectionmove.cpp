// Dragging the selection as the undo stack's delayed command: committed at
// once or after a drag, undone and redone, or pushed directly; the moved
// copy command that changes nothing; missing data.

#include "HistoryFixture.h"
#include "KeloUndoStack.h"
#include "SelectionCopyMoveCommand.h"
#include "SelectionCopyMoveCommandData.h"
#include "SelectionMoveCommand.h"
#include "SelectionMoveCommandData.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace
{
// What the move tool builds when a drag begins.
SelectionMoveCommand* SelectionMoveStart(KLDocumentInterface* document)
{
    // Undo and redo both begin at the selection's top-left, so this has to run before the
    // selection moves. The end point is not known yet: the redo row of drag() ends at (12, 2)
    // although both positions were built as (5, 5).
    auto* data = new SelectionMoveCommandData;
    const QPoint start = document->GetSelectionGeometry().topLeft();
    data->SetUndoPosition(start);
    data->SetRedoPosition(start);
    auto* command = new SelectionMoveCommand(document);
    command->setText(QStringLiteral("Move selection"));
    command->SetCommandData(data);
    return command;
}
} // namespace

class TestSelectionMove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void drag_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QPoint>("position");
        // The expected document state, counted from the state before the command. A commit without
        // any movement still counts 1, an undo brings it back to 0, and a plain push leaves it
        // alone.
        QTest::addColumn<int>("stateStep");
        QTest::newRow("commit at once") << "commit" << QPoint(0, 0) << QPoint(5, 5) << 1;
        QTest::newRow("drag then commit") << "commit" << QPoint(7, -3) << QPoint(12, 2) << 1;
        QTest::newRow("undo") << "undo" << QPoint(7, -3) << QPoint(5, 5) << 0;
        QTest::newRow("redo") << "redo" << QPoint(7, -3) << QPoint(12, 2) << 1;
        QTest::newRow("plain push") << "push" << QPoint(7, -3) << QPoint(12, 2) << 0;
    }

    void drag()
    {
        QFETCH(QString, scenario);
        QFETCH(QPoint, drag);
        QFETCH(QPoint, position);
        QFETCH(int, stateStep);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(5, 5));
        // Read after the mask is set, so that whatever setting the mask does to the state stays
        // out of the comparison.
        const int state = document->GetDocumentState();
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        SelectionMoveCommand* command = SelectionMoveStart(document);
        if (scenario == QLatin1String("push"))
        {
            // The selection has already moved when the command arrives: (5, 5) + (7, -3) = (12,
            // 2). The push must leave it there, although the record was built with (5, 5) at both
            // ends.
            document->TranslateSelection(drag);
            stack.push(command);
        }
        else
        {
            // The state rises when the drag begins, not at the commit. The translation and the
            // commit add nothing more, so the commit rows end at 1.
            stack.pushDelayed(command);
            QCOMPARE(document->GetDocumentState(), state + 1);
            document->TranslateSelection(drag);
            stack.commit();
        }
        QCOMPARE(stack.count(), 1);
        HistoryFixture::WaitForJobs();
        if (scenario != QLatin1String("commit") && scenario != QLatin1String("push"))
        {
            stack.undo();
            HistoryFixture::WaitForJobs();
        }
        if (scenario == QLatin1String("redo"))
        {
            // Without this check an undo and a redo that both did nothing would pass, since the
            // dragged and the redone position are the same (12, 2).
            QCOMPARE(document->GetSelectionGeometry().topLeft(), QPoint(5, 5));
            stack.redo();
        }
        QCOMPARE(document->GetSelectionGeometry().topLeft(), position);
        QCOMPARE(document->GetDocumentState(), state + stateStep);
    }

    void missingData_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("no data") << false;
        QTest::newRow("released record") << true;
    }

    // Both rows must end alike: a released record counts as no data, even though a redo position
    // was set in it. (20, 20) differs from the selection's (5, 5), so a redo using the stale
    // position would show.
    void missingData()
    {
        QFETCH(bool, released);
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(5, 5));
        const int state = document->GetDocumentState();
        SelectionMoveCommandData data;
        data.SetRedoPosition(QPoint(20, 20));
        data.ReleaseSerializeData();
        SelectionMoveCommand command(document);
        // Qt Test fails the case if a declared message does not arrive. The pattern is anchored at
        // the end alone, so a prefix may precede the text.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("No redo data\\.$")));
        command.redoExec(released ? &data : nullptr);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("No undo data\\.$")));
        command.undoExec(released ? &data : nullptr);
        QCOMPARE(document->GetSelectionGeometry().topLeft(), QPoint(5, 5));
        QCOMPARE(document->GetDocumentState(), state);
    }

    // Without a document redoExec and EndTransaction each report it and return, even with a filled
    // record. BeginTransaction has no message declared; it just has to survive the null pointer.
    void noDocument()
    {
        SelectionMoveCommandData data;
        data.SetRedoPosition(QPoint(20, 20));
        SelectionMoveCommand command(nullptr);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("No document\\.$")));
        command.redoExec(&data);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("No document\\.$")));
        command.EndTransaction(&data);
        command.BeginTransaction();
    }

    void copyMoveChangesNothing()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 40), 0xFF000000);
        document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(5, 5));
        const int state = document->GetDocumentState();
        // The record gets a layer, an end position and an end image, but no start values. None of
        // these may reach the document through push, undo or redo.
        auto* data = new SelectionCopyMoveCommandData;
        data->SetLayerIndex(1);
        data->SetEndPos(QPoint(9, 9));
        data->SetEndImage(HistoryFixture::Filled(QSize(10, 10), 0xFFFF0000));
        auto* command = new SelectionCopyMoveCommand(document);
        command->SetCommandData(data);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        stack.push(command);
        HistoryFixture::WaitForJobs();
        stack.undo();
        HistoryFixture::WaitForJobs();
        stack.redo();
        QCOMPARE(document->GetDocumentState(), state);
        QCOMPARE(document->GetSelectionGeometry(), QRect(5, 5, 10, 10));
        QCOMPARE(document->GetLayerOffset(1), QRect(0, 0, 40, 40));
    }

    // Before the first setter the getters return false, and index keeps its 3. One setter makes
    // the record count as filled: after SetStartPos alone GetLayerIndex returns true with
    // 0xFFFFFFFF, so true does not prove that this field was set.
    void copyMoveGetters()
    {
        SelectionCopyMoveCommandData data;
        unsigned int index = 3;
        QPoint point(1, 1);
        QVERIFY(!data.GetLayerIndex(index));
        QVERIFY(!data.GetStartPos(point));
        QCOMPARE(index, 3u);
        data.SetStartPos(QPoint(4, 5));
        QVERIFY(data.GetLayerIndex(index));
        QCOMPARE(index, 0xFFFFFFFFu);
        QVERIFY(data.GetStartPos(point));
        QCOMPARE(point, QPoint(4, 5));
    }
};

VARNEX_TEST_MAIN(TestSelectionMove)
#include "tst_selectionmove.moc"
