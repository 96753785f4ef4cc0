// The layer list's operations over real views with undo stacks: default
// names, new layers with and without the dialog, text layers, deletion,
// merges with the question about hidden layers, the order operations of the
// five-layer example with undo, drops of rows (good and bad payloads) and of
// files, the selection mode a drag leaves behind, and pushes that throw.
#include "DocumentFixture.h"
#include "LayerListOpsSupport.h"
#include "LayersTestSupport.h"
#include "PushFailureTestSupport.h"
#include "StubDocument.h"

#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QLineEdit>

namespace
{
// Five layers L1 to L5, top first.
KLDocumentInterface* OpsFiveLayers(DocumentFixture& fixture)
{
    KLDocumentInterface* document =
        fixture.CreateWithLayers(QSize(8, 8), {0xff000001, 0xff000002, 0xff000003, 0xff000004, 0xff000005});
    // Index 0 is the composite, so the real layers start at 1 and list row r stands for document
    // index r + 1. L3, for example, is row 2 in the list and index 3 in the document; the tests
    // below switch between the two numberings.
    for (uint index = 1; index <= 5; ++index)
        document->SetLayerName(index, QStringLiteral("L%1").arg(index));
    return document;
}

// Takes raw bytes instead of row numbers so that a test can also hand over payloads which are no
// whole number of rows. The caller owns the result; the tests hold it in a unique_ptr.
QMimeData* OpsRowsPayload(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/layers"), bytes);
    return data;
}

// The list's drag handlers, reached without the application's drag manager.
struct OpsDragAccess : KLLayersListView
{
    // Naming the handler through the derived struct passes the protected access check, while the
    // pointer's type still belongs to the base class. It can therefore be applied to a plain
    // KLLayersListView, and the handler being virtual, the list's own override runs.
    static void Enter(KLLayersListView& list, QDragEnterEvent* event) { (list.*(&OpsDragAccess::dragEnterEvent))(event); }
    static void Leave(KLLayersListView& list, QDragLeaveEvent* event) { (list.*(&OpsDragAccess::dragLeaveEvent))(event); }
    static void Drop(KLLayersListView& list, QDropEvent* event) { (list.*(&OpsDragAccess::dropEvent))(event); }
};

// The stream writes a qint32 as four big-endian bytes with no count in front, so {0, 2} gives
// eight bytes and an empty list gives none. The payload's length alone tells how many rows it
// holds.
QByteArray OpsRows(const QList<qint32>& rows)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 row : rows)
        stream << row;
    return bytes;
}
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. Rows given to Select
// and read from SelectedRows count from 0 at the top of the list, while indexes given to the
// document count from 1, and GetLayersCount includes the composite.
class tst_LayerListOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    // Runs after every test function and every data row, so an operation that leaves an override
    // cursor set fails here, even if it ended by an exception as in failingPush.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    void defaultNames_data()
    {
        QTest::addColumn<QString>("composite");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("made");
        // The lowest free number wins, not the highest plus one: with 1 and 3 taken, the new layer
        // is number 2.
        QTest::newRow("gap") << QString() << QStringList{"Layer 1", "Layer 3"} << "Layer 2";
        // "layer 2" does not occupy "Layer 2", because names are compared with case.
        QTest::newRow("case-sensitive") << QString() << QStringList{"Layer 1", "layer 2"} << "Layer 2";
        // The composite's name takes part in the search though it is no row of the list: it holds
        // 1, the upper layer holds 2, so 3 is made.
        QTest::newRow("composite counted") << "Layer 1" << QStringList{"Layer 2"} << "Layer 3";
    }
    void defaultNames()
    {
        QFETCH(QString, composite);
        QFETCH(QStringList, names);
        QFETCH(QString, made);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(8, 8), {0xff000000, 0xffffffff});
        for (int i = 0; i < names.size(); ++i)
            document->SetLayerName(uint(i + 1), names.at(i));
        if (!composite.isEmpty())
            document->SetLayerName(0, composite);
        // Declared after the fixture, so it is destroyed first, while the fixture still exists.
        // The other tests keep the same order.
        LayerListOps::Bound bound(document);
        // Row 1 is index 2. The new layer takes over that index and pushes the selected one down,
        // which is why index 2 and row 1 are checked below.
        bound.Select({1});
        bound.list.OnAddLayerSilent();
        // Two layers from the fixture, the composite and the new layer.
        QCOMPARE(document->GetLayersCount(), 4u);
        QCOMPARE(document->GetLayerName(2), made);
        QCOMPARE(bound.SelectedRows(), QList<int>{1});
        QCOMPARE(document->GetOpacity(2), 1.0);
        QVERIFY(bound.Stack()->canUndo());
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("New layer"));
        bound.Stack()->undo();
        QCOMPARE(document->GetLayersCount(), 3u);
    }

    void addWithDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("rejected") << false;
    }
    void addWithDialog()
    {
        QFETCH(bool, accept);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        bound.Select({2, 4});
        QString proposed;
        // The answer has to be armed before OnAddLayer, because the dialog is opened, filled in
        // and closed within that call. The lambda writes to a local by reference, and the local is
        // read as soon as the call is back.
        LayerListOps::AnswerModal([accept, &proposed](QWidget* modal) {
            // The edit is found by its object name, so the dialog must keep that name for this
            // test to work.
            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("m_pNameEdit"));
            proposed = name->text();
            name->setText(QStringLiteral("Fresh"));
            LayerListOps::ClickButton(modal, accept ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        });
        bound.list.OnAddLayer();
        // L1 to L5 match no default name, so the numbering starts at 1.
        QCOMPARE(proposed, QStringLiteral("Layer 1"));
        // Cancel throws away the typed "Fresh" and must leave no step, so there is nothing to undo
        // and the row ends here.
        if (!accept)
        {
            QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
            QVERIFY(!bound.Stack()->canUndo());
            return;
        }
        // With rows 2 and 4 selected, the layer goes above the upper one, L3, and then is the only
        // selected row.
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "Fresh", "L3", "L4", "L5"}));
        QCOMPARE(bound.SelectedRows(), QList<int>{2});
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        bound.Stack()->redo();
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "Fresh", "L3", "L4", "L5"}));
    }

    void textLayer()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        // Renames the bottom layer to the first default name for text layers, so the one made
        // below has to take number 2.
        document->SetLayerName(5, QStringLiteral("New text layer 1"));
        LayerListOps::Bound bound(document);
        bound.Select({1, 3});
        bound.Invoke("OnNewTextLayer");
        // With rows 1 and 3 selected, the text layer goes above L4, the lower of the two.
        // OnAddLayer in addWithDialog goes above the upper one instead, so the two operations do
        // not share a position rule.
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "New text layer 2", "L4", "New text layer 1"}));
        // Index 4 is row 3, the new text layer.
        QCOMPARE(int(document->GetLayerType(4)), 1);
        QCOMPARE(bound.SelectedRows(), QList<int>{3});
        bound.Stack()->undo();
        QCOMPARE(document->GetLayersCount(), 6u);
    }

    void emptyListAddsNothing()
    {
        DocumentFixture fixture;
        // A document without layers still counts 1, the composite.
        KLDocumentInterface* document = fixture.Create();
        document->SetSize(QSize(8, 8));
        LayerListOps::Bound bound(document);
        bound.list.OnAddLayerSilent();
        bound.Invoke("OnNewTextLayer");
        // No answer is armed here, so OnAddLayer must return before it opens its dialog; an open
        // one would have nobody to close it.
        bound.list.OnAddLayer();
        QCOMPARE(document->GetLayersCount(), 1u);
        QVERIFY(!bound.Stack()->canUndo());
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("selected");
        // The selection stays at the same row number, where the next layer has moved up: deleting
        // row 2 selects L4, now row 2. Only after the last row is deleted does it step back, from
        // 4 to 3.
        QTest::newRow("last") << 4 << QStringList{"L1", "L2", "L3", "L4"} << 3;
        QTest::newRow("middle") << 2 << QStringList{"L1", "L2", "L4", "L5"} << 2;
    }
    void deleteRow()
    {
        QFETCH(int, row);
        QFETCH(QStringList, names);
        QFETCH(int, selected);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        bound.Select({row});
        QAction* remove = bound.MenuAction(QStringLiteral("Delete layer"));
        // Polls while events are processed, so the action's state may follow the selection with a
        // delay. OnDeleteLayer is called only once the action is enabled.
        QTRY_VERIFY(remove->isEnabled());
        bound.list.OnDeleteLayer();
        QCOMPARE(bound.Names(), names);
        QCOMPARE(bound.SelectedRows(), QList<int>{selected});
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Delete layer"));
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
    }

    // A push that throws goes on to the caller and leaves the layers as they
    // were, without a step; the command the stack never took is deleted.
    void failingPush_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new layer") << "new";
        QTest::newRow("delete layer") << "delete";
    }
    void failingPush()
    {
        QFETCH(QString, operation);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        bound.Select({2});
        QTRY_VERIFY(bound.MenuAction(QStringLiteral("Delete layer"))->isEnabled());
        // Connected only after the selection has settled, so the push made by the operation under
        // test is the one that throws.
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(bound.Stack(), true);
        // The macro accepts std::runtime_error and no unrelated type, so the operation may not
        // swallow the exception or replace it with another kind.
        if (operation == QLatin1String("new"))
            QVERIFY_EXCEPTION_THROWN(bound.list.OnAddLayerSilent(), std::runtime_error);
        else
            QVERIFY_EXCEPTION_THROWN(bound.list.OnDeleteLayer(), std::runtime_error);
        QObject::disconnect(throwing);
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        QCOMPARE(bound.Stack()->count(), 0);
    }

    void mergeLayers_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("count");
        // Five layers and the composite make 6; merging two into one leaves 5, and answering No
        // leaves 6. An empty answer means that no question is expected.
        QTest::newRow("all visible") << false << QString() << 5;
        QTest::newRow("hidden, No") << true << "No" << 6;
        QTest::newRow("hidden, Yes") << true << "Yes" << 5;
    }
    void mergeLayers()
    {
        QFETCH(bool, hidden);
        QFETCH(QString, answer);
        QFETCH(int, count);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        // Index 2 is L2, one of the two rows selected for the merge, so the question concerns a
        // layer that takes part in it.
        if (hidden)
            document->SetVisible(2, false);
        LayerListOps::Bound bound(document);
        bound.Select({0, 1});
        QString question;
        // Armed only for the rows that expect the question. In the visible case nobody would
        // answer a modal window.
        if (!answer.isEmpty())
            LayerListOps::AnswerModal([answer, &question](QWidget* modal) {
                question = modal->windowTitle();
                LayerListOps::ClickButton(modal, answer);
            });
        bound.list.OnMergeLayers();
        // The composite counts.
        QCOMPARE(int(document->GetLayersCount()), count);
        // The title is filled in by the lambda alone, so this also proves that the question was
        // shown.
        if (!answer.isEmpty())
            QCOMPARE(question, QStringLiteral("Warning"));
        // A count of 5 means the merge took place, in the visible case and after Yes; just those
        // rows have a step to undo.
        if (count == 5)
        {
            QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Merge layers"));
            bound.Stack()->undo();
            QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        }
    }

    void mergeDownVisibleFlatten_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("count");
        // Counts include the composite. L4 and L5 are hidden and L2 is selected: merging down
        // removes one layer (4 + 1), merging the visible ones turns L1 to L3 into one beside the
        // two hidden layers (3 + 1), and flattening leaves a single layer (1 + 1).
        QTest::newRow("down") << QByteArray("OnMergeDown") << 5;
        QTest::newRow("visible") << QByteArray("OnMergeVisible") << 4;
        QTest::newRow("flatten") << QByteArray("OnFlattenImage") << 2;
    }
    void mergeDownVisibleFlatten()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, count);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        document->SetVisible(4, false);
        document->SetVisible(5, false);
        LayerListOps::Bound bound(document);
        bound.Select({1});
        bound.Invoke(slot.constData());
        QCOMPARE(int(document->GetLayersCount()), count);
        // However many layers were merged, a single undo brings back all five.
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
    }

    void order_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("text");
        // The selected rows close up into one block that keeps its inner order. L2 and L4 land on
        // rows 0 and 1; moving each by one place would give L2, L1, L4, L3, L5 instead. For this
        // selection the result equals that of "to front".
        QTest::newRow("bring forward") << QByteArray("OnBringForward") << QList<int>{1, 3}
                                       << QStringList{"L2", "L4", "L1", "L3", "L5"} << QList<int>{0, 1} << "Move layers";
        // The mirror image: the block ends one below the lowest selected row, so L2 and L4 take
        // rows 3 and 4.
        QTest::newRow("send backward") << QByteArray("OnSendBackward") << QList<int>{1, 3}
                                       << QStringList{"L1", "L3", "L5", "L2", "L4"} << QList<int>{3, 4} << "Move layers";
        QTest::newRow("to front") << QByteArray("OnBringToFront") << QList<int>{1, 3}
                                  << QStringList{"L2", "L4", "L1", "L3", "L5"} << QList<int>{0, 1} << "Move layers";
        QTest::newRow("to back") << QByteArray("OnSendToBack") << QList<int>{1, 3}
                                 << QStringList{"L1", "L3", "L5", "L2", "L4"} << QList<int>{3, 4} << "Move layers";
        // Only the selected layers trade places among the rows they hold; L3 between them stays,
        // and so does the selection.
        QTest::newRow("reverse") << QByteArray("OnReverse") << QList<int>{1, 3}
                                 << QStringList{"L1", "L4", "L3", "L2", "L5"} << QList<int>{1, 3} << "Reverse layers";
        // A single row gives the step its singular text, "Move layer".
        QTest::newRow("one forward") << QByteArray("OnBringForward") << QList<int>{2}
                                     << QStringList{"L1", "L3", "L2", "L4", "L5"} << QList<int>{1} << "Move layer";
        QTest::newRow("topmost forward") << QByteArray("OnBringForward") << QList<int>{0}
                                         << QStringList{"L1", "L2", "L3", "L4", "L5"} << QList<int>{0} << "Move layer";
    }
    void order()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, selected);
        QFETCH(QString, text);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        bound.Select(rows);
        bound.Invoke(slot.constData());
        QCOMPARE(bound.Names(), names);
        QCOMPARE(bound.SelectedRows(), selected);
        // An unchanged order is a step as well.
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), text);
        bound.Stack()->undo();
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        bound.Stack()->redo();
        QCOMPARE(bound.Names(), names);
    }

    void oneRowKeepsItsFocus()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        // Index 3 is L3, which is row 2 in the list.
        document->CreateMask(3, DocumentFixture::Filled(QSize(8, 8), 0xff000000), true);
        LayerListOps::Bound bound(document);
        bound.Select({2});
        auto* layers = bound.view.GetModel();
        // Moves the focus within the row from the layer to its mask. The row must still count as
        // the one to move although its layer is no longer selected.
        layers->SetLayerSelected(2, false);
        layers->SetMaskSelected(2, true);
        bound.Invoke("OnBringForward");
        QCOMPARE(bound.Names(), QStringList({"L1", "L3", "L2", "L4", "L5"}));
        // L3 is now row 1. A move that simply selected the layer again would take the focus away
        // from the mask.
        QVERIFY(!layers->GetLayerSelected(1));
    }

    void drops_data()
    {
        // The row and parent columns follow Qt's dropMimeData: a row of 0 or more with no parent
        // is a gap between rows, row -1 with a parent is a drop onto that row, and -1 for both is
        // the empty area. A parent of -1 becomes an invalid index in drops().
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("parent");
        QTest::addColumn<QStringList>("names");
        const QStringList same{"L1", "L2", "L3", "L4", "L5"};
        QTest::newRow("between, before row 0") << OpsRows({3}) << int(Qt::MoveAction) << 0 << -1
                                               << QStringList{"L4", "L1", "L2", "L3", "L5"};
        // A drop onto a row inserts below it, so L4 ends at row 1 and not at row 0.
        QTest::newRow("onto row 0") << OpsRows({3}) << int(Qt::MoveAction) << -1 << 0
                                    << QStringList{"L1", "L4", "L2", "L3", "L5"};
        // Several rows are taken out together and put back in their order: L1 and L3 follow L5.
        QTest::newRow("below the last row") << OpsRows({0, 2}) << int(Qt::MoveAction) << -1 << -1
                                            << QStringList{"L2", "L4", "L5", "L1", "L3"};
        QTest::newRow("at the bottom") << OpsRows({1}) << int(Qt::MoveAction) << 5 << -1
                                       << QStringList{"L1", "L3", "L4", "L5", "L2"};
        QTest::newRow("copy") << OpsRows({3}) << int(Qt::CopyAction) << 0 << -1 << same;
        QTest::newRow("empty") << QByteArray() << int(Qt::MoveAction) << 0 << -1 << same;
        QTest::newRow("3 bytes") << QByteArray(3, '\0') << int(Qt::MoveAction) << 0 << -1 << same;
        // One whole number and a spare byte. The payload is refused as a whole, so the readable
        // row 1 does not move either.
        QTest::newRow("5 bytes") << OpsRows({1}).append('\0') << int(Qt::MoveAction) << 0 << -1 << same;
        QTest::newRow("-1") << OpsRows({-1}) << int(Qt::MoveAction) << 0 << -1 << same;
        // Row 5 is one past the last of five rows. One bad entry rejects the valid row 1 along
        // with it.
        QTest::newRow("row count") << OpsRows({1, 5}) << int(Qt::MoveAction) << 0 << -1 << same;
        // The largest qint32, for which a check written as row + 1 would overflow.
        QTest::newRow("2^31-1") << OpsRows({2147483647}) << int(Qt::MoveAction) << 0 << -1 << same;
        // A layer cannot be moved twice in one drop, so a repeated row rejects the payload.
        QTest::newRow("repeat") << OpsRows({1, 1}) << int(Qt::MoveAction) << 0 << -1 << same;
    }
    void drops()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, action);
        QFETCH(int, row);
        QFETCH(int, parent);
        QFETCH(QStringList, names);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        std::unique_ptr<QMimeData> data(OpsRowsPayload(payload));
        KLDocumentModel* layers = bound.view.GetModel();
        bool during = false;
        connect(layers, &KLDocumentModel::dropMimeDataSignal, this, [&] { during = true; });
        layers->dropMimeData(data.get(), Qt::DropAction(action), row, 0,
                             parent < 0 ? QModelIndex() : layers->index(parent, 0));
        QCOMPARE(bound.Names(), names);
        // The drop state must be off again after a refused payload too, not just after a move.
        QVERIFY(!bound.list.GetMetaDataDropState());
        // Taken from the expected names: a refused drop leaves no step at all, unlike the order
        // operations, where an unchanged order still makes one.
        const bool moved = names != QStringList({"L1", "L2", "L3", "L4", "L5"});
        QCOMPARE(bound.Stack()->count(), moved ? 1 : 0);
        if (moved)
        {
            bound.Stack()->undo();
            QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        }
    }

    void fileDrops_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QStringList>("files");
        // Only the path strings are compared, so the files need not exist.
        QTest::newRow("local") << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.png"),
                                              QUrl::fromLocalFile("/tmp/c.png")}
                               << QStringList{"/tmp/a.png", "/tmp/b.png", "/tmp/c.png"};
        // Remote addresses are filtered out and the local file still goes through; with remote
        // ones alone, the drag is refused.
        QTest::newRow("mixed") << QList<QUrl>{QUrl("https://example.org/x.png"), QUrl::fromLocalFile("/tmp/b.png")}
                               << QStringList{"/tmp/b.png"};
        QTest::newRow("remote") << QList<QUrl>{QUrl("https://example.org/x.png")} << QStringList();
    }
    void fileDrops()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QStringList, files);
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        QSignalSpy dropped(&bound.list, &KLLayersListView::DropFiles);
        // The drag events keep just a pointer to the data, so it has to outlive both of them.
        QMimeData data;
        data.setUrls(urls);
        const QPoint point = bound.list.viewport()->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        OpsDragAccess::Enter(bound.list, &enter);
        QCOMPARE(enter.isAccepted(), !files.isEmpty());
        // An accepted file drag switches selection off, while a drag without local files leaves
        // the list in extended selection.
        QCOMPARE(bound.list.selectionMode(),
                 files.isEmpty() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
        // Delivered even when the enter event was refused, to check that the drop handler itself
        // emits nothing without local files.
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        OpsDragAccess::Drop(bound.list, &drop);
        QCOMPARE(dropped.count(), files.isEmpty() ? 0 : 1);
        if (!files.isEmpty())
            QCOMPARE(dropped.first().first().toStringList(), files);
        QCOMPARE(bound.Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
        // Holds for the remote row as well, so the drop handler must end the extended selection
        // that the enter event had set.
        QCOMPARE(bound.list.selectionMode(), QAbstractItemView::NoSelection);
    }

    void ctrlClickAfterALeftDragTogglesOnce()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = OpsFiveLayers(fixture);
        LayerListOps::Bound bound(document);
        // The click below needs a shown and laid-out list, since its position comes from the
        // item's rectangle.
        bound.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bound.list));
        bound.Select({0});
        std::unique_ptr<QMimeData> data(OpsRowsPayload(OpsRows({0})));
        const QPoint point = bound.list.viewport()->rect().center();
        // A drag of layer rows, in contrast to the file drags above, puts the list in extended
        // selection for as long as it lasts.
        QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        OpsDragAccess::Enter(bound.list, &enter);
        QCOMPARE(bound.list.selectionMode(), QAbstractItemView::ExtendedSelection);
        QDragLeaveEvent leave;
        OpsDragAccess::Leave(bound.list, &leave);
        QCOMPARE(bound.list.selectionMode(), QAbstractItemView::NoSelection);
        // visualRect answers in viewport coordinates, so the click is sent to the viewport and not
        // to the list.
        const QRect third = bound.list.visualRect(bound.list.model()->index(2, 0));
        QTest::mouseClick(bound.list.viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
        // With NoSelection, Qt's own click handling selects nothing, so row 2 is added by the
        // list's code alone. Were extended selection left behind, Qt would toggle the row as well
        // and the two toggles would cancel out.
        QCOMPARE(bound.SelectedRows(), QList<int>({0, 2}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without that the meta-object would be undefined at link time.
VARNEX_TEST_MAIN(tst_LayerListOperations)
#include "tst_layerlistoperations.moc"
