// The plug-in root over a table of recording tools (rows built, registered
// and added in order, attached, the shared button, settings, release) and
// over the real table of the eighteen prime tools with the real tool box.
#include "KLMenuModalTool.h"
#include "KLViewTool.h"
#include "OToolBoxWidget.h"
#include "ToolContainerTestSupport.h"
#include "VNActivateAction.h"
#include "VNButtonsContainer.h"
#include "VNOldPluginWrapper.h"
#include "VNOldToolContainer.h"
#include "VNPrimeTools.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace PrimeToolsRootTest
{
using ToolContainerTest::RecordingPlainTool;
using ToolContainerTest::RecordingViewTool;

// The grid cell of a widget in the tool box, (-1, -1) when it is not there.
QPoint RootToolBoxCell(QWidget* widget)
{
    OToolBoxWidget* box = OToolBoxWidget::GetInstance();
    auto* grid = box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
    // A missing box, a layout of another kind and a null widget all end as -1, so the one check
    // below covers them together with a widget that is not in the grid.
    const int index = grid && widget ? grid->indexOf(widget) : -1;
    if (index < 0)
        return QPoint(-1, -1);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // Column first, then row: a button at position 10 is in column 0 and row 5 and gives (0, 5).
    return QPoint(column, row);
}

// Recording tools in a table: a view tool, a plain tool, two view tools on
// the shared button and a plain tool without interfaces.
struct RecordingTable
{
    // The factories keep a pointer to this table, and the view tools keep one to its deletions
    // list. The table must therefore outlive the root and its tools, which is why the tests
    // declare it before the root.
    QList<VNPrimeToolRow> Rows()
    {
        // Makes one factory per name. The name is copied into the inner lambda, since that one
        // runs later, when the outer call has long returned.
        auto view = [this](const QString& name) {
            return [this, name]() -> QObject* {
                auto* tool = new RecordingViewTool(name);
                tool->deletions = &deletions;
                // Only view tools are appended, in the order they are built, so views.at(1) is
                // "red" although "red" is the third row.
                views << tool;
                return tool;
            };
        };
        return {
            {view(QStringLiteral("first")), VNPrimeToolRow::ViewToolAdaptor, QStringLiteral("First"),
             QStringLiteral("{1}"), false},
            {[this]() -> QObject* {
                 plain = new RecordingPlainTool(&deletions, QStringLiteral("plain"));
                 return plain;
             },
             VNPrimeToolRow::NoAdaptor, QStringLiteral("Plain"), QStringLiteral("{2}"), false},
            {view(QStringLiteral("red")), VNPrimeToolRow::ViewToolAdaptor, QStringLiteral("Red"),
             QStringLiteral("{3}"), true},
            {view(QStringLiteral("blue")), VNPrimeToolRow::ViewToolAdaptor, QStringLiteral("Blue"),
             QStringLiteral("{4}"), true},
            {[]() -> QObject* { return new QObject; }, VNPrimeToolRow::NoAdaptor, QStringLiteral("Bare"),
             QStringLiteral("{5}"), false},
            // An object of another kind than its adaptor takes.
            {[]() -> QObject* { return new QObject; }, VNPrimeToolRow::MenuToolAdaptor, QStringLiteral("Odd"),
             QStringLiteral("{6}"), false},
        };
    }
    // Shared by the recording tools, so the order across different tools can be compared. The
    // plain tool also notes its save here, which lets the test see that saving comes before the
    // first deletion.
    QStringList deletions;
    // Guarded pointers turn null when a tool is deleted, so the test can still ask about the tools
    // after the release.
    QList<QPointer<RecordingViewTool>> views;
    QPointer<RecordingPlainTool> plain;
};

struct PrimeNameRow
{
    const char* name;
    const char* uid;
};

// The order is part of the check: entry i must match the i-th registered plug-in. The real table
// test also relies on it when it takes index 4 for the colour picker and index 12 for the zoom
// tool.
const PrimeNameRow kPrimeToolNames[] = {
    {"Fillcan", "{B0000000-0000-0000-0000-000000000010}"},
    {"Text tool", "{B0000000-0000-0000-0000-000000000011}"},
    {"Gradient tool", "{B0000000-0000-0000-0000-000000000012}"},
    {"Crop tool", "{B0000000-0000-0000-0000-000000000013}"},
    {"Color picker", "{B0000000-0000-0000-0000-000000000014}"},
    {"Color sampler", "{B0000000-0000-0000-0000-000000000015}"},
    {"Ruler tool", "{B0000000-0000-0000-0000-000000000016}"},
    {"Transform tool", "{B0000000-0000-0000-0000-000000000017}"},
    {"Fill menu", "{B0000000-0000-0000-0000-000000000018}"},
    {"Image menu tools", "{B0000000-0000-0000-0000-000000000019}"},
    {"Navigator", "{B0000000-0000-0000-0000-000000000020}"},
    {"Path tools", "{B0000000-0000-0000-0000-000000000021}"},
    {"Zoom tool", "{B0000000-0000-0000-0000-000000000022}"},
    {"Selection menu", "{B0000000-0000-0000-0000-000000000023}"},
    {"Color range", "{B0000000-0000-0000-0000-000000000024}"},
    {"Move tool", "{B0000000-0000-0000-0000-000000000025}"},
    {"Magic wand", "{B0000000-0000-0000-0000-000000000026}"},
    {"Clipboard", "{B0000000-0000-0000-0000-000000000027}"},
};
} // namespace PrimeToolsRootTest

