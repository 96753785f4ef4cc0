// A view tool on real document views: activation with its cursor, filter and
// enter and leave calls; the scene filter by event type, panning, activation
// and scene; tool group switches; and view changes.
#include "ViewToolTestSupport.h"

#include <QtGui/QFocusEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QGraphicsRectItem>

namespace ViewToolActivationTest
{
using ViewToolTest::RecordingTool;
using ViewToolTest::ShownDocument;

// The scene reads the view's viewport from a real Leave event; the plain
// Enter and Leave events of these tests stop after the tools' filters, which
// run first since this one is installed before them.
class PlainEnterLeaveStop : public QObject
{
public:
    // Returning true ends the delivery, so the scene's own handling of these two types does not
    // run. All other types pass through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::Enter || event->type() == QEvent::Leave;
    }
};

// Two document views, a handle on the first, the tool under test and another
// tool on the same handle.
struct ActivationBench
{
    explicit ActivationBench(bool alwaysFilter = false)
        : a(fixture, QPoint(0, 0))
        , b(fixture, QPoint(420, 0))
        , tool(QStringLiteral("Tool"), 0, alwaysFilter)
        , other(QStringLiteral("Other"), 1)
    {
        // Qt calls the filter installed last first. Were this one installed after the tools had
        // theirs, it would swallow Enter and Leave before a tool could log them.
        a.Scene()->installEventFilter(&stop);
        b.Scene()->installEventFilter(&stop);
        tool.Initialize(&owner);
        other.Initialize(&owner);
        // The handle is pointed at the first view only after both tools are initialized. What the
        // tool logs during this setup is then thrown away, so a test starts with an empty log.
        ViewToolTest::Retarget(handle, {&tool, &other}, a.widget.get());
        tool.log.clear();
    }
    // Whether the tool's filter sees events sent to the scene now.
    bool Filters(QGraphicsScene* scene)
    {
        // The answer comes from sending a real event and seeing whether the log grows. Focus in is
        // used because it reaches the tool even during panning, unlike a move or a press. The
        // probe itself adds to the log, so compare the log before calling this.
        const int before = tool.log.count(QStringLiteral("focus in"));
        QFocusEvent focus(QEvent::FocusIn);
        QCoreApplication::sendEvent(scene, &focus);
        return tool.log.count(QStringLiteral("focus in")) > before;
    }

    // Members are destroyed in reverse order, so the managers are built first and outlive the
    // tools, the handle and the documents.
    ViewToolTest::Managers managers;
    DocumentFixture fixture;
    ShownDocument a;
    ShownDocument b;
    PlainEnterLeaveStop stop;
    IDocumentView handle;
    QObject owner;
    RecordingTool tool;
    RecordingTool other;
};

// An item that counts the presses the scene delivers to it.
class PressedItem : public QGraphicsRectItem
{
public:
    // The rectangle spans 4 to 14 both ways and so contains the point (8, 8), where the tests
    // press.
    PressedItem()
        : QGraphicsRectItem(QRectF(4, 4, 10, 10))
    {
    }
    int presses = 0;

protected:
    // Accepting the event without calling the base class makes the item take the press. The count
    // then shows whether a tool's filter let the event through to the scene.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// What the tool logs for one scene event.
QStringList HookLog(QEvent::Type type)
{
    switch (type)
    {
    case QEvent::FocusIn:
        return {QStringLiteral("focus in")};
    case QEvent::FocusOut:
        return {QStringLiteral("focus out")};
    case QEvent::Enter:
        return {QStringLiteral("enter event")};
    case QEvent::Leave:
        return {QStringLiteral("leave event")};
    case QEvent::GraphicsSceneMouseMove:
        return {QStringLiteral("move")};
    // A press and a release each leave two entries, the one for the buttons before the numbered
    // one. The order counts, because the test compares whole lists.
    case QEvent::GraphicsSceneMousePress:
        return {QStringLiteral("press buttons"), QStringLiteral("press 1")};
    case QEvent::GraphicsSceneMouseRelease:
        return {QStringLiteral("release buttons"), QStringLiteral("release 1")};
    default:
        return {QStringLiteral("double click")};
    }
}

void SendSceneEvent(QGraphicsScene* scene, QEvent::Type type)
{
    // The receivers cast an event by its type, so the object must be of the matching class: a
    // QFocusEvent for focus, a plain QEvent for enter and leave, and a scene mouse event for the
    // rest.
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
    {
        QFocusEvent focus(type);
        QCoreApplication::sendEvent(scene, &focus);
    }
    else if (type == QEvent::Enter || type == QEvent::Leave)
    {
        QEvent plain(type);
        QCoreApplication::sendEvent(scene, &plain);
    }
    else
    {
        // The point lies inside the rectangle of PressedItem, so a press sent here is delivered to
        // that item.
        ViewToolTest::SendSceneMouse(scene, type, QPointF(8, 8));
    }
}
} // namespace ViewToolActivationTest

