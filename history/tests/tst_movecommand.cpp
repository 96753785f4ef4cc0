// The move command: layers, masks, text transformations and the selection
// moved by one offset, after a live drag (perform false) or by the command
// itself (perform true), through push, undo and redo; foreign and released
// data.

#include "DocumentSnapshot.h"
#include "KeloUndoStack.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace
{
using UIntList = QList<unsigned int>;
using PointList = QList<QPoint>;

// Layer 1: raster at (0, 0) with a mask at (0, 0); layer 2: text at
// (10, 10); layer 3: raster at (20, 20) with a mask at (25, 25).
KLDocumentInterface* MoveDocument(HistoryFixture& fixture, bool selection)
{
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(100, 100), 0xFF000000);
    document->CreateMask(1, HistoryFixture::Filled(QSize(100, 100), 0xFF000000), true);
    // The text layer goes in at index 2, under which the tests ask for its transformation; the
    // third layer then follows at 3.
    document->CreateTextLayer(QStringLiteral("Text"), 2);
    document->SetLayerOffset(2, QPoint(10, 10));
    document->AddLayer(QStringLiteral("Third"), HistoryFixture::Pattern(QSize(30, 30), 1), QPoint(20, 20), 0, 1.0, 3);
    document->CreateMask(3, HistoryFixture::Filled(QSize(10, 10), 0xFF000000), true);
    document->SetMaskOffset(3, QPoint(25, 25));
    document->SetSelectionMask(HistoryFixture::Filled(QSize(10, 10), 0xFF000000), QPoint(5, 5));
    // The selection pixels are at (5, 5) in either case, but only a finished edit makes them an
    // active selection that moves along. Without it the table expects them to stay at (5, 5).
    if (selection)
        document->EndEditSelection();
    return document;
}

// GetLayerOffset returns a rectangle, of which only the corner matters for a move.
PointList MoveLayerPositions(KLDocumentInterface* document)
{
    return {document->GetLayerOffset(1).topLeft(), document->GetLayerOffset(2).topLeft(),
            document->GetLayerOffset(3).topLeft()};
}

// Two entries for three layers: the text layer 2 has no mask, so the second entry belongs to layer
// 3.
PointList MoveMaskPositions(KLDocumentInterface* document)
{
    return {document->GetMaskOffset(1).topLeft(), document->GetMaskOffset(3).topLeft()};
}
} // namespace

