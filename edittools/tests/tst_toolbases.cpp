// The tool bases: following the active sub-window and its document's signals,
// binding an active tool to the view (scene mouse, view hover and key
// events), panning, tools without a button, the activate action and the
// selected layer index.
#include "EditToolsTestSupport.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "ToolBaseTestSupport.h"
#include "VNActivateAction.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QHoverEvent>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace ToolBasesTest
{
using namespace ToolBaseTest;

// sendEvent delivers before it returns, so a test can read the tool's log straight after the call,
// and the event may live on the stack. Only the move passes a last position; the other types leave
// it at 0,0.
void BasesSendSceneMouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at, const QPointF& last = QPointF())
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setLastScenePos(last);
    event.setButton(Qt::LeftButton);
    // On a release, button() names the button let go while buttons() holds those still down. The
    // left button is 1, so a press logs "1 1" and a release "1 0".
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton));
    QCoreApplication::sendEvent(scene, &event);
}

// Sends the hover straight to the view widget, so no real pointer has to be over the window. The
// point is in view coordinates.
void BasesSendHover(QWidget* view, QEvent::Type type, const QPoint& at)
{
    QHoverEvent event(type, at, at);
    QCoreApplication::sendEvent(view, &event);
}

// Emits the hook's own signal, so the key reaches whatever is connected to it without a focused
// window or a real key event.
void BasesPressKey(int key)
{
    emit KeloAppKeyHook::instance()->KeyPressed(key);
}
} // namespace ToolBasesTest

using namespace ToolBasesTest;

// The tests drive a LoggingTool through the sub-windows that AreaFixture reports and through the
// tool group, then compare the lines it logged. Clearing the log before a step leaves only that
// step's calls, so exact lists show both the order and the absence of extra calls.
class tst_ToolBases : public QObject
{
    Q_OBJECT
private slots:
    // A document, then a sub-window of another kind: the old document's
    // signals reach the tool no more, and no new ones are connected.
    void followsDocumentThenOtherSubWindow()
    {
        // Declared first here and in the other tests: locals are destroyed in reverse order, so
        // the managers outlive the area and the tool.
        EditToolsTest::Managers managers;
        AreaFixture area;
        LoggingTool tool;
        // The tool was neither initialized nor activated, so this shows that following sub-windows
        // does not depend on being active.
        area.Report(area.a);
        // The inactive tool's binding is told it is off on each attachment.
        QCOMPARE(tool.log, (QStringList{"detached null", "view detached null", "attached A", "bound 0",
                                        "view detached null", "update"}));
        QCOMPARE(tool.GetSubWindow(), area.a);

        tool.log.clear();
        emit area.documents.at(0)->DocumentStateChanged(3);
        emit area.documents.at(0)->Locked();
        emit area.documents.at(0)->Unlocked();
        // This document belongs to another sub-window. Four signals are sent but three entries are
        // expected, so this one must leave no trace.
        emit area.documents.at(1)->Locked();
        QCOMPARE(tool.log, (QStringList{"state 3", "update", "update"}));

        tool.log.clear();
        area.Report(area.other);
        QCOMPARE(tool.log, (QStringList{"detached A", "view detached null", "attached other", "bound 0",
                                        "view detached null", "update"}));
        tool.log.clear();
        emit area.documents.at(0)->DocumentStateChanged(4);
        emit area.documents.at(0)->Locked();
        // The tool now follows neither document, so both must stay silent.
        emit area.documents.at(1)->DocumentStateChanged(5);
        QVERIFY(tool.log.isEmpty());
        QCOMPARE(tool.GetSubWindow(), area.other);
        // With no document behind the sub-window there is no layer to name, hence -1.
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);

