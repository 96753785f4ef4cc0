// A view tool's set-up and plain services: the order of Initialize, the tool
// box, the layers panel and main widget, the selected layers, the document
// size, the shortcuts and the answers without a view.
#include "KLDocumentModel.h"
#include "KeloAppKeyHook.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "ViewToolTestSupport.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QGridLayout>

namespace ViewToolSetupTest
{
// The grid cell of a widget in the tool box, (-1, -1) when it is not there.
QPoint ToolBoxCell(OToolBoxWidget* box, QWidget* widget)
{
    // The cast gives null for a missing layout or one of another kind, which leads to the same
    // answer as a widget that is not in the grid.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    // indexOf also answers -1 for a widget the layout does not hold, so one test covers both
    // cases.
    const int index = grid ? grid->indexOf(widget) : -1;
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // Column first, as x, then row, as y: row 2 and column 1 come back as (1, 2).
    return QPoint(column, row);
}
} // namespace ViewToolSetupTest

class tst_ViewToolSetup : public QObject
{
    Q_OBJECT
private slots:
    // Follows a tool from construction through Initialize to its first activation, with one
    // refused attempt in between.
    void initializeOrder()
    {
        ViewToolTest::Managers managers;
        QObject owner;
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        QCOMPARE(tool.GetActivateAction(), static_cast<VNActivateAction*>(nullptr));
        tool.Initialize(&owner);
        QCOMPARE(tool.parent(), &owner);
        // The complete list is compared, so a step that is added, dropped or moved fails here.
        QCOMPARE(tool.log, (QStringList{"create widget", "create bar", "create button"}));
        VNActivateAction* action = tool.GetActivateAction();
        QVERIFY(action);
        // As a child of the tool the action ends with it.
        QCOMPARE(action->parent(), &tool);
        QVERIFY(!action->IsChecked());
        // The action belongs to the tool group and asks the tool before changing.
        tool.allowChange = false;
        // The answer of this call is not checked; what counts is that neither the action nor the
        // tool changes.
        VNToolGroupManager::Activate(action);
        QVERIFY(!action->IsChecked());
        QVERIFY(!tool.IsActivated());
        tool.allowChange = true;
        QVERIFY(VNToolGroupManager::Activate(action));
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), action);
        // The list of activations covers the refused attempt too. It holds two entries in all, so
        // the refusal must not have reached the tool's activation.
        QVERIFY(tool.IsActivated());
        // The implicit check comes first, before the action counts as checked.
        QCOMPARE(tool.activations, (QStringList{"0", "1"}));
        // Initialize made this stack object a child of owner, and a QObject deletes the children
        // it still has. Detaching it keeps that from happening whatever the order of the
        // declarations.
        tool.setParent(nullptr);
    }

    void attachToolBox()
    {
        ViewToolTest::Managers managers;
        QObject owner;
        // An odd position above 1 gives a row and a column that are both non-zero and differ, so
        // swapped coordinates would show: 5 / 2 is 2 and 5 % 2 is 1.
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"), 5);
        tool.Initialize(&owner);
        OToolBoxWidget::InitInstance(nullptr);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();

        // A new box: the button goes to row 5 / 2, column 5 % 2.
        tool.AttachToolBox(box);
        QCOMPARE(tool.GetToolBoxWidget(), box);
        QCOMPARE(ViewToolSetupTest::ToolBoxCell(box, tool.GetToolButton()), QPoint(1, 2));
        // The same box: nothing moves, nothing is added.
        const int items = box->layout()->count();
        tool.AttachToolBox(box);
        // The count catches a second item for the same button, which the cell alone would not
        // show.
        QCOMPARE(box->layout()->count(), items);
        QCOMPARE(ViewToolSetupTest::ToolBoxCell(box, tool.GetToolButton()), QPoint(1, 2));
        // No box: the old box is asked to remove the button, which it ignores.
        tool.AttachToolBox(nullptr);
        QCOMPARE(tool.GetToolBoxWidget(), static_cast<OToolBoxWidget*>(nullptr));
        QCOMPARE(ViewToolSetupTest::ToolBoxCell(box, tool.GetToolButton()), QPoint(1, 2));
        // Storing a box moves no button.
        ViewToolTest::RecordingTool second(QStringLiteral("Second"), 2);
        second.Initialize(&owner);
        // Only the pointer is stored here, unlike in AttachToolBox, which also places the button.
        second.SetToolBoxWidget(box);
        QCOMPARE(second.GetToolBoxWidget(), box);
        QCOMPARE(ViewToolSetupTest::ToolBoxCell(box, second.GetToolButton()), QPoint(-1, -1));

        // The button's press selects the tool and checks the button.
        QTest::mouseClick(tool.GetToolButton(), Qt::LeftButton);
        QVERIFY(tool.GetActivateAction()->IsChecked());
        QVERIFY(tool.IsActivated());
        QVERIFY(tool.GetToolButton()->isChecked());
        // The tool is already active, so this shows that a right click does not switch it off.
        QTest::mouseClick(tool.GetToolButton(), Qt::RightButton);
        QVERIFY(tool.IsActivated());
        OToolBoxWidget::ReleaseInstance();
        // The tool must drop its pointer when the box is released, or this would return a stale
        // address.
        QCOMPARE(tool.GetToolBoxWidget(), static_cast<OToolBoxWidget*>(nullptr));
        tool.setParent(nullptr);
        second.setParent(nullptr);
    }

    // Neither needs Initialize or a handle, so the tool is used here as constructed.
    void layersAndMainWidget()
    {
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        QList<QPair<LayersWidget*, LayersWidget*>> changed;
        // Both arguments are kept for each signal, so that the old widget can be compared as well
        // as the new one.
        connect(&tool, &KLViewToolBase::LayerWidgetChanged, this,
                [&changed](LayersWidget* oldLW, LayersWidget* newLW) { changed.append(qMakePair(oldLW, newLW)); });
        QSignalSpy mainWidget(&tool, &KLViewToolBase::OnSetMainWidget);
        LayersWidget first;
        LayersWidget second;
        tool.SetLayersWidget(&first);
        // The same widget again must send nothing: three calls give two pairs.
        tool.SetLayersWidget(&first);
        tool.SetLayersWidget(&second);
        const QList<QPair<LayersWidget*, LayersWidget*>> expected = {{nullptr, &first}, {&first, &second}};
        QCOMPARE(changed, expected);
        QWidget window;
        tool.SetMainWidget(&window);
        QCOMPARE(mainWidget.count(), 1);
    }

    void plainVirtuals()
    {
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        QCOMPARE(tool.GetDocumentStateFlags(), quint64(1));
        QVERIFY(tool.GetMenus().isEmpty());
        QVERIFY(tool.GetMenuIds().isEmpty());
        QVERIFY(tool.GetMenuItems().empty());
        // The key hook is one object for the whole program. The shortcuts are switched on again
        // below, or they would stay off for the tests that follow.
        QVERIFY(tool.DisableShortcuts());
        QVERIFY(!KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
        QVERIFY(tool.EnableShortcuts());
        QVERIFY(KeloAppKeyHook::instance()->IsAllShortcutsEnabled());
    }

    void viewServices()
    {
        ViewToolTest::Managers managers;
        DocumentFixture fixture;
        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        IDocumentView handle;
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        // The handle and the tool are both directed to the widget in this call; the checks below
        // then compare the tool's answers with the view's own.
        ViewToolTest::Retarget(handle, {&tool}, shown.widget.get());
        QCOMPARE(tool.GetDocumentView(), &handle);
        QCOMPARE(tool.GetView(), shown.View());
        QCOMPARE(tool.GetDocument(), shown.document);
        QCOMPARE(tool.GetHistory(), shown.View()->GetHistory());
        QCOMPARE(tool.GetScene(), shown.View()->scene());
        QCOMPARE(tool.GetDocumentSize(), QSize(64, 48));

        // The view starts with the first row selected: layer index 1.
        QItemSelectionModel* selection = shown.View()->GetLayerSelection();
        KLDocumentModel* model = shown.View()->GetModel();
        selection->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Model rows count from 0 and layer indexes from 1 here, so row 0 is layer 1 and row 1 is
        // layer 2.
        QCOMPARE(tool.GetSelectedLayerIndex(), 1);
        QCOMPARE(tool.GetSelectedLayerIndexes(), QList<int>{1});
        selection->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
        // Row 0 is added after row 1, yet the list reads 1, 2, so callers do not get the layers in
        // the order of selection.
        selection->select(model->index(0, 0), QItemSelectionModel::Select);
        // A single index exists only for a single selected layer; with two selected the answer is
        // -1, the same as with none.
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        QCOMPARE(tool.GetSelectedLayerIndexes(), (QList<int>{1, 2}));
        selection->clearSelection();
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        QVERIFY(tool.GetSelectedLayerIndexes().isEmpty());

        tool.UpdateCursor();
        QCOMPARE(shown.View()->cursor().shape(), Qt::CrossCursor);

        // Without a view or handle: null, -1, (-1, -1) and empty answers.
        ViewToolTest::Retarget(handle, {&tool}, nullptr);
        QCOMPARE(tool.GetDocumentView(), static_cast<IDocumentView*>(nullptr));
        QCOMPARE(tool.GetView(), static_cast<VNDocumentView*>(nullptr));
        QCOMPARE(tool.GetDocument(), static_cast<KLDocumentInterface*>(nullptr));
        QCOMPARE(tool.GetHistory(), static_cast<KeloUndoStack*>(nullptr));
        QCOMPARE(tool.GetScene(), static_cast<QGraphicsScene*>(nullptr));
        QCOMPARE(tool.GetDocumentSize(), QSize(-1, -1));
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        QVERIFY(tool.GetSelectedLayerIndexes().isEmpty());
        // There is no view to set a cursor on; the call just has to return.
        tool.UpdateCursor();
        QVERIFY(!tool.LockDocument());
        QVERIFY(!tool.LockView());
    }

    // A document widget without document: no document, undo stack or
    // layer selection behind the view.
    void viewWithoutDocument()
    {
        ViewToolTest::Managers managers;
        VNDocumentWidget widget;
        IDocumentView handle;
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        ViewToolTest::Retarget(handle, {&tool}, &widget);
        QCOMPARE(tool.GetView(), widget.GetView());
        QCOMPARE(tool.GetDocument(), static_cast<KLDocumentInterface*>(nullptr));
        QCOMPARE(tool.GetHistory(), static_cast<KeloUndoStack*>(nullptr));
        QCOMPARE(tool.GetDocumentSize(), QSize(-1, -1));
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        QVERIFY(tool.GetSelectedLayerIndexes().isEmpty());
        QVERIFY(!tool.LockDocument());
        // Nothing is held after the refused lock, so the unlock succeeds, as it does for a tool
        // that never locked.
        QVERIFY(tool.UnlockDocument());
        // Activation must not depend on a document being there.
        QVERIFY(tool.SetActivated(true));
        QVERIFY(tool.SetActivated(false));
        tool.AttachToolBox(nullptr);
        QCOMPARE(tool.GetToolBoxWidget(), static_cast<OToolBoxWidget*>(nullptr));
    }

    // A handle over a widget of another kind or a destroyed one.
    void handleWithoutDocumentWidget()
    {
        ViewToolTest::Managers managers;
        DocumentFixture fixture;
        IDocumentView handle;
        QWidget plain;
        // The handle accepts any QWidget, so the tool has to find out for itself that there is no
        // document view behind it.
        handle.SetWidget(&plain);
        ViewToolTest::RecordingTool tool(QStringLiteral("Tool"));
        // Without an owner the tool has no parent, so it need not be detached at the end.
        tool.Initialize(nullptr);
        QVERIFY(tool.SetDocumentView(&handle));
        QCOMPARE(tool.GetView(), static_cast<VNDocumentView*>(nullptr));
        QCOMPARE(tool.GetDocumentSize(), QSize(-1, -1));
        QVERIFY(tool.SetActivated(true));
        QVERIFY(!tool.LockDocument());
        // The view lock works here because it belongs to the handle, while the document lock above
        // is refused for want of a document.
        QVERIFY(tool.LockView());
        QVERIFY(tool.UnlockView());
        QVERIFY(tool.SetActivated(false));

        ViewToolTest::ShownDocument shown(fixture, QPoint(0, 0));
        ViewToolTest::Retarget(handle, {&tool}, shown.widget.get());
        QVERIFY(tool.SetActivated(true));
        // The widget goes while the tool is active on it, so the deactivation below has to manage
        // without the view that the activation used.
        shown.Destroy();
        QCOMPARE(tool.GetView(), static_cast<VNDocumentView*>(nullptr));
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        QVERIFY(tool.SetActivated(false));
        // Ends the link between tool and handle before the local objects are destroyed.
        ViewToolTest::Retarget(handle, {&tool}, nullptr);
    }
};

VARNEX_TEST_MAIN(tst_ViewToolSetup)
#include "tst_viewtoolsetup.moc"
