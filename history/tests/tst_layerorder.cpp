// The layer order command over a real stack: orders and their inverses, the
// selection after redo and undo, refusals of a short list and of lists that
// are not orders, and a layers model without a document.

#include "ChangeLayersSequence.h"
#include "ChangeLayersSequenceData.h"
#include "HistoryFixture.h"
#include "LayerOpsFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// Layers named A, B, C at indices 1 to 3.
KLDocumentInterface* OrderDocument(HistoryFixture& fixture)
{
    // The calls that follow use index 1 for the fixture's own layer. B and C are added without an
    // explicit index, and the tests rely on them landing at 2 and 3, so the starting order reads
    // "ABC".
    KLDocumentInterface* document = fixture.CreateWithLayer(QSize(8, 8), 0xFF000001);
    document->SetLayerName(1, QStringLiteral("A"));
    document->AddLayer(QStringLiteral("B"), HistoryFixture::Filled(QSize(8, 8), 0xFF000002));
    document->AddLayer(QStringLiteral("C"), HistoryFixture::Filled(QSize(8, 8), 0xFF000003));
    return document;
}

// Joins the layer names into one string, so a whole order is checked with one comparison. The loop
// starts at 1 because index 0 is the composite and not a layer of the order.
QString OrderNames(KLDocumentInterface* document)
{
    QString names;
    for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        names += document->GetLayerName(index);
    return names;
}
} // namespace

// Each test builds its own document and, where needed, its own view, so the temporary directory is
// the one thing they share. Expected document states are relative to a value read just before the
// command, so setup steps may change the counter freely.
class TestLayerOrder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void orders_data()
    {
        // Position i of a sequence holds the old index of the layer that ends up at i. With {0, 2,
        // 3, 1} position 1 takes old layer 2, position 2 takes 3 and position 3 takes 1, which
        // gives "BCA". Read the other way round, the same list would give "CAB", so this row tells
        // an order from its inverse. The other two rows are their own inverses.
        QTest::addColumn<QList<unsigned int>>("sequence");
        QTest::addColumn<QString>("after");
        QTest::newRow("0,3,2,1") << QList<unsigned int>{0, 3, 2, 1} << "CBA";
        QTest::newRow("0,2,3,1") << QList<unsigned int>{0, 2, 3, 1} << "BCA";
        // The identity order still counts as a command: the test expects the state to rise by one
        // although no layer moves.
        QTest::newRow("0,1,2,3") << QList<unsigned int>{0, 1, 2, 3} << "ABC";
    }

    void orders()
    {
        QFETCH(QList<unsigned int>, sequence);
        QFETCH(QString, after);
        HistoryFixture fixture;
        KLDocumentInterface* document = OrderDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        // This selection differs from the {0, 2} in the data, so the checks can tell the rows
        // named for redo from the rows restored by undo.
        view.Select({1});
        const int state = document->GetDocumentState();
        auto* command = new ChangeLayersSequence(&view.model, &view.selection);
        command->SetCommandData(new ChangeLayersSequenceData(sequence, {0, 2}, true));
        // Pushing runs the redo at once, which is why the new order is checked before any call to
        // Redo.
        view.stack.push(command);
        QCOMPARE(OrderNames(document), after);
        QCOMPARE(view.SelectedRows(), QList<int>({0, 2}));
        QCOMPARE(document->GetDocumentState(), state + 1);
        // The second round undoes a state made by Redo instead of by the push, so it also shows
        // that undo and redo leave the command's stored order and selection intact.
        for (int round = 0; round < 2; ++round)
        {
            view.Undo();
            QCOMPARE(OrderNames(document), QStringLiteral("ABC"));
            QCOMPARE(view.SelectedRows(), QList<int>({1}));
            QCOMPARE(document->GetDocumentState(), state);
            view.Redo();
            QCOMPARE(OrderNames(document), after);
            QCOMPARE(view.SelectedRows(), QList<int>({0, 2}));
        }
    }

    // One row with its mask as the selected part comes back so after undo;
    // redo marks the part the data names.
    void maskPartRestored()
    {
        HistoryFixture fixture;
        KLDocumentInterface* document = OrderDocument(fixture);
        document->CreateMask(2, HistoryFixture::Filled(QSize(8, 8), 0xFF000000), false);
        LayerOpsView view(document, m_dir.path());
        view.Select({1});
        // The row stays the same before and after the command. Only these two flags can show
        // whether undo brought back the selected part as well as the row.
        view.model.SetLayerSelected(1, false);
        view.model.SetMaskSelected(1, true);
        auto* command = new ChangeLayersSequence(&view.model, &view.selection);
        command->SetCommandData(new ChangeLayersSequenceData({0, 3, 2, 1}, {1}, true));
        view.stack.push(command);
        QCOMPARE(view.model.GetLayerSelected(1), true);
        QCOMPARE(view.model.GetMaskSelected(1), false);
        view.Undo();
        QCOMPARE(view.SelectedRows(), QList<int>({1}));
        QCOMPARE(view.model.GetLayerSelected(1), false);
        QCOMPARE(view.model.GetMaskSelected(1), true);
    }

    void refused_data()
    {
        // The document has four indices, the composite and three layers, so a valid list is a
        // permutation of 0 to 3 that starts with 0. "repeat" has the right length but names 1
        // twice and leaves out 2; "past the layers" has the right length but names 7.
        QTest::addColumn<QList<unsigned int>>("sequence");
        QTest::newRow("one short") << QList<unsigned int>{0, 2, 1};
        QTest::newRow("one long") << QList<unsigned int>{0, 2, 1, 3, 4};
        QTest::newRow("repeat") << QList<unsigned int>{0, 1, 1, 3};
        QTest::newRow("composite not first") << QList<unsigned int>{1, 0, 2, 3};
        QTest::newRow("past the layers") << QList<unsigned int>{0, 1, 2, 7};
    }

    // Redo and undo log their messages and change nothing.
    void refused()
    {
        QFETCH(QList<unsigned int>, sequence);
        HistoryFixture fixture;
        KLDocumentInterface* document = OrderDocument(fixture);
        LayerOpsView view(document, m_dir.path());
        view.Select({2});
        const int state = document->GetDocumentState();
        // The command is called directly instead of being pushed, so redo and undo can each be
        // checked for their own refusal.
        ChangeLayersSequence command(&view.model, &view.selection);
        auto* data = new ChangeLayersSequenceData(sequence, {0}, true);
        command.SetCommandData(data);
        // QTest fails the test when an announced message does not arrive, so this checks the log
        // line as well as silencing it. Each announcement covers one message and must come before
        // the call that logs it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Cannot redo change layers seq\\.$"));
        command.redoExec(data);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Cannot undo change layers seq\\.$"));
        command.undoExec(data);
        QCOMPARE(OrderNames(document), QStringLiteral("ABC"));
        QCOMPARE(view.SelectedRows(), QList<int>({2}));
        QCOMPARE(document->GetDocumentState(), state);
    }

    void withoutDocument()
    {
        KLDocumentModel model;
        // The selection pointer is null too, so the refusal has to come before any use of the
        // selection.
        ChangeLayersSequence command(&model, nullptr);
        auto* data = new ChangeLayersSequenceData({0, 1}, {}, true);
        command.SetCommandData(data);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Wrong document\\.$"));
        command.redoExec(data);
        // Foreign data changes nothing without a word.
        EmptyCommandData empty;
        command.redoExec(&empty);
        command.undoExec(&empty);
    }
};

VARNEX_TEST_MAIN(TestLayerOrder)
#include "tst_layerorder.moc"