        // A switch back to the same document connects its signals once.
        area.Report(area.b);
        // The second report is deliberate: if it connected the signals again, the one emission
        // below would log "state 6" twice.
        area.Report(area.b);
        tool.log.clear();
        emit area.documents.at(1)->DocumentStateChanged(6);
        QCOMPARE(tool.log, QStringList{"state 6"});
    }

    // An active tool follows document switches: the old view detached, the
    // new one attached, each key press once; mouse events of the bound scene
    // only.
    void activeToolSwitchesDocuments()
    {
        EditToolsTest::Managers managers;
        AreaFixture area;
        LoggingTool tool;
        tool.Initialize();
        // No sub-window has been reported yet, so placing the button is the only call so far.
        QCOMPARE(tool.log, QStringList{"tool box"});
        QVERIFY(tool.GetAction());
        QVERIFY(tool.GetToolButton());
        QCOMPARE(EditToolsTest::ToolBoxCell(tool.GetToolButton()), QPoint(0, 2));
        area.Report(area.a);

        tool.log.clear();
        // Sub-window a was reported earlier, but the view is bound only now: the log was cleared
        // in between and still gains "view attached A". "bound 1" comes last, when the view is in
        // place.
        QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
        QVERIFY(tool.GetToolButton()->isChecked());
        QCOMPARE(tool.GetView(), area.View(0));
        QVERIFY(tool.log.contains(QStringLiteral("activation 1")));
        QVERIFY(tool.log.contains(QStringLiteral("view attached A")));
        QCOMPARE(tool.log.last(), QStringLiteral("bound 1"));
        QVERIFY(tool.log.contains(QStringLiteral("cursor")));

        tool.log.clear();
        area.Report(area.b);
        // The old document and its view are let go before the new document is attached.
        QCOMPARE(tool.log.mid(0, 3), (QStringList{"detached A", "view detached A", "attached B"}));
        QCOMPARE(tool.log.count(QStringLiteral("view attached B")), 1);
        // indexOf on a string list compares whole entries, so "attached B" does not match inside
        // "view attached B". The document must be attached before its view.
        QCOMPARE(tool.log.indexOf(QStringLiteral("view attached B")) > tool.log.indexOf(QStringLiteral("attached B")), true);
        QCOMPARE(tool.log.last(), QStringLiteral("update"));
        QCOMPARE(tool.GetView(), area.View(1));

        tool.log.clear();
        BasesPressKey(Qt::Key_Escape);
        emit KeloAppKeyHook::instance()->KeyReleased(Qt::Key_Escape);
        // One entry per signal: a key connection left over from the first view would show up here
        // as a second one.
        QCOMPARE(tool.log, (QStringList{QStringLiteral("key %1").arg(Qt::Key_Escape),
                                        QStringLiteral("key up %1").arg(Qt::Key_Escape)}));

        tool.log.clear();
        // The scene of the view just left must no longer reach the tool.
        BasesSendSceneMouse(area.View(0)->scene(), QEvent::GraphicsSceneMousePress, QPointF(3, 4));
        QVERIFY(tool.log.isEmpty());
        QGraphicsScene* scene = area.View(1)->scene();
        BasesSendSceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(3, 4));
        BasesSendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(5, 6), QPointF(3, 4));
        BasesSendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(5, 6));
        BasesSendSceneMouse(scene, QEvent::GraphicsSceneMouseDoubleClick, QPointF(7, 8));
        // A press logs position, button and buttons; a move logs position, last position and
        // buttons. So the move from 3,4 to 5,6 reads "move 5,6 3,4 1".
        QCOMPARE(tool.log, (QStringList{"press 3,4 1 1", "move 5,6 3,4 1", "release 5,6 1 0", "double 7,8 1 1"}));

        tool.log.clear();
        VNDocumentView* view = area.View(1);
        BasesSendHover(view, QEvent::HoverEnter, QPoint(10, 10));
        BasesSendHover(view, QEvent::HoverLeave, QPoint(12, 10));
        // The events carry view coordinates but the tool is given scene coordinates, so the
        // expected text goes through mapToScene.
        QCOMPARE(tool.log, (QStringList{QStringLiteral("hover enter ") + BasePoint(view->mapToScene(QPoint(10, 10))),
                                        QStringLiteral("hover leave ") + BasePoint(view->mapToScene(QPoint(12, 10)))}));

        // Deactivated: unbound, no more events or keys.
        auto* another = new VNActivateAction(nullptr);
        VNToolGroupManager::Add(another);
        tool.log.clear();
        // Activating another action of the group is what deactivates the tool; nothing is called
        // on the tool itself.
        QVERIFY(VNToolGroupManager::Activate(another));
        QVERIFY(!tool.GetToolButton()->isChecked());
        QVERIFY(tool.log.contains(QStringLiteral("bound 0")));
        QVERIFY(tool.log.contains(QStringLiteral("view detached B")));
        QVERIFY(!tool.GetView());
        tool.log.clear();
        BasesPressKey(Qt::Key_A);
        // This is the scene that delivered four events above, so silence here comes from the
        // unbinding.
        BasesSendSceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(3, 4));
        QVERIFY(tool.log.isEmpty());
        // It was made without a parent, so the test deletes it, while the managers still exist.
        delete another;
    }

    // Panning allowed and enabled: no tool call, and the scene and the view
    // still get the events.
    void panningPassesEventsOn()
    {
        EditToolsTest::Managers managers;
        AreaFixture area;
        VNDocumentView* view = area.View(0);
        EventCounter scenePresses(QEvent::GraphicsSceneMousePress);
        EventCounter viewHovers(QEvent::HoverEnter);
        // Qt calls the filter installed last first. The counters go in before the tool is bound,
        // so they count only what filters added later let through.
        view->scene()->installEventFilter(&scenePresses);
        view->installEventFilter(&viewHovers);
        LoggingTool tool;
        tool.Initialize();
        area.Report(area.a);
        QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));

        view->AllowPanning(true);
        view->EnablePanning(true);
        tool.log.clear();
        BasesSendSceneMouse(view->scene(), QEvent::GraphicsSceneMousePress, QPointF(1, 1));
        BasesSendHover(view, QEvent::HoverEnter, QPoint(5, 5));
        QVERIFY(tool.log.isEmpty());
        // The empty log alone could also mean a lost event; the counters show that scene and view
        // still got theirs.
        QCOMPARE(scenePresses.count, 1);
        QCOMPARE(viewHovers.count, 1);

        // Panning stays allowed and is only no longer enabled, which is enough to give the events
        // back to the tool.
        view->EnablePanning(false);
        BasesSendSceneMouse(view->scene(), QEvent::GraphicsSceneMousePress, QPointF(1, 1));
        BasesSendHover(view, QEvent::HoverEnter, QPoint(5, 5));
        // One press and one hover reach the tool. The counters rise to 2 as well, so the tool
        // handles events without holding them back.
        QCOMPARE(tool.log.size(), 2);
        QCOMPARE(scenePresses.count, 2);
        QCOMPARE(viewHovers.count, 2);
    }

    // No button: nothing in the tool box, the action still in the group, and
    // the action refused while the tool cannot be activated.
    void toolWithoutButton()
    {
        EditToolsTest::Managers managers;
        // With -1 the tool gets an action but no button.
        LoggingTool tool(-1);
        tool.Initialize();
        QVERIFY(!tool.GetToolButton());
        QVERIFY(!tool.log.contains(QStringLiteral("tool box")));
        QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), tool.GetAction());
        // Bound without a view: no view, the keys still reach the tool.
        QVERIFY(tool.log.contains(QStringLiteral("view attached null")));
        tool.log.clear();
        BasesPressKey(Qt::Key_B);
        QCOMPARE(tool.log, QStringList{QStringLiteral("key %1").arg(Qt::Key_B)});

        // The flag is cleared on the active tool, not on the one being asked for. The switch to
        // the other tool is then refused, and this tool's action stays checked.
        tool.canActivate = false;
        LoggingTool other;
        other.Initialize();
        QVERIFY(!VNToolGroupManager::Activate(other.GetAction()));
        QVERIFY(tool.GetAction()->IsChecked());
    }

    // A press on the button activates the tool once.
    void buttonActivatesTool()
    {
        EditToolsTest::Managers managers;
        LoggingTool tool;
        tool.Initialize();
        // The button's signal is emitted directly, so the test needs no visible tool box.
        emit tool.GetToolButton()->LMousePressed(tool.GetToolButton());
        QVERIFY(tool.GetAction()->IsChecked());
        tool.log.clear();
        emit tool.GetToolButton()->RMousePressed(tool.GetToolButton());
        // The tool is already active, so the right press must cause no further call.
        QVERIFY(tool.log.isEmpty());
    }

    // The followed sub-window and its document go while the tool is bound.
    void followedSubWindowClosed()
    {
        EditToolsTest::Managers managers;
        AreaFixture area;
        LoggingTool tool;
        tool.Initialize();
        // The area's own active sub-window is set as well as reported, because
        // CloseActiveSubWindow below takes no argument and works on the active one.
        area.area->SetActiveSubWindow(area.b);
        area.Report(area.b);
        QVERIFY(VNToolGroupManager::Activate(tool.GetAction()));
        QCOMPARE(tool.GetView(), area.View(1));
        // A QPointer turns null when its object is destroyed; a plain pointer could not show that.
        QPointer<KLMdiSubWindow> closed = area.b;
        QPointer<VNDocumentView> closedView = area.View(1);
        area.area->CloseActiveSubWindow();
        // Keeps the event loop running until the widget is gone, as the deletion need not be
        // finished when the close call returns.
        QTRY_VERIFY(!area.widgets.at(1));
        QVERIFY(!closed);
        QVERIFY(!closedView);
        // The area reports the next sub-window, and the tool follows it.
        QVERIFY(tool.GetSubWindow() == area.a || tool.GetSubWindow() == area.other);
        QVERIFY(!tool.GetView() || tool.GetView() == area.View(0));
        // Brings the tool to a known state whichever sub-window was next; that is why the
        // following report starts with "detached null".
        area.Report(nullptr);
        QVERIFY(!tool.GetView());
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        tool.log.clear();
        area.Report(area.a);
        QCOMPARE(tool.log.mid(0, 3), (QStringList{"detached null", "view detached null", "attached A"}));
        // The tool stayed active throughout, so the new sub-window's view is bound without another
        // activation.
        QCOMPARE(tool.GetView(), area.View(0));
    }

    void selectedLayerIndex_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("index");
        QTest::newRow("none") << QList<int>{} << -1;
        QTest::newRow("first") << QList<int>{0} << 1;
        // The index is the row plus one: row 2 gives 3. No row, or more than one, gives -1.
        QTest::newRow("third") << QList<int>{2} << 3;
        QTest::newRow("two") << QList<int>{0, 2} << -1;
    }

    void selectedLayerIndex()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, index);
        EditToolsTest::Managers managers;
        AreaFixture area;
        LoggingTool tool;
        // Checked before any report: a tool that follows nothing must answer too.
        QCOMPARE(tool.GetSelectedLayerIndex(), -1);
        area.Report(area.a);
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        QVERIFY(selection);
        // Select adds to the existing selection, so a row chosen earlier could turn a one-row case
        // into a two-row one and give -1.
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0), QItemSelectionModel::Select);
        QCOMPARE(tool.GetSelectedLayerIndex(), index);
    }
};

VARNEX_TEST_MAIN(tst_ToolBases)
#include "tst_toolbases.moc"
