// The view tool adaptor and the tool container: the adaptor's interface
// casts and forwarding, with and without a tool; the container's attach,
// settings and hand-over of the view handle over a real document area.
#include "KLDocumentModel.h"
#include "KLViewTool.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"
#include "VNOldToolContainer.h"

#include <QtTest/QSignalSpy>

namespace ToolContainerCases
{
using ToolContainerTest::RecordingPlainTool;
using ToolContainerTest::RecordingViewOnlyTool;
using ToolContainerTest::RecordingViewTool;

// A view tool that takes the document lock when it gets a view and gives it
// back when the view changes, noting which document the handle showed then.
class LockingViewTool : public RecordingViewTool
{
public:
    // The two signals frame the move of the handle. In the first the handle still shows the old
    // document, so the unlock reaches the document that was locked; in the second it shows the new
    // one. Either side may be null, at the first view and at the last.
    LockingViewTool()
    {
        connect(this, &KLViewToolBase::OnDocumentViewChange, this, [this](IDocumentView* old, IDocumentView*) {
            if (old)
                seenOnChange << ToolContainerTest::HandleName(old);
            UnlockDocument();
        });
        connect(this, &KLViewToolBase::OnDocumentViewChanged, this, [this](IDocumentView*, IDocumentView* now) {
            if (now)
                LockDocument();
        });
    }
    // Names of the documents the handle showed when a change was announced, in order; a change
    // from no view adds nothing.
    QStringList seenOnChange;
};
} // namespace ToolContainerCases

using namespace ToolContainerCases;

// The first cases test the adaptor alone, the later ones the container, with tools that log what
// they are told. Tools are added to the container by plain pointer and, in the cases that own
// them, are declared before it so that they outlive it.
class tst_ToolContainer : public QObject
{
    Q_OBJECT
private slots:
    void adaptorAnswersInterfaceNamesAndIds_data()
    {
        QTest::addColumn<QString>("name");
        // 0 to 4 is an index into the table of interface pointers in the test body, -1 stands for
        // the object itself, -2 for null. Both name lists and that table have to keep the same
        // order.
        QTest::addColumn<int>("part");
        const char* const names[] = {"ITool", "IDocumentViewTool", "IDocumentViewState", "IMainMenuActionList",
                                     "IWidgetTool"};
        const char* const ids[] = {"ITool/1.0", "IDocumentViewTool/1.0", "IDocumentViewState/1.0",
                                   "IMainMenuActionList/1.0", "IWidgetTool/1.0"};
        for (int i = 0; i < 5; ++i)
        {
            QTest::newRow(names[i]) << QString::fromLatin1(names[i]) << i;
            QTest::newRow(ids[i]) << QString::fromLatin1(ids[i]) << i;
        }
        QTest::newRow("class") << QStringLiteral("KLViewTool") << -1;
        QTest::newRow("QObject") << QStringLiteral("QObject") << -1;
        // The name is known but the version is not, which has to give null and not the nearest
        // match.
        QTest::newRow("unknown") << QStringLiteral("ITool/2.0") << -2;
    }
    void adaptorAnswersInterfaceNamesAndIds()
    {
        QFETCH(QString, name);
        QFETCH(int, part);
        KLViewTool adaptor(nullptr);
        // With several base classes, each interface part can have its own address inside the
        // object. A void* must therefore point at exactly the right part, and each cast has to be
        // made before the type is lost.
        void* parts[] = {static_cast<ITool*>(&adaptor), static_cast<IDocumentViewTool*>(&adaptor),
                         static_cast<IDocumentViewState*>(&adaptor), static_cast<IMainMenuActionList*>(&adaptor),
                         static_cast<IWidgetTool*>(&adaptor)};
        void* expected = part >= 0 ? parts[part] : part == -1 ? static_cast<void*>(&adaptor) : nullptr;
        QCOMPARE(adaptor.qt_metacast(name.toLatin1().constData()), expected);
    }

