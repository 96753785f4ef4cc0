// The new layer command over a real stack: each kind of layer with and
// without a mask equal after undo and redo read back from disk, the names of
// delayed text layers, the document state in each way of use, the selection
// kept for undo, and an adjustment that no one provides.

#include "ChangeCommandHelper.h"
#include "HistoryFixture.h"
#include "LayerOpsFixture.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace
{

// The data of a new layer of kind (0 raster, 1 text, 2 adjustment) at index.
NewLayerData* NewLayerMake(int kind, unsigned int index, bool mask, const QString& adjustmentId)
{
    // The caller gets a raw pointer, and in these tests it goes straight to a command through
    // NewLayerCommandFor, with no delete here. Each branch sets only what its kind needs; the
    // shared properties and the mask follow through the base pointer.
    NewLayerData* data = nullptr;
    if (kind == 0)
    {
        auto* raster = new NewRasterLayerData;
        raster->SetRaster(HistoryFixture::Pattern(QSize(20, 12), 3));
        // The negative y puts part of the layer above the document: 20 by 12 pixels at (4, -2)
        // cover columns 4 to 23 and rows -2 to 9. Undo and redo must keep the position as it is,
        // not clip it to the document.
        raster->SetRasterPos(QPoint(4, -2));
        data = raster;
    }
    else if (kind == 1)
    {
        auto* text = new NewTextLayerData;
        text->SetText(QStringLiteral("Words"));
        text->SetFont(QFont(QStringLiteral("Sans"), 18));
        text->SetBrush(QBrush(Qt::darkGreen));
        text->SetPosition(QPoint(3, 4));
        text->SetBend(0.2);
        text->SetOrientation(false);
        data = text;
    }
    else
    {
        auto* adjustment = new NewAdjustmentLayerData;
        // The id is used for kind 2 alone, so the tests that make raster layers pass an empty
        // string.
        adjustment->SetAdjustmentID(adjustmentId);
        adjustment->SetParams("levels");
        data = adjustment;
    }
    // Opacity 0.5, blend mode 3 and locks 5 are the values that kinds() reads back from the
    // document, so a change here needs the same change there.
    data->SetName(QStringLiteral("New"));
    data->SetOpacity(0.5);
    // The index counts the composite as 0. In a document with L1 and L2, index 2 therefore puts
    // the new layer between them.
    data->SetLayerID(index);
    data->SetBlendMode(3);
    data->SetLocks(5);
    if (mask)
    {
        data->SetMaskCreated(true);
        data->SetMaskEnabled(true);
        data->SetMaskLinked(true);
        data->SetMaskType(true);
        data->SetMask(HistoryFixture::Pattern(QSize(10, 6), 9));
        data->SetMaskPos(QPoint(1, 2));
    }
    return data;
}

NewLayerCommand* NewLayerCommandFor(LayerOpsView& view, NewLayerData* data, bool createOnRedo)
{
    // With createOnRedo true the redo that the push runs adds the layer. With false the caller
    // must have added it to the document before the push, and the command only records it.
    auto* command = new NewLayerCommand(&view.model, &view.selection, createOnRedo);
    command->SetCommandData(data);
    return command;
}

// count raster layers named "L1" ... after the composite.
KLDocumentInterface* NewLayerDocument(HistoryFixture& fixture, int count)
{
    // The composite has index 0, so the layer that comes with the document is 1. The loop adds the
    // rest, each with a colour of its own, and does nothing for a count of 1.
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 30), 0xFF203040);
    document->SetLayerName(1, QStringLiteral("L1"));
    for (int i = 2; i <= count; ++i)
        document->AddLayer(QStringLiteral("L%1").arg(i), HistoryFixture::Filled(QSize(40, 30), 0xFF000000u + i));
    return document;
}
} // namespace