using ViewToolActivationTest::ActivationBench;

class tst_ViewToolActivation : public QObject
{
    Q_OBJECT
private slots:
    // Preparation steps, in order: over (mouse over the first view), pan,
    // active, lockOther, lockSelf, refuse, nohandle.
    void setActivated_data()
    {
        QTest::addColumn<QStringList>("prepare");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("activations");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QStringList>("enterLeave");
        // The cursor shapes are kept as int because that is the type of the column; the test casts
        // the real shape the same way.
        const int arrow = Qt::ArrowCursor;
        const int cross = Qt::CrossCursor;
        const int hand = Qt::OpenHandCursor;
        const QStringList none;
        QTest::newRow("on, mouse over") << QStringList{"over"} << true << true << QStringList{"1"} << cross << true
                                        << QStringList{"enter"};
        QTest::newRow("on, mouse away") << none << true << true << QStringList{"1"} << cross << true << none;
        // Switching on twice succeeds but reports nothing and does not enter again. Switching off
        // twice is different: the next row expects a further report of 0.
        QTest::newRow("on when active") << QStringList{"over", "active"} << true << true << none << cross << true
                                        << none;
        QTest::newRow("off when inactive") << none << false << true << QStringList{"0"} << arrow << false << none;
        QTest::newRow("off, mouse over") << QStringList{"over", "active"} << false << true << QStringList{"0"} << arrow
                                         << false << QStringList{"leave"};
        // Leave is called wherever the mouse is, while enter is called only when the mouse is over
        // the view.
        QTest::newRow("off, mouse away") << QStringList{"active"} << false << true << QStringList{"0"} << arrow
                                         << false << QStringList{"leave"};
        QTest::newRow("view locked by another tool") << QStringList{"over", "lockOther"} << true << false << none
                                                     << arrow << false << none;
        // A lock held by the tool itself blocks its activation just like one held by another tool.
        QTest::newRow("view locked by the tool") << QStringList{"over", "lockSelf"} << true << false << none << arrow
                                                 << false << none;
        // During panning the view keeps the hand, so activation succeeds and the filter goes in,
        // but the tool's cross must not show yet.
        QTest::newRow("on while panning") << QStringList{"pan"} << true << true << QStringList{"1"} << hand << true
                                          << none;
        QTest::newRow("off while panning") << QStringList{"active", "pan"} << false << true << QStringList{"0"} << hand
                                           << false << QStringList{"leave"};
        // A refusal leaves everything as it was: the result is false, nothing is reported, and the
        // cross and the filter stay.
        QTest::newRow("off refused") << QStringList{"over", "active", "refuse"} << false << false << none << cross
                                     << true << none;
        // Without a handle the tool still becomes active, but there is no view to enter, to filter
        // or to give a cursor, even with the mouse above it.
        QTest::newRow("on without handle") << QStringList{"over", "nohandle"} << true << true << QStringList{"1"}
                                           << arrow << false << none;
        // The handle is removed before the tool is activated here, so the tool never entered a
        // view and no leave is expected.
        QTest::newRow("off without handle") << QStringList{"nohandle", "active"} << false << true << QStringList{"0"}
                                            << arrow << false << none;
    }

