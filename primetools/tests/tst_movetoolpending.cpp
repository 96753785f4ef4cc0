// The move tool's pending moves: what keeps floating content open, what
// commits it, what drops it, and the document's state counter meanwhile.

#include "KeloAppKeyHook.h"
#include "MoveToolTestSupport.h"
#include "movetoolprivate/MoveTool_p.h"

namespace
{
// Covers x 8 to 19 and y 6 to 15. PendingInside lies within it, so a drag from there takes hold of
// the selected pixels and not of the layer.
const QRect PendingSelection(8, 6, 12, 10);
const QPointF PendingInside(12.5, 9.5);
}

// Most slots start a floating move with a drag inside the selection and then trigger one event. A
// worker that is still listed means the move is pending; a longer undo stack means it was
// committed; no worker and an unchanged stack mean it was dropped.
class tst_MoveToolPending : public QObject
{
    Q_OBJECT
private slots:
    void twoDragsKeepOnePendingMove();
    void otherKindCommitsFirst();
    void additionalLayerRequest_data();
    void additionalLayerRequest();
    void layerPressCommitsFloatingContent();
    void returnCommitsWhileInactive_data();
    void returnCommitsWhileInactive();
    void closedViewDropsContent();
    void destructionCommitsNothing();
    void flushCommitsTheCurrentView();
};

// The second drag starts where the first ended, which is still inside the moved selection, so it
// continues the same move. The offsets add up to (7, 5), and the state counter rises once for the
// pending move, not once per drag.
void tst_MoveToolPending::twoDragsKeepOnePendingMove()
{
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const QVector<quint32> before = MoveToolTest::Bytes(bench.document, 1);
    const int count = bench.Stack()->count();
    const int state = bench.document->GetDocumentState();
    bench.Drag(PendingInside, PendingInside + QPointF(3, 1));
    bench.Drag(PendingInside + QPointF(3, 1), PendingInside + QPointF(7, 5));
    QCOMPARE(bench.Workers().size(), 1);
    QCOMPARE(bench.document->GetDocumentState(), state + 1);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), PendingSelection.topLeft() + QPoint(7, 5));
    bench.Stack()->undo();
    // Undo commits the move before reverting it, so the stack has one more entry even though
    // pixels and outline are back at the start.
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(MoveToolTest::Bytes(bench.document, 1), before);
    QCOMPARE(bench.document->GetSelectionMaskOffset(), PendingSelection.topLeft());
    QVERIFY(bench.Workers().isEmpty());
}

void tst_MoveToolPending::otherKindCommitsFirst()
{
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const int count = bench.Stack()->count();
    bench.Drag(PendingInside, PendingInside + QPointF(2, 2));
    QCOMPARE(bench.Stack()->count(), count);
    // Alt makes this drag a copy, which cannot join the pending cut: the cut is committed as its
    // own step and the copy begins with a new worker.
    bench.Drag(PendingInside + QPointF(2, 2), PendingInside + QPointF(6, 2), Qt::AltModifier);
    QCOMPARE(bench.Stack()->count(), count + 1);
    QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Cut"));
    QCOMPARE(bench.Workers().size(), 1);
    bench.Stack()->undo();
    // The copy was still pending, so undo commits it as the second entry and then reverts it; redo
    // brings it back as "Copy".
    QCOMPARE(bench.Stack()->count(), count + 2);
    bench.Stack()->redo();
    QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Copy"));
}

void tst_MoveToolPending::additionalLayerRequest_data()
{
    QTest::addColumn<uint>("layer");
    QTest::addColumn<bool>("committed");
    QTest::newRow("another layer") << 2u << false;
    QTest::newRow("the moved layer") << 1u << true;
}

// Emits the document's request signals directly. A request for layer 1, whose pixels float, has to
// settle them first, while one for layer 2 leaves them pending.
void tst_MoveToolPending::additionalLayerRequest()
{
    QFETCH(uint, layer);
    QFETCH(bool, committed);
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const int count = bench.Stack()->count();
    bench.Drag(PendingInside, PendingInside + QPointF(2, 3));
    emit bench.document->AboutRequesAdditionalLayer(layer);
    QCOMPARE(bench.Workers().isEmpty(), committed);
    QCOMPARE(bench.Stack()->count(), count + (committed ? 1 : 0));
    // In the committed row the content is already settled by now, so the mask request finds
    // nothing pending; in the other row it must leave the move alone too.
    emit bench.document->AboutRequesAdditionalMask(layer);
    QCOMPARE(bench.Workers().isEmpty(), committed);
}

void tst_MoveToolPending::layerPressCommitsFloatingContent()
{
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const int count = bench.Stack()->count();
    bench.Drag(PendingInside, PendingInside + QPointF(2, 3));
    // A press outside the selection moves layers: the content settles first.
    bench.Drag(QPointF(50.5, 40.5), QPointF(51.5, 40.5));
    QVERIFY(bench.Workers().isEmpty());
    // Two entries are added: the settled floating content and, on top of it, the layer move.
    QCOMPARE(bench.Stack()->count(), count + 2);
    QCOMPARE(bench.Stack()->undoText(), QStringLiteral("Move"));
}

void tst_MoveToolPending::returnCommitsWhileInactive_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("another tool active") << false;
    QTest::newRow("move tool active") << true;
}