    // Each operation with a recording tool and without one: what the tool
    // saw, and what the adaptor answers.
    void adaptorForwards_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("seen");
        QTest::addColumn<QString>("withTool");
        QTest::addColumn<QString>("withoutTool");
        // Activations go to a list of their own in the recording tool, not to its log, so
        // "activated 1" gets separate treatment in the test body.
        QTest::newRow("SetActivated") << "SetActivated" << "activated 1" << "1" << "0";
        QTest::newRow("IsActivated") << "IsActivated" << "" << "0" << "0";
        QTest::newRow("GetActivateAction") << "GetActivateAction" << "" << "action" << "null";
        // Operations that return nothing have empty answers in both columns; for them "seen" is
        // what shows that the tool was reached.
        QTest::newRow("AttachToolBox") << "AttachToolBox" << "tool box" << "" << "";
        QTest::newRow("SetLayersWidget") << "SetLayersWidget" << "layers" << "" << "";
        QTest::newRow("SaveSettings") << "SaveSettings" << "save" << "" << "";
        QTest::newRow("LoadSettings") << "LoadSettings" << "load" << "" << "";
        QTest::newRow("SetDocumentView") << "SetDocumentView" << "view changed" << "1" << "0";
        QTest::newRow("GetDocumentStateFlags") << "GetDocumentStateFlags" << "" << "7" << "0";
        QTest::newRow("DocumentStateChanged") << "DocumentStateChanged" << "state 2 5" << "" << "";
        QTest::newRow("GetMenus") << "GetMenus" << "" << "1" << "0";
        QTest::newRow("GetMenuIds") << "GetMenuIds" << "" << "3,4" << "";
        QTest::newRow("GetMenuItems") << "GetMenuItems" << "" << "1" << "0";
        QTest::newRow("SetMainWidget") << "SetMainWidget" << "main widget" << "" << "";
    }
    void adaptorForwards()
    {
        QFETCH(QString, operation);
        QFETCH(QString, seen);
        QFETCH(QString, withTool);
        QFETCH(QString, withoutTool);
        ToolContainerTest::PanelFixture panels;
        IDocumentView handle;
        QWidget mainWidget;
        // Turns each answer into text so that one comparison fits all operations. Those without a
        // result fall through to the empty string at the end.
        auto run = [&](KLViewTool& adaptor) -> QString {
            if (operation == QLatin1String("SetActivated"))
                return QString::number(int(adaptor.SetActivated(true)));
            if (operation == QLatin1String("IsActivated"))
                return QString::number(int(adaptor.IsActivated()));
            if (operation == QLatin1String("GetActivateAction"))
                return adaptor.GetActivateAction() ? QStringLiteral("action") : QStringLiteral("null");
            if (operation == QLatin1String("AttachToolBox"))
                adaptor.AttachToolBox(OToolBoxWidget::GetInstance());
            if (operation == QLatin1String("SetLayersWidget"))
                adaptor.SetLayersWidget(LayersWidget::GetInstance());
            if (operation == QLatin1String("SaveSettings"))
                adaptor.SaveSettings();
            if (operation == QLatin1String("LoadSettings"))
                adaptor.LoadSettings();
            if (operation == QLatin1String("SetDocumentView"))
                return QString::number(int(adaptor.SetDocumentView(&handle)));
            if (operation == QLatin1String("GetDocumentStateFlags"))
                return QString::number(adaptor.GetDocumentStateFlags());
            if (operation == QLatin1String("DocumentStateChanged"))
                adaptor.DocumentStateChanged(2, 5);
            if (operation == QLatin1String("GetMenus"))
                return QString::number(adaptor.GetMenus().size());
            if (operation == QLatin1String("GetMenuIds"))
            {
                QStringList ids;
                for (int id : adaptor.GetMenuIds())
                    ids << QString::number(id);
                return ids.join(QLatin1Char(','));
            }
            if (operation == QLatin1String("GetMenuItems"))
                return QString::number(int(adaptor.GetMenuItems().size()));
            if (operation == QLatin1String("SetMainWidget"))
                adaptor.SetMainWidget(&mainWidget);
            return QString();
        };
        {
            auto* tool = new RecordingViewTool;
            QPointer<RecordingViewTool> guard(tool);
            connect(tool, &KLViewToolBase::OnDocumentViewChanged, tool,
                    [tool] { tool->log << QStringLiteral("view changed"); });
            connect(tool, &KLViewToolBase::OnDocumentStateChanged, tool, [tool](qulonglong a, qulonglong b) {
                tool->log << QStringLiteral("state %1 %2").arg(a).arg(b);
            });
            connect(tool, &KLViewToolBase::OnSetMainWidget, tool,
                    [tool] { tool->log << QStringLiteral("main widget"); });
            KLViewTool adaptor(tool);
            // The adaptor makes itself the parent of the tool, and with that the one who deletes
            // it.
            QCOMPARE(tool->parent(), &adaptor);
            // Setting up the adaptor may already have reached the tool, so both records are
            // emptied to leave just the traces of the operation under test.
            tool->log.clear();
            tool->activations.clear();
            QCOMPARE(run(adaptor), withTool);
            QStringList expected;
            // The log must hold the one expected entry or, for pure queries and for the
            // activation, nothing at all.
            if (!seen.isEmpty() && !seen.startsWith(QLatin1String("activated")))
                expected << seen;
            QCOMPARE(tool->log, expected);
            if (seen.startsWith(QLatin1String("activated")))
                QCOMPARE(tool->activations, QStringList{QStringLiteral("1")});
        }
        {
            // Without a tool the same calls have to return 0, null or empty, and must not reach
            // for the missing tool.
            KLViewTool adaptor(nullptr);
            QCOMPARE(run(adaptor), withoutTool);
        }
    }

    void adaptorDeletesItsTool()
    {
        // Declared outside the block, since the tool writes its name here while it is being
        // destroyed.
        QStringList deletions;
        auto* tool = new RecordingViewTool(QStringLiteral("T"));
        tool->deletions = &deletions;
        {
            // Declared before the adaptor and therefore destroyed after it, so the managers still
            // exist while the adaptor and its tool go.
            ViewToolTest::Managers managers;
            KLViewTool adaptor(tool);
        }
        // One entry means one deletion, made by the end of the adaptor alone.
        QCOMPARE(deletions, QStringList{QStringLiteral("T")});
    }

    void attachAndSettingsInListOrder()
    {
        ToolContainerTest::PanelFixture panels;
        QStringList log;
        // The tools are locals of the case and the container ends earlier, in the inner block. It
        // must not delete what was added to it.
        RecordingPlainTool first(&log, QStringLiteral("first"));
        RecordingViewOnlyTool viewOnly;
        QObject neither;
        RecordingPlainTool second(&log, QStringLiteral("second"));
        VNActivateAction action(nullptr);
        second.action = &action;
        {
            VNOldToolContainer container;
            // The casts give the list one common type, as the tools are of different classes.
            for (QObject* tool : {static_cast<QObject*>(&first), static_cast<QObject*>(&viewOnly), &neither,
                                  static_cast<QObject*>(&second)})
                container.AddTool(tool);
            // An object with no tool interface is kept in the list as well; it is passed over
            // later, when the tools are called.
            QCOMPARE(container.GetTools().size(), 4);
            container.AttachTools();
            container.LoadSettings();
            container.SaveSettings();
        }
        // Attaching finishes one tool, tool box and then layers, before it turns to the next.
        // Loading and saving are separate rounds, each in the order in which the tools were added.
        QCOMPARE(log, (QStringList{"first tool box", "first layers", "second tool box", "second layers",
                                   "first load", "second load", "first save", "second save"}));
        // The action joined the tool group; the tools outlive the container.
        QVERIFY(VNToolGroupManager::Activate(&action));
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), &action);
        // A tool that knows only about views has no part in attaching or in settings, so it logs
        // nothing.
        QVERIFY(viewOnly.log.isEmpty());
    }

    // A row of reports of the document area: the sub-windows reported in
    // turn (A, B, another kind, none) and what each tool saw per report.
    void reportsHandOutTheHandle_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("seen");
        // Each report first tells the tools "view null", then the new view if the sub-window holds
        // a document. The first report does this too, although no view was there before.
        QTest::newRow("A") << QStringList{"A"} << QStringList{"view null", "view A"};
        QTest::newRow("A then B") << QStringList{"A", "B"}
                                  << QStringList{"view null", "view A", "view null", "view B"};
        QTest::newRow("another kind") << QStringList{"A", "other"}
                                      << QStringList{"view null", "view A", "view null", "view null"};
        QTest::newRow("none") << QStringList{"A", "none"} << QStringList{"view null", "view A", "view null"};
        // Traced: A gives null and A, none gives null alone, the second A gives null and A again,
        // five entries in all.
        QTest::newRow("A again") << QStringList{"A", "none", "A"}
                                 << QStringList{"view null", "view A", "view null", "view null", "view A"};
        // A repeated report of the same sub-window is not skipped; the tools are detached and
        // attached once more.
        QTest::newRow("A twice") << QStringList{"A", "A"}
                                 << QStringList{"view null", "view A", "view null", "view A"};
    }
    void reportsHandOutTheHandle()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, seen);
        ViewToolTest::Managers managers;
        ToolContainerTest::AreaFixture area;
        RecordingPlainTool plain;
        RecordingViewOnlyTool viewOnly;
        QObject neither;
        // Created after the document area, which it has to find in order to follow it, and after
        // the tools, so that it goes before them.
        VNOldToolContainer container;
        container.AddTool(&plain);
        container.AddTool(&viewOnly);
        container.AddTool(&neither);
        IDocumentView* handle = container.GetDocumentView();
        QVERIFY(handle);
        for (const QString& report : qAsConst(reports))
        {
            // Whatever lock a tool held, the state word is 0 after a report.
            handle->Lock(nullptr);
            // Any report other than A, B or "other" means no sub-window at all and is passed on as
            // null.
            KLMdiSubWindow* subWindow = report == QLatin1String("A")       ? area.a
                                        : report == QLatin1String("B")     ? area.b
                                        : report == QLatin1String("other") ? area.other
                                                                           : nullptr;
            area.Report(subWindow);
            QCOMPARE(handle->GetState(), quint64(0));
        }
        QCOMPARE(plain.log, seen);
        // Both kinds of tool see the same sequence, so what counts for the hand-over is the view
        // interface and not the rest of the tool.
        QCOMPARE(viewOnly.log, seen);
        const QString last = reports.last();
        const bool onDocument = last == QLatin1String("A") || last == QLatin1String("B");
        // After a sub-window of another kind or none, the handle must be empty and not keep
        // pointing at the view shown before.
        QCOMPARE(handle->GetView() != nullptr, onDocument);
    }

    void toolsAreToldBeforeTheHandleMoves()
    {
        ViewToolTest::Managers managers;
        ToolContainerTest::AreaFixture area;
        auto* tool = new LockingViewTool;
        KLViewTool adaptor(tool);
        VNOldToolContainer container;
        container.AddTool(&adaptor);
        area.Report(area.a);
        QVERIFY(area.DocumentA()->GetLockState());
        area.Report(area.b);
        // One entry only: at the first report there was no old view to note, and at the second the
        // handle still showed A.
        QCOMPARE(tool->seenOnChange, QStringList{QStringLiteral("A")});
        // Had the handle moved first, the unlock would have gone to B and A would have stayed
        // locked.
        QVERIFY(!area.DocumentA()->GetLockState());
        QVERIFY(area.DocumentB()->GetLockState());
        // With no new view the tool releases B and takes no other lock.
        area.Report(nullptr);
        QVERIFY(!area.DocumentB()->GetLockState());
    }

    void followsTheCurrentDocumentOnly()
    {
        ViewToolTest::Managers managers;
        ToolContainerTest::AreaFixture area;
        VNOldToolContainer container;
        // Two reports in a row, so that the container has to let go of A before it follows B.
        area.Report(area.a);
        area.Report(area.b);
        // The container follows B's signals now; A's lock reaches no hook.
        QSignalSpy locked(area.DocumentB(), &KLDocumentInterface::Locked);
        QVERIFY(area.DocumentA()->Lock());
        QVERIFY(area.DocumentB()->Lock());
        // Both locks succeed, each on its own document, and the spy on B counts B's alone.
        QCOMPARE(locked.count(), 1);
        area.DocumentA()->Unlock();
        area.DocumentB()->Unlock();
    }

    // Closing the active sub-window: the area reports the next one while the
    // closed one still exists, and the tools follow it.
    void activeSubWindowClosed()
    {
        ViewToolTest::Managers managers;
        ToolContainerTest::AreaFixture area;
        RecordingPlainTool plain;
        VNOldToolContainer container;
        container.AddTool(&plain);
        area.area->SetActiveSubWindow(area.a);
        area.Report(area.a);
        // Drops the entries of the set-up, so that the log's last entry comes from the steps that
        // follow.
        plain.log.clear();
        // Activating through the area is enough here: the tools hear of B without a report sent by
        // the case.
        area.area->SetActiveSubWindow(area.b);
        QCOMPARE(plain.log.last(), QStringLiteral("view B"));
        // A guarded pointer, because the view may be deleted by the close and the pointer then
        // turns null.
        QPointer<VNDocumentView> viewB = area.ViewB();
        area.area->CloseActiveSubWindow();
        // The closed widget may go only when the event loop runs again, so this polls for it
        // instead of checking once.
        QTRY_VERIFY(!area.widgets.at(1));
        // Either the view is gone or the handle has moved off it; a handle still showing the
        // closed view is what must not happen.
        QVERIFY(!viewB || container.GetDocumentView()->GetView() != viewB);
        area.Report(nullptr);
        QCOMPARE(plain.log.last(), QStringLiteral("view null"));
    }

    // Without a document area the container follows nothing.
    void noDocumentArea()
    {
        // Makes sure that no earlier case left an area behind, as the container would otherwise
        // find one and follow it.
        QVERIFY(!KLDocumentManager::GetDocumentArea());
        RecordingPlainTool plain;
        VNOldToolContainer container;
        container.AddTool(&plain);
        container.AttachTools();
        container.LoadSettings();
        // Attaching and loading work without an area, and the missing "view" entries show that no
        // hand-over took place.
        QCOMPARE(plain.log, (QStringList{"tool box", "layers", "load"}));
        QVERIFY(!container.GetDocumentView()->GetView());
    }
};

VARNEX_TEST_MAIN(tst_ToolContainer)
#include "tst_toolcontainer.moc"