    void setActivated()
    {
        QFETCH(QStringList, prepare);
        QFETCH(bool, on);
        QFETCH(bool, result);
        QFETCH(QStringList, activations);
        QFETCH(int, cursor);
        QFETCH(bool, filter);
        QFETCH(QStringList, enterLeave);
        ActivationBench bench;
        // The mouse is placed before the steps run, because an activation among them already
        // depends on where it is.
        QCursor::setPos(prepare.contains(QStringLiteral("over")) ? bench.a.ViewCentre() : bench.a.OutsideView());
        // The steps run in the order of the list, and that order matters: activating before
        // panning is another case than panning before activating.
        for (const QString& step : prepare)
        {
            if (step == QLatin1String("pan"))
                bench.a.View()->EnablePanning(true);
            else if (step == QLatin1String("active"))
                QVERIFY(bench.tool.SetActivated(true));
            else if (step == QLatin1String("lockOther"))
                QVERIFY(bench.other.LockView());
            else if (step == QLatin1String("lockSelf"))
                QVERIFY(bench.tool.LockView());
            else if (step == QLatin1String("refuse"))
                bench.tool.allowChange = false;
            else if (step == QLatin1String("nohandle"))
                bench.tool.SetDocumentView(nullptr);
        }
        // The preparation may have activated the tool already, so its entries are dropped and the
        // lists below hold just the effects of the one call under test.
        bench.tool.log.clear();
        bench.tool.activations.clear();

        QCOMPARE(bench.tool.SetActivated(on), result);
        QCOMPARE(bench.tool.activations, activations);
        QCOMPARE(int(bench.a.View()->cursor().shape()), cursor);
        // This has to come before Filters, whose probe would add a focus entry to the log.
        QCOMPARE(bench.tool.log, enterLeave);
        QCOMPARE(bench.Filters(bench.a.Scene()), filter);
        // A refused change leaves the opposite state: off refused has on false and result false,
        // so the tool must still be active.
        QCOMPARE(bench.tool.IsActivated(), result ? on : !on);
    }