// Apart from getters(), each test builds its own document and a view over it, and compares the
// document around push, undo and redo. The view is declared after the fixture, so its stack and
// the commands on it are destroyed while the document still exists.
class TestNewLayer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mask");
        QTest::newRow("raster") << 0 << false;
        QTest::newRow("raster with mask") << 0 << true;
        QTest::newRow("text") << 1 << false;
        QTest::newRow("text with mask") << 1 << true;
        QTest::newRow("adjustment") << 2 << false;
        QTest::newRow("adjustment with mask") << 2 << true;
    }

    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, mask);
        // Declared first, so the documents go before the adjustment.
        LayerOpsAdjustments adjustments;
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 2);
        {
            LayerOpsView view(document, m_dir.path());
            const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
            view.stack.push(NewLayerCommandFor(view, NewLayerMake(kind, 2, mask, adjustments.adjustment.GetUID()), true));
            const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
            // Snapshot lists leave out the composite: the layer at document index 2 is entry 1
            // here, and row 1 in the view.
            QCOMPARE(after.names, QStringList({"L1", "New", "L2"}));
            QCOMPARE(after.kinds.at(1), kind);
            QCOMPARE(after.opacities.at(1), 0.5);
            QCOMPARE(after.blendModes.at(1), 3u);
            QCOMPARE(after.locks.at(1), 5u);
            QCOMPARE(after.maskFlags.at(1), mask ? 0xF : 0);
            // Layer, properties and mask together count as one change of the document, whichever
            // kind is made.
            QCOMPARE(after.pixels.state, before.pixels.state + 1);
            QCOMPARE(view.SelectedRows(), QList<int>({1}));
            if (kind == 1)
                QCOMPARE(after.texts.at(1), QStringLiteral("Words"));
            if (kind == 2)
            {
                QString uid;
                // This call takes the document index, 2, where the snapshot lists above take 1.
                // The parameters are then looked up under the id that the layer itself reports.
                QVERIFY(document->GetAdjustmentUID(2, uid));
                QCOMPARE(adjustments.adjustment.GetSessionData(uid), QByteArray("levels"));
            }
            // The second round starts from what the first undo and redo left in the command, so
            // data used up or altered by one pass would show here.
            for (int round = 0; round < 2; ++round)
            {
                view.Undo();
                QVERIFY(LayerOpsSnapshot::Take(document) == before);
                view.Redo();
                QVERIFY(LayerOpsSnapshot::Take(document) == after);
            }
        }
    }

    void textNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("10 characters") << "0123456789" << "0123456789";
        // A long text is cut to its first 7 characters and three dots, 10 characters in all. The
        // row above shows that a text of 10 stays whole.
        QTest::newRow("22 characters") << "abcdefghijklmnopqrstuv" << "abcdefg...";
        // With no text to take a name from, the layer keeps the name handed to the factory.
        QTest::newRow("empty") << "" << "Typed";
    }

    // A text layer made by the factory is named after its text at the commit;
    // undo deletes it, redo makes it again from what the commit read back.
    void textNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 1);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        QVERIFY(ChangeCommandHelper::MakeNewTextCommand(&view.stack, &view.model, &view.selection, 2,
                                                        QStringLiteral("New text layer"), QStringLiteral("Typed"),
                                                        QFont(QStringLiteral("Sans"), 20), QBrush(Qt::black),
                                                        QPoint(2, 3), 0, 0, 0.0, 0.0, 0.0, false, QMatrix4x4(), 0,
                                                        1.0, 0));
        QCOMPARE(document->GetLayerType(2), KLDocumentInterface::TextLayer);
        QCOMPARE(document->GetLayerText(2), QString());
        // Text and brush are changed on the document, behind the command's back, while the command
        // is still delayed. The factory was given a black brush, so a redo from its arguments
        // alone would fail the check for red below.
        document->SetLayerText(2, text);
        document->SetLayerBrush(2, QBrush(Qt::red));
        view.stack.commit();
        QCOMPARE(document->GetLayerName(2), name);
        // Making the layer, setting its text and changing its brush leave the state one above the
        // start, as a single step.
        QCOMPARE(document->GetDocumentState(), before.pixels.state + 1);
        const LayerOpsSnapshot after = LayerOpsSnapshot::Take(document);
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        view.Redo();
        QCOMPARE(document->GetLayerName(2), name);
        QCOMPARE(document->GetLayerText(2), text);
        QCOMPARE(document->GetLayerBrush(2).color(), QColor(Qt::red));
        QCOMPARE(LayerOpsSnapshot::Take(document).names, after.names);
    }

    void states_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("pushed");
        // A command recording a layer its maker made lowers the state at the
        // push and raises it at its first redo: the maker counts its own change.
        QTest::newRow("created by redo, pushed") << 0 << 1;
        // Lowering and raising cancel out, so the state ends where it began. In the delayed row it
        // is already one up before the commit and stays there.
        QTest::newRow("created by its maker, pushed") << 1 << 0;
        QTest::newRow("created by its maker, delayed") << 2 << 1;
    }

    // Undo comes back one below the state after the push, redo up again.
    void states()
    {
        QFETCH(int, way);
        QFETCH(int, pushed);
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 1);
        LayerOpsView view(document, m_dir.path());
        const int state = document->GetDocumentState();
        NewLayerData* data = NewLayerMake(0, 2, false, QString());
        // This matches what NewLayerMake describes for a raster layer: same pixels, position,
        // blend mode, opacity and index. The redo after the undo has to rebuild the layer from
        // that data.
        if (way > 0)
            document->AddLayer(QStringLiteral("New"), HistoryFixture::Pattern(QSize(20, 12), 3), QPoint(4, -2), 3,
                               0.5, 2);
        NewLayerCommand* command = NewLayerCommandFor(view, data, way == 0);
        if (way == 2)
        {
            view.stack.pushDelayed(command);
            QCOMPARE(document->GetDocumentState(), state + 1);
            view.stack.commit();
        }
        else
            view.stack.push(command);
        QCOMPARE(document->GetDocumentState(), state + pushed);
        // The three are the composite, L1 and the new layer. If the command added the layer again
        // on top of its maker's, there would be 4.
        QCOMPARE(document->GetLayersCount(), 3u);
        view.Undo();
        // For the layer pushed by its maker this is one below the state the test started from,
        // since its push added nothing.
        QCOMPARE(document->GetDocumentState(), state + pushed - 1);
        QCOMPARE(document->GetLayersCount(), 2u);
        view.Redo();
        QCOMPARE(document->GetDocumentState(), state + pushed);
        QCOMPARE(document->GetLayerName(2), QStringLiteral("New"));
    }

    void selection_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<unsigned int>("index");
        QTest::addColumn<QList<int>>("restored");
        // The layer at index 4 is row 3. When undo deletes it, row 0 stays, row 5 moves up to 4,
        // and row 3 stays selected but now shows the layer that followed the deleted one.
        QTest::newRow("rows 0, 3, 5, layer at 4") << QList<int>{0, 3, 5} << 4u << QList<int>{0, 3, 4};
        QTest::newRow("row 0, layer at 1") << QList<int>{0} << 1u << QList<int>{0};
        QTest::newRow("none") << QList<int>{} << 2u << QList<int>{};
    }

    void selection()
    {
        QFETCH(QList<int>, selected);
        QFETCH(unsigned int, index);
        QFETCH(QList<int>, restored);
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 6);
        LayerOpsView view(document, m_dir.path());
        // The command is built before the rows are selected, so the selection to restore cannot be
        // taken in its constructor.
        NewLayerCommand* command = NewLayerCommandFor(view, NewLayerMake(0, index, false, QString()), false);
        // The layer's maker inserted it before the command records it.
        document->AddLayer(QStringLiteral("New"), HistoryFixture::Filled(QSize(4, 4), 0xFF000000), QPoint(), 0, 1.0,
                           index);
        view.Select(selected);
        view.stack.push(command);
        view.Undo();
        QCOMPARE(view.SelectedRows(), restored);
    }

    // A single row whose mask was the selected part gets it back on undo.
    void maskPart()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 3);
        document->CreateMask(1, HistoryFixture::Filled(QSize(8, 8), 0xFF000000), false);
        LayerOpsView view(document, m_dir.path());
        view.Select({0});
        // Row 0 is document layer 1, which has the mask made above. Both flags are changed because
        // undo must restore both: the layer part off and the mask part on.
        view.model.SetLayerSelected(0, false);
        view.model.SetMaskSelected(0, true);
        view.stack.push(NewLayerCommandFor(view, NewLayerMake(0, 3, false, QString()), true));
        QCOMPARE(view.SelectedRows(), QList<int>({2}));
        view.Undo();
        QCOMPARE(view.SelectedRows(), QList<int>({0}));
        QCOMPARE(view.model.GetLayerSelected(0), false);
        QCOMPARE(view.model.GetMaskSelected(0), true);
    }

    // An adjustment no one provides creates nothing; undo deletes nothing.
    void unknownAdjustment()
    {
        // Declared first, so the documents go before the adjustment.
        LayerOpsAdjustments adjustments;
        HistoryFixture fixture;
        KLDocumentInterface* document = NewLayerDocument(fixture, 2);
        LayerOpsView view(document, m_dir.path());
        const LayerOpsSnapshot before = LayerOpsSnapshot::Take(document);
        // This must come before the push. It also makes the message a requirement, as Qt Test
        // fails a test when an ignored message never arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Error to get data\\.$"));
        view.stack.push(NewLayerCommandFor(
            view, NewLayerMake(2, 2, false, QStringLiteral("{00000000-0000-0000-0000-0000000000ff}")), true));
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
        // Nothing was inserted, so index 2 still holds L2. An undo that deleted by index without
        // checking that the redo had made a layer would remove it.
        view.Undo();
        QVERIFY(LayerOpsSnapshot::Take(document) == before);
    }

    void getters()
    {
        NewRasterLayerData data;
        // Data on which nothing was set reports -1.0. After the mask setters below the same getter
        // gives 0.0, though no opacity was ever set, so the two cases can be told apart.
        QCOMPARE(data.GetOpacity(), -1.0);
        QCOMPARE(data.GetLayerID(), 0u);
        QVERIFY(data.GetRaster().IsEmpty());
        data.SetMaskType(true);
        data.SetMaskLinked(true);
        QVERIFY(data.GetMaskType());
        QVERIFY(data.GetMaskLinked());
        QVERIFY(!data.GetMaskCreated());
        // Clearing one mask flag must leave the others alone: linked stays true.
        data.SetMaskType(false);
        QVERIFY(!data.GetMaskType());
        QVERIFY(data.GetMaskLinked());
        QCOMPARE(data.GetOpacity(), 0.0);
        // Each class reports a number of its own, and the adjustment's 27 does not follow on from
        // the other three.
        QCOMPARE(data.GetDataType(), 34u);
        QCOMPARE(NewTextLayerData().GetDataType(), 35u);
        QCOMPARE(NewAdjustmentLayerData().GetDataType(), 27u);
        QCOMPARE(NewLayerData().GetDataType(), 33u);
    }
};

VARNEX_TEST_MAIN(TestNewLayer)
#include "tst_newlayer.moc"