// The command works in two ways. With perform true the push itself moves things; with false they
// have already been dragged and the push only records the step. Undo and redo move the document in
// both cases.
class TestMoveCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Layers and masks are what the command is told to move; the columns after selection give the
    // positions expected after the push and after each redo.
    void move_data()
    {
        QTest::addColumn<bool>("perform");
        QTest::addColumn<UIntList>("layers");
        QTest::addColumn<UIntList>("masks");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<PointList>("layerPositions");
        QTest::addColumn<PointList>("maskPositions");
        QTest::addColumn<QPoint>("selectionPosition");
        QTest::addColumn<bool>("textMoved");

        const PointList layersAtRest{QPoint(0, 0), QPoint(10, 10), QPoint(20, 20)};
        const PointList masksAtRest{QPoint(0, 0), QPoint(25, 25)};
        // With both lists empty the selection still moves: (5, 5) plus (10, 0) gives (15, 5).
        QTest::newRow("align: the selection only") << true << UIntList() << UIntList() << QPoint(10, 0) << true
                                                   << layersAtRest << masksAtRest << QPoint(15, 5) << false;
        QTest::newRow("align without a selection") << true << UIntList() << UIntList() << QPoint(10, 0) << false
                                                   << layersAtRest << masksAtRest << QPoint(5, 5) << false;
        // Layer 1 and its mask both go from (0, 0) to (4, 3), and the selection from (5, 5) to (9,
        // 8). The unlisted layers and mask 3 stay.
        QTest::newRow("dragged layer with its linked mask")
            << false << UIntList{1} << UIntList{1} << QPoint(4, 3) << true
            << PointList{QPoint(4, 3), QPoint(10, 10), QPoint(20, 20)} << PointList{QPoint(4, 3), QPoint(25, 25)}
            << QPoint(9, 8) << false;
        // The text layer goes from (10, 10) to (8, 16), and its transformation has to follow as
        // well.
        QTest::newRow("dragged text layer")
            << false << UIntList{2} << UIntList() << QPoint(-2, 6) << false
            << PointList{QPoint(0, 0), QPoint(8, 16), QPoint(20, 20)} << masksAtRest << QPoint(5, 5) << true;
        // Mask 3 goes to (26, 26) while layer 3 stays at (20, 20): a mask in the list does not
        // pull its layer along.
        QTest::newRow("a mask alone") << true << UIntList() << UIntList{3} << QPoint(1, 1) << false << layersAtRest
                                      << PointList{QPoint(0, 0), QPoint(26, 26)} << QPoint(5, 5) << false;
        QTest::newRow("zero offset") << true << UIntList{1, 3} << UIntList() << QPoint(0, 0) << true << layersAtRest
                                     << masksAtRest << QPoint(5, 5) << false;
    }

    void move()
    {
        QFETCH(bool, perform);
        QFETCH(UIntList, layers);
        QFETCH(UIntList, masks);
        QFETCH(QPoint, delta);
        QFETCH(bool, selection);
        QFETCH(PointList, layerPositions);
        QFETCH(PointList, maskPositions);
        QFETCH(QPoint, selectionPosition);
        QFETCH(bool, textMoved);
        HistoryFixture fixture;
        KLDocumentInterface* document = MoveDocument(fixture, selection);
        // Positions and state are read before the drag below, because undo has to return to the
        // place where the drag began and not to where the push found things.
        const PointList layersBefore = MoveLayerPositions(document);
        const PointList masksBefore = MoveMaskPositions(document);
        const int state = document->GetDocumentState();
        const QTransform oldTransform;
        const QTransform newTransform = QTransform::fromTranslate(delta.x(), delta.y());

        auto* data = new MoveCommandData;
        data->SetDelta(delta);
        // Both transformations are set for every row, also where no text layer is listed;
        // textMoved then decides what the document should show.
        data->SetTextLayerOldTransformation(oldTransform);
        data->SetTextLayerNewTransformation(newTransform);
        data->SetLayers(layers);
        data->SetMasks(masks);
        if (!perform)
        {
            // The move tool's live drag.
            for (unsigned int index : layers)
            {
                // A layer listed with its mask is moved by one call for both. The second loop
                // skips such masks, so none is moved twice.
                if (masks.contains(index))
                    document->TranslateLayerAndMask(index, delta, delta);
                else
                    document->TranslateLayer(index, delta);
            }
            for (unsigned int index : masks)
                if (!layers.contains(index))
                    document->TranslateMask(index, delta);
            if (textMoved)
                document->SetTextLayerTransformation(2, QMatrix4x4(newTransform));
            if (document->HasSelection())
                document->TranslateSelection(delta);
        }
        auto* command = new MoveCommand(document, perform);
        command->setText(QStringLiteral("Move"));
        command->SetCommandData(data);
        KeloUndoStack stack(nullptr);
        stack.setTemporaryFolder(QDir(m_dir.path()));
        // After a drag the push must not add the offset again: the dragged layer 1 is expected at
        // (4, 3), not at (8, 6).
        stack.push(command);
        const QMatrix4x4 moved = textMoved ? QMatrix4x4(newTransform) : QMatrix4x4();
        // The first round checks the document after the push, the second after a redo.
        for (int round = 0; round < 2; ++round)
        {
            QCOMPARE(MoveLayerPositions(document), layerPositions);
            QCOMPARE(MoveMaskPositions(document), maskPositions);
            QCOMPARE(document->GetSelectionGeometry().topLeft(), selectionPosition);
            QCOMPARE(document->GetTextLayerTransformation(2), moved);
            // Drag and push together count as one change, and so does a move by a zero offset.
            QCOMPARE(document->GetDocumentState(), state + 1);
            // Background work is finished before the next step on the stack.
            HistoryFixture::WaitForJobs();
            stack.undo();
            QCOMPARE(MoveLayerPositions(document), layersBefore);
            QCOMPARE(MoveMaskPositions(document), masksBefore);
            QCOMPARE(document->GetSelectionGeometry().topLeft(), QPoint(5, 5));
            QCOMPARE(document->GetTextLayerTransformation(2), QMatrix4x4());
            QCOMPARE(document->GetDocumentState(), state);
            HistoryFixture::WaitForJobs();
            stack.redo();
        }
    }

    void refusedData_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("null") << 0 << "Error input data.";
        QTest::newRow("another class") << 1 << "Error input data.";
        QTest::newRow("released record") << 2 << "Error to get command data.";
    }

    void refusedData()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        HistoryFixture fixture;
        KLDocumentInterface* document = MoveDocument(fixture, true);
        const DocumentSnapshot before = DocumentSnapshot::Take(document);
        EmptyCommandData other;
        MoveCommandData released;
        released.SetDelta(QPoint(3, 3));
        released.SetLayers({1});
        released.ReleaseSerializeData();
        // The cast gives the branches of the conditional a common pointer type, since the two
        // records are of different classes.
        KeloCommandData* data = kind == 0 ? nullptr : kind == 1 ? static_cast<KeloCommandData*>(&other) : &released;
        MoveCommand command(document, true);
        // The message is escaped, so its full stop matches only a full stop, and it is tied to the
        // end so that text may stand before it.
        const QRegularExpression expected(QRegularExpression::escape(message) + QLatin1Char('$'));
        // One announcement covers one message, so redo and undo need one each.
        QTest::ignoreMessage(QtDebugMsg, expected);
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, expected);
        command.undoExec(data);
        // Although perform is true and the released record had held a real offset, nothing in the
        // document may have moved.
        QVERIFY(DocumentSnapshot::Take(document) == before);
    }

    void noDocument()
    {
        MoveCommandData data;
        data.SetDelta(QPoint(1, 1));
        // The data is valid here and only the document is missing, which gives a different message
        // from that for refused data.
        MoveCommand command(nullptr, false);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Error command\\.$")));
        command.redoExec(&data);
    }

    void gettersWithoutRecord()
    {
        MoveCommandData data;
        QPoint delta(7, 7);
        // Before any setter is called there is no record: the getter fails and leaves its argument
        // alone, so the point is still (7, 7).
        QVERIFY(!data.GetDelta(delta));
        QCOMPARE(delta, QPoint(7, 7));
        // One setter is enough to create the whole record, and the fields not set then have
        // defaults: offset (0, 0) and identity transformations.
        data.SetMasks({2});
        QVERIFY(data.GetDelta(delta));
        QCOMPARE(delta, QPoint(0, 0));
        // Starts as a scaling, so that an identity afterwards shows that the getter wrote it.
        QTransform transform = QTransform::fromScale(2, 2);
        QVERIFY(data.GetTextLayerNewTransformation(transform));
        QVERIFY(transform.isIdentity());
    }
};

VARNEX_TEST_MAIN(TestMoveCommand)
#include "tst_movecommand.moc"