    void panningEndSetsTheToolCursorAgain()
    {
        ActivationBench bench;
        QSignalSpy panning(&bench.tool, &KLViewToolBase::PanningEnabled);
        QVERIFY(bench.tool.SetActivated(true));
        bench.a.View()->EnablePanning(true);
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::OpenHandCursor);
        bench.a.View()->EnablePanning(false);
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::CrossCursor);
        // The active tool passes on both the start and the end of panning, which makes two
        // signals.
        QCOMPARE(panning.count(), 2);
        QCOMPARE(panning.at(1).at(0).toBool(), false);

        // Activated while panning: the tool sets its cursor when panning ends,
        // while the view still shows the hand (the view then puts back the
        // cursor it had before panning).
        QVERIFY(bench.tool.SetActivated(false));
        bench.a.View()->EnablePanning(true);
        QVERIFY(bench.tool.SetActivated(true));
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::OpenHandCursor);
        // The saved cursor is still the arrow from before panning, although the tool is active by
        // now.
        QCOMPARE(bench.handle.GetSavedCursor().shape(), Qt::ArrowCursor);
        bench.a.View()->EnablePanning(false);
        // The saved cursor is now the hand: it is what the view was showing at the moment the tool
        // set its own cursor.
        QCOMPARE(bench.handle.GetSavedCursor().shape(), Qt::OpenHandCursor);
        // Panning began while the tool was inactive and not listening.
        QCOMPARE(panning.count(), 3);
        QCOMPARE(panning.at(2).at(0).toBool(), false);
    }

    // Event type x panning x active x alwaysFilter x own or other scene.
    void sceneFilter_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("panning");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("alwaysFilter");
        QTest::addColumn<bool>("ownScene");
        QTest::addColumn<bool>("hook");
        const QList<QPair<QEvent::Type, const char*>> types = {
            {QEvent::FocusIn, "focus in"},
            {QEvent::FocusOut, "focus out"},
            {QEvent::Enter, "enter"},
            {QEvent::Leave, "leave"},
            {QEvent::GraphicsSceneMouseMove, "move"},
            {QEvent::GraphicsSceneMousePress, "press"},
            {QEvent::GraphicsSceneMouseRelease, "release"},
            {QEvent::GraphicsSceneMouseDoubleClick, "double click"}};
        for (const auto& type : types)
        {
            // Double click is left out on purpose: unlike a move, press or release, it reaches the
            // tool during panning too.
            const bool mouse = type.first == QEvent::GraphicsSceneMouseMove
                               || type.first == QEvent::GraphicsSceneMousePress
                               || type.first == QEvent::GraphicsSceneMouseRelease;
            // The four low bits of the counter run through all 16 combinations of the flags, which
            // gives 8 x 16 = 128 rows.
            for (int bits = 0; bits < 16; ++bits)
            {
                const bool panning = bits & 1;
                const bool active = bits & 2;
                const bool always = bits & 4;
                const bool own = bits & 8;
                // Bits 10 means active on the own scene, so the tool sees the event. Bits 11 adds
                // panning: a move is now held back, while a focus event still arrives.
                const bool hook = (active || always) && own && !(mouse && panning);
                QTest::addRow("%s%s%s%s, %s scene", type.second, panning ? ", panning" : "", active ? ", active" : "",
                              always ? ", always" : "", own ? "own" : "other")
                    << int(type.first) << panning << active << always << own << hook;
            }
        }
    }

    void sceneFilter()
    {
        QFETCH(int, type);
        QFETCH(bool, panning);
        QFETCH(bool, active);
        QFETCH(bool, alwaysFilter);
        QFETCH(bool, ownScene);
        QFETCH(bool, hook);
        ActivationBench bench(alwaysFilter);
        QCursor::setPos(bench.a.OutsideView());
        // The tool is activated before panning starts, so this test covers a tool that was already
        // listening when the panning began.
        if (active)
            QVERIFY(bench.tool.SetActivated(true));
        if (panning)
            bench.a.View()->EnablePanning(true);
        QGraphicsScene* scene = ownScene ? bench.a.Scene() : bench.b.Scene();
        auto* item = new ViewToolActivationTest::PressedItem;
        scene->addItem(item);
        // Activation and panning may have written to the log, so it is emptied right before the
        // one event that counts.
        bench.tool.log.clear();

        ViewToolActivationTest::SendSceneEvent(scene, QEvent::Type(type));
        QCOMPARE(bench.tool.log, hook ? ViewToolActivationTest::HookLog(QEvent::Type(type)) : QStringList());
        // The filter never eats the event.
        if (type == QEvent::GraphicsSceneMousePress)
            QCOMPARE(item->presses, 1);
        // Deleting the item takes it out of its scene. If a check above ends the test early, the
        // scene still owns the item and deletes it.
        delete item;
    }

    void realPressReachesToolAndItem()
    {
        ActivationBench bench;
        QVERIFY(bench.tool.SetActivated(true));
        auto* item = new ViewToolActivationTest::PressedItem;
        bench.a.Scene()->addItem(item);
        bench.tool.log.clear();
        // The item is placed in scene coordinates but QTest clicks in viewport coordinates, so the
        // point has to be mapped for the press to hit the item.
        const QPoint at = bench.a.View()->mapFromScene(QPointF(8, 8));
        // These events enter through the viewport, so Qt itself turns them into scene events,
        // whereas sceneFilter sends its events to the scene directly.
        QTest::mousePress(bench.a.View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(bench.a.View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(item->presses, 1);
        // The log is searched and not compared whole, so further entries caused by the real mouse
        // events do no harm.
        QVERIFY(bench.tool.log.contains(QStringLiteral("press 1")));
        QVERIFY(bench.tool.log.contains(QStringLiteral("release 1")));
        delete item;
    }

    void groupSwitches()
    {
        ActivationBench bench;
        // The second tool gets a cursor different from the first one's cross; otherwise the
        // handover could not be seen on the view.
        bench.other.toolCursor = QCursor(Qt::PointingHandCursor);
        QCursor::setPos(bench.a.OutsideView());
        QVERIFY(VNToolGroupManager::Activate(bench.tool.GetActivateAction()));
        QVERIFY(bench.tool.IsActivated());
        QVERIFY(bench.tool.GetToolButton()->isChecked());
        QCOMPARE(VNToolBarManager::CurrentUID(), QStringLiteral("Tool bar"));
        QCOMPARE(VNToolWidgetManager::CurrentUID(), QStringLiteral("Tool settings"));
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::CrossCursor);

        // The other tool's button press selects it; the cursor is handed over.
        QTest::mouseClick(bench.other.GetToolButton(), Qt::LeftButton);
        // A switch has two halves that must agree: the old tool loses its active state, its
        // checked button and its filter, while the new one gains the bar, the settings and the
        // cursor.
        QVERIFY(!bench.tool.IsActivated());
        QVERIFY(!bench.tool.GetToolButton()->isChecked());
        QVERIFY(bench.other.IsActivated());
        QVERIFY(bench.other.GetToolButton()->isChecked());
        QCOMPARE(VNToolBarManager::CurrentUID(), QStringLiteral("Other bar"));
        QCOMPARE(VNToolWidgetManager::CurrentUID(), QStringLiteral("Other settings"));
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!bench.Filters(bench.a.Scene()));

        // A tool that refuses to give way stays active with its bar.
        bench.other.allowChange = false;
        // The tool asked to give way is the one that decides. Its refusal makes the whole switch
        // fail, so the requested tool stays inactive and the bar does not change.
        QVERIFY(!VNToolGroupManager::Activate(bench.tool.GetActivateAction()));
        QVERIFY(bench.other.IsActivated());
        QVERIFY(!bench.tool.IsActivated());
        QCOMPARE(VNToolBarManager::CurrentUID(), QStringLiteral("Other bar"));
        bench.other.allowChange = true;

        // Back and forth ends with the new tool active and its bar shown.
        QVERIFY(VNToolGroupManager::Activate(bench.tool.GetActivateAction()));
        QVERIFY(bench.tool.IsActivated());
        QVERIFY(!bench.other.IsActivated());
        QCOMPARE(VNToolBarManager::CurrentUID(), QStringLiteral("Tool bar"));
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::CrossCursor);
    }

    void viewChangeMovesFilterAndCursor()
    {
        ActivationBench bench;
        // With the mouse over the second view, the move there must also call enter, which the log
        // shows further down.
        QCursor::setPos(bench.b.ViewCentre());
        QVERIFY(bench.tool.SetActivated(true));
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::CrossCursor);
        QList<KLDocumentInterface*> seenBefore;
        QList<KLDocumentInterface*> seenAfter;
        QStringList handles;
        IDocumentView* handle = &bench.handle;
        // This signal comes before the tool changes over and the next one after it. Recording the
        // tool's document in both shows on which side of the change each is sent.
        connect(&bench.tool, &KLViewToolBase::OnDocumentViewChange, this,
                [&](IDocumentView* oldView, IDocumentView* newView) {
                    seenBefore << bench.tool.GetDocument();
                    handles << QStringLiteral("change %1 %2").arg(oldView == handle).arg(newView == handle);
                });
        connect(&bench.tool, &KLViewToolBase::OnDocumentViewChanged, this,
                [&](IDocumentView* oldView, IDocumentView* newView) {
                    seenAfter << bench.tool.GetDocument();
                    handles << QStringLiteral("changed %1 %2").arg(oldView == handle).arg(newView == handle);
                });
        bench.tool.log.clear();
        // The handle object stays the same and only its view changes. The tools are therefore
        // taken off the handle and put back on it, which gives two changes: handle to null, then
        // null to handle.
        ViewToolTest::Retarget(bench.handle, {&bench.tool, &bench.other}, bench.b.widget.get());

        // The tool still has the first document when the first change is announced and none when
        // the second is. The parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(seenBefore, (QList<KLDocumentInterface*>{bench.a.document, nullptr}));
        QCOMPARE(seenAfter, (QList<KLDocumentInterface*>{nullptr, bench.b.document}));
        QCOMPARE(handles, (QStringList{"change 1 0", "changed 1 0", "change 0 1", "changed 0 1"}));
        // The tool stays active through the moment without a view, and takes its cursor and filter
        // from the first view to the second.
        QVERIFY(bench.tool.IsActivated());
        QCOMPARE(bench.a.View()->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(bench.b.View()->cursor().shape(), Qt::CrossCursor);
        QCOMPARE(bench.tool.GetView(), bench.b.View());
        // One enter for the new view is all that is logged: detaching from the old view calls no
        // leave while the tool remains active.
        QCOMPARE(bench.tool.log, QStringList{"enter"});
        QVERIFY(!bench.Filters(bench.a.Scene()));
        QVERIFY(bench.Filters(bench.b.Scene()));

        // The same handle again: nothing happens.
        handles.clear();
        // Setting the handle that is already set succeeds without either signal, so a change of
        // the view inside the handle needs the detour through null.
        QVERIFY(bench.tool.SetDocumentView(&bench.handle));
        QVERIFY(handles.isEmpty());
    }

    void alwaysFilteringToolFollowsTheView()
    {
        // A tool built with alwaysFilter has its filter in place as soon as it gets a view,
        // without being activated.
        ActivationBench bench(true);
        QVERIFY(!bench.tool.IsActivated());
        QVERIFY(bench.Filters(bench.a.Scene()));
        ViewToolTest::Retarget(bench.handle, {&bench.tool, &bench.other}, bench.b.widget.get());
        QVERIFY(!bench.Filters(bench.a.Scene()));
        QVERIFY(bench.Filters(bench.b.Scene()));
        // The filter moved with the view, but the cursor is tied to activation, so an inactive
        // tool leaves the arrow alone.
        QCOMPARE(bench.b.View()->cursor().shape(), Qt::ArrowCursor);
        // Without a view the filter has to go from the last scene as well, and the tool then has
        // no view to return.
        ViewToolTest::Retarget(bench.handle, {&bench.tool, &bench.other}, nullptr);
        QVERIFY(!bench.Filters(bench.b.Scene()));
        // QCOMPARE needs both sides to be of one type, so the null pointer is cast to the type of
        // the view.
        QCOMPARE(bench.tool.GetView(), static_cast<VNDocumentView*>(nullptr));
    }
};

VARNEX_TEST_MAIN(tst_ViewToolActivation)
#include "tst_viewtoolactivation.moc"