// Return commits the pending move only while another tool is active; with the move tool active
// this signal leaves it open. Enter on the keypad, sent first, commits in neither case.
void tst_MoveToolPending::returnCommitsWhileInactive()
{
    QFETCH(bool, active);
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const int count = bench.Stack()->count();
    const int state = bench.document->GetDocumentState();
    bench.Drag(PendingInside, PendingInside + QPointF(2, 3));
    // Declared outside the condition so that the action lives on while it is the active one;
    // inside the block it would be destroyed before the keys are sent.
    VNActivateAction other(nullptr);
    if (!active)
    {
        VNToolGroupManager::Add(&other);
        QVERIFY(VNToolGroupManager::Activate(&other));
        QVERIFY(!bench.tool->IsActivated());
    }
    emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Enter);
    QCOMPARE(bench.Workers().size(), 1);
    emit KeloAppKeyHook::instance()->KeyPressed(Qt::Key_Return);
    QCOMPARE(bench.Workers().isEmpty(), !active);
    QCOMPARE(bench.Stack()->count(), count + (active ? 0 : 1));
    // While the move is pending the counter stands one above its start. After the commit it must
    // differ from that value; the exact number is not checked.
    QCOMPARE(bench.document->GetDocumentState() == state + 1, active);
}

void tst_MoveToolPending::closedViewDropsContent()
{
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    bench.Drag(PendingInside, PendingInside + QPointF(2, 3));
    QCOMPARE(bench.Workers().size(), 1);
    // The tool and the handle let go of the widget before it is reset. Unbinding the tool does not
    // end the move by itself, as flushCommitsTheCurrentView shows, where workers outlast it.
    bench.tool->SetDocumentView(nullptr);
    bench.handle.SetWidget(nullptr);
    bench.shown->widget.reset();
    QVERIFY(bench.Workers().isEmpty());
}

// Destroying the tool with a move pending must add no undo step and must take the floating pixels
// out of the additional layer of layer 1. The document belongs to the bench and can still be
// checked afterwards.
void tst_MoveToolPending::destructionCommitsNothing()
{
    MoveToolTest::Bench bench;
    bench.Select(PendingSelection);
    const int count = bench.Stack()->count();
    bench.Drag(PendingInside, PendingInside + QPointF(2, 3));
    bench.tool.reset();
    QCOMPARE(bench.Stack()->count(), count);
    QVERIFY(bench.document->GetAdditionalLayerRect(1).isEmpty());
}

// The application's flush commits the pending move of the view in the
// document area's current sub-window, and only that one.
void tst_MoveToolPending::flushCommitsTheCurrentView()
{
    ToolContainerTest::PanelFixture panels;
    ToolContainerTest::AreaFixture area;
    IDocumentView handle;
    MoveTool tool;
    QVERIFY(VNToolGroupManager::Activate(tool.GetActivateAction()));
    // Leaves one pending move in each view, all held by the same tool. The mask covers x 4 to 13
    // and y 4 to 11, so the press at (6.5, 6.5) falls inside it.
    for (VNDocumentWidget* widget : area.widgets)
    {
        VNDocumentView* view = widget->GetView();
        handle.SetWidget(widget);
        QVERIFY(tool.SetDocumentView(&handle));
        KLDocumentInterface* document = view->GetModel()->GetDocument();
        document->SetSelectionMask(MoveToolTest::FullSelection(QSize(10, 8)), QPoint(4, 4));
        document->BeginEditSelection();
        document->EndEditSelection();
        view->GetLayerSelection()->select(view->GetModel()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        MoveToolTest::SceneMouse(view->scene(), QEvent::GraphicsSceneMousePress, QPointF(6.5, 6.5));
        MoveToolTest::SceneMouse(view->scene(), QEvent::GraphicsSceneMouseMove, QPointF(8.5, 7.5));
        MoveToolTest::SceneMouse(view->scene(), QEvent::GraphicsSceneMouseRelease, QPointF(8.5, 7.5));
        // Unbinding keeps the content floating, which is how the tool comes to hold two pending
        // moves at once.
        tool.SetDocumentView(nullptr);
    }
    QCOMPARE(tool.findChildren<CopyPasteThread*>().size(), 2);
    area.area->SetActiveSubWindow(area.b);
    // Waits for the sub-window to become current, because the flush chooses its view by it; the
    // undo counts are taken after that.
    QTRY_COMPARE(area.area->CurrentSubWindow(), area.b);
    const int countA = area.ViewA()->GetHistory()->count();
    const int countB = area.ViewB()->GetHistory()->count();
    auto* d = tool.findChild<MoveToolPrivate*>();
    QVERIFY(d);
    // Calls the slot by name through the meta-object. The call returns false if no such slot
    // exists, so a renamed slot fails here instead of going unnoticed.
    QVERIFY(QMetaObject::invokeMethod(d, "OnFlushData"));
    QCOMPARE(tool.findChildren<CopyPasteThread*>().size(), 1);
    QCOMPARE(area.ViewA()->GetHistory()->count(), countA);
    // Only the current view's stack grows; the other view keeps its worker and its move stays
    // pending.
    QCOMPARE(area.ViewB()->GetHistory()->count(), countB + 1);
}

VARNEX_TEST_MAIN(tst_MoveToolPending)
#include "tst_movetoolpending.moc"