using namespace PrimeToolsRootTest;

// The first test follows a root through its whole life with tools that log their calls, the second
// mixes wrappers with plug-ins of another kind, and the third runs the real table. In each of them
// the panel fixture is declared first and so destroyed last, after the root and its tools.
class tst_PrimeToolsRoot : public QObject
{
    Q_OBJECT
private slots:
    void rootOverRecordingTools()
    {
        ToolContainerTest::PanelFixture panels;
        RecordingTable table;
        VNPrimeTools root(table.Rows());
        // The constructor only takes the rows over. Plug-ins and container exist from
        // CreatePlugins until ReleasePlugins.
        QVERIFY(root.GetPlugins().isEmpty());
        QVERIFY(!root.GetContainer());
        root.CreatePlugins();

        const QList<VNPlugin*> plugins = root.GetPlugins();
        // All six rows get a wrapper, including the bare object and the one that does not fit its
        // adaptor, so a useless tool does not shift the places of the others.
        QCOMPARE(plugins.size(), 6);
        const QStringList names{"First", "Plain", "Red", "Blue", "Bare", "Odd"};
        VNOldToolContainer* container = root.GetContainer();
        QVERIFY(container);
        for (int i = 0; i < plugins.size(); ++i)
        {
            auto* wrapper = qobject_cast<VNOldPluginWrapper*>(plugins.at(i));
            QVERIFY(wrapper);
            QCOMPARE(wrapper->GetName(), names.at(i));
            QCOMPARE(wrapper->GetUID(), QStringLiteral("{%1}").arg(i + 1));
            QCOMPARE(int(wrapper->GetInterfaceType()), 1);
            QCOMPARE(wrapper->GetVersion(), 0);
            // Without a parent no other object deletes the wrapper, so ending its life is left to
            // ReleasePlugins.
            QVERIFY(!wrapper->parent());
            // The container holds the same tool objects in the same order.
            QCOMPARE(container->GetTools().at(i), wrapper->GetTool());
        }
        // A row with the view tool adaptor puts a KLViewTool into the container, while a row
        // without adaptor puts in the factory's object itself, as the next line shows.
        QVERIFY(qobject_cast<KLViewTool*>(container->GetTools().at(0)));
        QCOMPARE(container->GetTools().at(1), static_cast<QObject*>(table.plain.data()));
        // The menu adaptor is built even though a bare QObject is not what it takes. It then holds
        // no tool, so code that uses an adaptor has to expect null from GetTool.
        auto* odd = qobject_cast<KLMenuModalTool*>(container->GetTools().at(5));
        QVERIFY(odd);
        QVERIFY(!odd->GetTool());

        // Built, attached, then the settings loaded; the view tools saw their
        // own Initialize first.
        QCOMPARE(table.views.size(), 3);
        // The three "create" entries come from the tool's own set-up, the next two from attaching,
        // and "load" must be last, so that settings meet finished widgets. The plain tool below
        // has no set-up entries.
        QCOMPARE(table.views.at(0)->log,
                 (QStringList{"create widget", "create bar", "create button", "tool box", "layers", "load"}));
        QCOMPARE(table.plain->log, (QStringList{"tool box", "layers", "load"}));

        // The shared button shows the first bound tool, under its own name.
        VNButtonsContainer* button = root.GetSharedButton();
        QVERIFY(button);
        QCOMPARE(RootToolBoxCell(button), QPoint(0, 5));
        QCOMPARE(button->defaultAction()->text(), QStringLiteral("red shown"));
        // Just the "red" and "blue" rows set the shared flag, so the menu has two actions, in
        // table order.
        QCOMPARE(button->menu()->actions().size(), 2);
        QCOMPARE(button->menu()->actions().at(1)->text(), QStringLiteral("blue shown"));

        // Emptied so that the entries checked below come from the release alone.
        for (const auto& view : table.views)
            view->log.clear();
        table.plain->log.clear();
        table.deletions.clear();
        root.ReleasePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
        QVERIFY(!root.GetContainer());
        // Settings saved first, then each tool deleted once, in table order.
        QCOMPARE(table.deletions, (QStringList{"plain save", "first", "plain deleted", "red", "blue"}));
        for (const auto& view : table.views)
            QVERIFY(!view);
        // A second release finds nothing to do.
        root.ReleasePlugins();
        // Still the one save and four deletions of the first release. The "Bare" and "Odd" objects
        // are plain QObjects that record nothing, so six rows leave only four deletions in the
        // list.
        QCOMPARE(table.deletions.size(), 5);
        // The shared button is not part of what the release deletes; the root returns the same one
        // afterwards.
        QVERIFY(button == root.GetSharedButton());
    }

    // Objects that are no wrappers are unregistered, not deleted.
    void releaseLeavesForeignObjects()
    {
        ToolContainerTest::PanelFixture panels;
        RecordingTable table;
        // The typed empty list selects the constructor that takes rows. Without an argument the
        // root would use the real table of eighteen.
        VNPrimeTools root(QList<VNPrimeToolRow>{});
        root.CreatePlugins();
        QCOMPARE(root.GetPlugins().size(), 0);
        VNOldPluginWrapper* wrapper = new VNOldPluginWrapper(new QObject, QStringLiteral("x"), QStringLiteral("{x}"));
        QPointer<VNOldPluginWrapper> guard(wrapper);
        // Lives on the stack, so deleting it in the release would be an error at once. It is also
        // destroyed before the root, which must have dropped its pointer by then.
        struct Foreign : VNPlugin
        {
            QString GetName() override { return QString(); }
            int GetVersion() override { return 0; }
            QString GetUID() override { return QString(); }
        } foreign;
        root.RegisterPlugin(&foreign);
        root.RegisterPlugin(wrapper);
        root.ReleasePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
        // The guard shows that the wrapper was deleted, though it was registered by hand after a
        // foreign plug-in and did not come from a row.
        QVERIFY(!guard);
    }

    void realTableGivesEighteenTools()
    {
        ToolContainerTest::PanelFixture panels;
        VNPrimeTools root;
        root.CreatePlugins();
        const QList<VNPlugin*> plugins = root.GetPlugins();
        // Compared before the loop, which would otherwise index past the end of a shorter list.
        QCOMPARE(plugins.size(), 18);
        for (int i = 0; i < 18; ++i)
        {
            QCOMPARE(plugins.at(i)->GetName(), QString::fromLatin1(kPrimeToolNames[i].name));
            QCOMPARE(plugins.at(i)->GetUID(), QString::fromLatin1(kPrimeToolNames[i].uid));
            QCOMPARE(int(plugins.at(i)->GetInterfaceType()), 1);
            QCOMPARE(plugins.at(i)->GetVersion(), 0);
        }
        // Index 12 is the zoom tool, because the container keeps the table's order. Its cell (1,
        // 6) is position 13, as 13 / 2 is 6 with remainder 1.
        QObject* zoom = root.GetContainer()->GetTools().at(12);
        QCOMPARE(RootToolBoxCell(qobject_cast<KLViewTool*>(zoom)->GetTool()->GetToolButton()), QPoint(1, 6));

        // The shared button: position 10, the colour picker shown.
        VNButtonsContainer* button = root.GetSharedButton();
        QVERIFY(button);
        QCOMPARE(RootToolBoxCell(button), QPoint(0, 5));
        QCOMPARE(button->defaultAction()->text(), QStringLiteral("Color picker tool"));
        QCOMPARE(button->menu()->actions().at(1)->text(), QStringLiteral("Color sampler tool"));

        // I activates the tool shown, through the real tool box's shortcut.
        auto* picker = qobject_cast<ITool*>(root.GetContainer()->GetTools().at(4));
        QVERIFY(picker);
        QVERIFY(!picker->GetActivateAction()->IsChecked());
        // A shortcut works while its button is shown.
        OToolBoxWidget::GetInstance()->show();
        // The key goes to a window other than the tool box, so the shortcut has to work from
        // outside the box. Qt checks shortcuts against the active window, hence the activation and
        // the wait before the key is sent.
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(120, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.windowHandle(), Qt::Key_I);
        // Retried while events are processed, since the activation need not be finished when
        // keyClick returns.
        QTRY_VERIFY(picker->GetActivateAction()->IsChecked());
        // The tool must also be the explicit choice in the group manager, not merely have a
        // checked action.
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), picker->GetActivateAction());

        root.ReleasePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_PrimeToolsRoot)
#include "tst_primetoolsroot.moc"
