// The plug-in root over a table of recording tools (built and registered in
// order, then set up, grouped and loaded; settings saved before each tool is
// destroyed) and over the plug-in's own table with the real tool box.
#include "EditToolsTestSupport.h"
#include "VNActivateAction.h"
#include "VNBrushPluginWrapper.h"
#include "VNButtonsContainer.h"
#include "VNEditTools.h"
#include "VNPluginWrapper.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace EditToolsRootTest
{
using namespace EditToolsTest;

// Numbers start at 1 while table rows start at 0, so row 2 ("paint") is checked against
// RootUid(3), which is "{R3}".
QString RootUid(int n)
{
    return QStringLiteral("{R%1}").arg(n);
}

// A general tool, a tool with a button at position 0, the main brush tool at
// 3, and a plain and a brush tool that live only in a group at position 9,
// bound brush first.
struct RecordingRoot
{
    // Builds nothing itself: each row carries a factory that the root calls later, in
    // CreatePlugins. The row order is a contract with kRootTags, with the UID numbers and with the
    // row indexes in Groups(), so a row inserted in the middle shifts all three.
    QList<VNEditToolRow> Rows()
    {
        // The outer lambda makes a factory for one row. The inner one copies the tag and number,
        // which outlive the call to Rows(), but keeps only a pointer to this fixture for the log.
        // The fixture must therefore stay in place for as long as the root can build tools or its
        // tools can write to the log.
        auto general = [this](const QString& tag, int n) {
            return [this, tag, n]() -> VNGeneralTool* { return new RecordingGeneralTool(&log, tag, RootUid(n), tag, 1); };
        };
        auto user = [this](const QString& tag, int n, int index) {
            return [this, tag, n, index]() -> VNGeneralTool* { return new RecordingUserTool(&log, tag, RootUid(n), index); };
        };
        auto brush = [this](const QString& tag, int n, int index) {
            return [this, tag, n, index]() -> VNGeneralTool* { return new RecordingBrushTool(&log, tag, RootUid(n), index); };
        };
        // The cast is unchecked, so a row may take this function only if its own factory makes a
        // RecordingUserTool; the same holds for brushFace and RecordingBrushTool. Only the two
        // grouped rows supply a face, and its caption is what the group's menu is later checked
        // for.
        auto userFace = [](VNGeneralTool* tool) {
            auto* typed = static_cast<RecordingUserTool*>(tool);
            return VNEditToolFace{typed->GetCaption(), typed->GetIcon()};
        };
        auto brushFace = [](VNGeneralTool* tool) {
            auto* typed = static_cast<RecordingBrushTool*>(tool);
            return VNEditToolFace{typed->GetCaption(), typed->GetIcon()};
        };
        QList<VNEditToolRow> rows;
        rows.append({general(QStringLiteral("io"), 1), VNEditToolRow::PluginWrapper, false, nullptr});
        rows.append({user(QStringLiteral("select"), 2, 0), VNEditToolRow::PluginWrapper, false, nullptr});
        rows.append({brush(QStringLiteral("paint"), 3, 3), VNEditToolRow::BrushPluginWrapper, true, nullptr});
        // Index -1 means no button of its own: the tool is reached through the group instead. The
        // test checks that GetToolButton() is null for this row and the next.
        rows.append({user(QStringLiteral("eye"), 4, -1), VNEditToolRow::PluginWrapper, false, userFace});
        rows.append({brush(QStringLiteral("heal"), 5, -1), VNEditToolRow::BrushPluginWrapper, false, brushFace});
        return rows;
    }
    QList<VNEditToolGroup> Groups()
    {
        // 4 and 3 are row indexes in Rows(), not tool box positions: "heal" comes first and "eye"
        // second, the reverse of the table. 9 is the position of the shared button. The key
        // sequences are the one that picks the group's tool and the one that cycles through its
        // tools.
        return {{{4, 3}, 9, QKeySequence(Qt::Key_J), QKeySequence(Qt::SHIFT + Qt::Key_J)}};
    }
    QStringList log;
};

// Must match the tags in RecordingRoot::Rows() in order, since the expected names and logs are
// both taken from here.
const QStringList kRootTags{"io", "select", "paint", "eye", "heal"};

// Each tag followed by the word, in table order.
QStringList RootSteps(const QString& word)
{
    QStringList steps;
    for (const QString& tag : kRootTags)
        steps << tag + QLatin1Char(' ') + word;
    return steps;
}

// The two wrapper classes are tried in turn, since each has its own GetTool(). An object of
// neither kind gives null.
VNGeneralTool* RootToolOf(VNPlugin* plugin)
{
    if (auto* plain = qobject_cast<VNPluginWrapper*>(plugin))
        return plain->GetTool();
    if (auto* brush = qobject_cast<VNBrushPluginWrapper*>(plugin))
        return brush->GetTool();
    return nullptr;
}

// A general tool has no action, so the cast fails and the result is null, as it is for a plug-in
// without a wrapper: qobject_cast passes null through.
VNActivateAction* RootActionOf(VNPlugin* plugin)
{
    auto* tool = qobject_cast<VNUserInteractionTool*>(RootToolOf(plugin));
    return tool ? tool->GetAction() : nullptr;
}

// What one row of the plug-in's own table must report; brush tells whether the wrapper has to be a
// VNBrushPluginWrapper.
struct RootRealRow
{
    const char* name;
    const char* uid;
    bool brush;
};

// Compared with GetPlugins() index by index, so the order counts as much as the contents. The
// cells, group rows and key presses in realTableGivesElevenTools() also refer to these indexes: 7
// is "RedEye" and 8 is "Spot Healing Tool".
const RootRealRow kRootRealTable[] = {
    {"Document I/O", "{00000000-0000-0000-0000-000000000003}", false},
    {"Selection Tool", "{00000000-0000-0000-0000-000000000004}", false},
    {"Brush Tool", "{00000000-0000-0000-0000-000000000005}", true},
    {"Eraser Tool", "{00000000-0000-0000-0000-000000000006}", true},
    {"Stamp Tool", "{00000000-0000-0000-0000-000000000008}", true},
    {"Blur Tool", "{00000000-0000-0000-0000-000000000009}", true},
    {"Adjustment layer menu", "{00000000-0000-0000-0000-000000000009}", false},
    {"RedEye", "{00000000-0000-0000-0000-000000000010}", false},
    {"Spot Healing Tool", "{00000000-0000-0000-0000-000000000011}", true},
    {"Dodge Tool", "{00000000-0000-0000-0000-000000000012}", true},
    {"Burn Tool", "{00000000-0000-0000-0000-000000000013}", true},
};

// A null button or one without a menu gives an empty list, so the caller's comparison fails with a
// readable difference instead of crashing.
QStringList RootMenuTexts(VNButtonsContainer* button)
{
    QStringList texts;
    if (button && button->menu())
    {
        for (QAction* action : button->menu()->actions())
            texts << action->text();
    }
    return texts;
}

// Presses the keys in a shown window, as a user would.
void RootPressKeys(QWidget* window, const QKeySequence& keys)
{
    // Qt 5 packs key and modifiers into one int, and keyClick wants them apart: Shift+J splits
    // into Key_J and ShiftModifier. Only the first chord of a sequence is sent. The window has to
    // be shown beforehand, because windowHandle() is null until the native window exists.
    const int key = keys[0];
    QTest::keyClick(window->windowHandle(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
}
} // namespace EditToolsRootTest

using namespace EditToolsRootTest;

// The managers are created anew in each test and declared before the root, so they outlive it and
// the root can still unregister its plug-ins from them.
class tst_EditToolsRoot : public QObject
{
    Q_OBJECT
private slots:
    void rootOverRecordingTools()
    {
        Managers managers;
        RecordingRoot recording;
        // Declared outside the root's scope and held weakly, so that it turns null when the button
        // is destroyed and the last check can see that.
        QPointer<VNButtonsContainer> group;
        {
            VNEditTools root(recording.Rows(), recording.Groups());
            // Constructing the root only takes the tables; tools and group buttons appear with
            // CreatePlugins().
            QVERIFY(root.GetPlugins().isEmpty());
            QVERIFY(root.GetGroupButtons().isEmpty());
            root.CreatePlugins();

            // All built and registered, then all set up, then all loaded.
            QCOMPARE(recording.log, RootSteps("made") + RootSteps("init") + RootSteps("load"));
            const QList<VNPlugin*> plugins = root.GetPlugins();
            QCOMPARE(plugins.size(), 5);
            for (int i = 0; i < plugins.size(); ++i)
            {
                QCOMPARE(plugins.at(i)->GetName(), kRootTags.at(i));
                QCOMPARE(plugins.at(i)->GetUID(), RootUid(i + 1));
                QCOMPARE(plugins.at(i)->GetVersion(), 1);
                // The brush wrappers too report a tool.
                QCOMPARE(int(plugins.at(i)->GetInterfaceType()), 1);
                // Without a parent no other QObject deletes the wrappers, which leaves that to
                // ReleasePlugins().
                QVERIFY(!plugins.at(i)->parent());
                QCOMPARE(RootToolOf(plugins.at(i))->GetName(), kRootTags.at(i));
            }
            QCOMPARE(qobject_cast<VNBrushPluginWrapper*>(plugins.at(2)) != nullptr, true);
            QCOMPARE(qobject_cast<VNBrushPluginWrapper*>(plugins.at(4)) != nullptr, true);
            QCOMPARE(qobject_cast<VNPluginWrapper*>(plugins.at(3)) != nullptr, true);

            // The brush wrappers in the brush tool manager, the first as main brush.
            VNBrushToolManager* brushes = VNBrushToolManager::GetInstance();
            QCOMPARE(brushes->GetRegistered(), (QStringList{RootUid(3), RootUid(5)}));
            QCOMPARE(brushes->GetMainBrushPlugin(), static_cast<VNBrushPlugin*>(plugins.at(2)));
            auto* paint = static_cast<VNBrushPluginWrapper*>(plugins.at(2));
            QCOMPARE(paint->GetIcon().size(), QSize(4, 4));
            QPainterPath path(QPointF(1, 1));
            path.lineTo(5, 5);
            // The creation steps are still in the log; clearing it leaves the stroke as the only
            // entry to compare.
            recording.log.clear();
            paint->StrokePath(path);
            QCOMPARE(recording.log, QStringList{"paint stroke 2"});

            // Own buttons at their positions; the grouped tools have none.
            QCOMPARE(ToolBoxCell(static_cast<VNUserInteractionTool*>(RootToolOf(plugins.at(1)))->GetToolButton()),
                     QPoint(0, 0));
            // Cells are column and row in a tool box two columns wide: position n lies at (n % 2,
            // n / 2). Position 3 gives (1, 1), and the group's position 9 gives (1, 4).
            QCOMPARE(ToolBoxCell(paint->GetTool()->GetToolButton()), QPoint(1, 1));
            QVERIFY(!static_cast<VNUserInteractionTool*>(RootToolOf(plugins.at(3)))->GetToolButton());
            QVERIFY(!static_cast<VNUserInteractionTool*>(RootToolOf(plugins.at(4)))->GetToolButton());

            // The group: the brush tool's entry first, then the other, at position 9.
            QCOMPARE(root.GetGroupButtons().size(), 1);
            group = root.GetGroupButtons().first();
            QVERIFY(group);
            QCOMPARE(ToolBoxCell(group), QPoint(1, 4));
            QCOMPARE(RootMenuTexts(group), (QStringList{"heal caption", "eye caption"}));
            QCOMPARE(group->defaultAction()->text(), QStringLiteral("heal caption"));

            // Every action is in the tool group.
            QVERIFY(VNToolGroupManager::Activate(RootActionOf(plugins.at(3))));
            QCOMPARE(VNToolGroupManager::GetExplicitAction(), RootActionOf(plugins.at(3)));
            // Activating "paint" has to uncheck "eye", which shows that a grouped tool's action
            // excludes those with a button of their own.
            QVERIFY(VNToolGroupManager::Activate(RootActionOf(plugins.at(2))));
            QVERIFY(!RootActionOf(plugins.at(3))->IsChecked());

            // A second creation changes nothing.
            recording.log.clear();
            root.CreatePlugins();
            QVERIFY(recording.log.isEmpty());
            QCOMPARE(root.GetPlugins().size(), 5);

            // Each tool saves its settings before it is destroyed, in table order.
            root.ReleasePlugins();
            // Release interleaves its steps per tool ("io save", "io deleted", "select save" and
            // so on), whereas creation finishes one step for the whole table first. RootSteps()
            // gives the latter order and cannot be used here.
            QStringList released;
            for (const QString& tag : kRootTags)
                released << tag + QStringLiteral(" save") << tag + QStringLiteral(" deleted");
            QCOMPARE(recording.log, released);
            QVERIFY(root.GetPlugins().isEmpty());
            QVERIFY(brushes->GetRegistered().isEmpty());
            QVERIFY(!brushes->GetMainBrushPlugin());

            // A second release finds nothing; the group button stays with the root.
            recording.log.clear();
            root.ReleasePlugins();
            QVERIFY(recording.log.isEmpty());
            QVERIFY(group);
        }
        // Only the root's scope has ended and the managers still live, so it is the root's
        // destruction that took the button with it.
        QVERIFY(!group);
    }

    // Without a brush tool manager the brush wrappers register nowhere.
    void brushWrappersWithoutManager()
    {
        Managers managers(false);
        RecordingRoot recording;
        VNEditTools root(recording.Rows(), recording.Groups());
        root.CreatePlugins();
        QCOMPARE(root.GetPlugins().size(), 5);
        QVERIFY(!VNBrushToolManager::GetInstance());
        root.ReleasePlugins();
        // "heal" is a brush tool and the last row, so its entry shows that release reached the end
        // of the table without a manager to unregister from.
        QVERIFY(recording.log.contains(QStringLiteral("heal deleted")));
    }

    // Objects of neither wrapper kind are unregistered, not deleted.
    void releaseLeavesForeignObjects()
    {
        Managers managers;
        // The typed empty lists choose the constructor that takes tables; a root made without
        // arguments uses the plug-in's own table.
        VNEditTools root(QList<VNEditToolRow>{}, QList<VNEditToolGroup>{});
        root.CreatePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
        // Lives on the stack, so a delete from ReleasePlugins() would be fatal. It derives from
        // VNPlugin directly, and the casts to both wrapper classes fail. It also ends before the
        // root does, which is why it must be out of the root's list by then.
        struct Foreign : VNPlugin
        {
            QString GetName() override { return QString(); }
            int GetVersion() override { return 0; }
            QString GetUID() override { return QString(); }
        } foreign;
        QStringList log;
        // Ownership passes to the root on registration, and release deletes the wrapper with its
        // tool. The expected log has no "init" or "load", since RegisterPlugin() does not run the
        // steps that CreatePlugins() does.
        auto* wrapper = new VNPluginWrapper(new RecordingGeneralTool(&log, QStringLiteral("own"), QString(), QString(), 1));
        root.RegisterPlugin(&foreign);
        root.RegisterPlugin(wrapper);
        root.ReleasePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
        QCOMPARE(log, (QStringList{"own made", "own save", "own deleted"}));
    }

    void realTableGivesElevenTools()
    {
        Managers managers;
        VNEditTools root;
        root.CreatePlugins();
        const QList<VNPlugin*> plugins = root.GetPlugins();
        QCOMPARE(plugins.size(), 11);
        // Collected in table order, because the brush tool manager must list the brush wrappers in
        // the order in which they were registered.
        QStringList brushUids;
        for (int i = 0; i < 11; ++i)
        {
            QCOMPARE(plugins.at(i)->GetName(), QString::fromLatin1(kRootRealTable[i].name));
            QCOMPARE(plugins.at(i)->GetUID(), QString::fromLatin1(kRootRealTable[i].uid));
            QCOMPARE(int(plugins.at(i)->GetInterfaceType()), 1);
            QCOMPARE(plugins.at(i)->GetVersion(), 1);
            QCOMPARE(qobject_cast<VNBrushPluginWrapper*>(plugins.at(i)) != nullptr, kRootRealTable[i].brush);
            if (kRootRealTable[i].brush)
                brushUids << plugins.at(i)->GetUID();
        }
        VNBrushToolManager* brushes = VNBrushToolManager::GetInstance();
        QCOMPARE(brushes->GetRegistered(), brushUids);
        QCOMPARE(brushUids.size(), 7);
        QCOMPARE(brushes->GetMainBrushPlugin(), static_cast<VNBrushPlugin*>(plugins.at(2)));

        // Own buttons: selection 0, brush 3, blur 5, eraser 6, stamp 8.
        const QList<QPair<int, QPoint>> cells{{1, QPoint(0, 0)}, {2, QPoint(1, 1)}, {5, QPoint(1, 2)},
                                              {3, QPoint(0, 3)}, {4, QPoint(0, 4)}};
        // cell.first is the row in kRootRealTable, not the position: the blur tool is row 5 at
        // position 5, but the eraser is row 3 at position 6, hence column 0, row 3.
        for (const auto& cell : cells)
        {
            auto* tool = qobject_cast<VNUserInteractionTool*>(RootToolOf(plugins.at(cell.first)));
            QVERIFY(tool);
            QCOMPARE(ToolBoxCell(tool->GetToolButton()), cell.second);
        }
        for (int row : {7, 8, 9, 10})
        {
            auto* tool = qobject_cast<VNUserInteractionTool*>(RootToolOf(plugins.at(row)));
            QVERIFY(tool);
            QVERIFY(!tool->GetToolButton());
            QCOMPARE(tool->GetToolBoxIndex(), -1);
        }

        // The healing group at 9, the dodge/burn group at 11.
        const QList<VNButtonsContainer*> groups = root.GetGroupButtons();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(ToolBoxCell(groups.at(0)), QPoint(1, 4));
        QCOMPARE(ToolBoxCell(groups.at(1)), QPoint(1, 5));
        // Spot healing (row 8) comes before red eye (row 7): the menu follows the group's binding
        // order, not the table.
        QCOMPARE(RootMenuTexts(groups.at(0)), (QStringList{"Healing: Spot removal", "Healing: Red eyes reduction"}));
        QCOMPARE(RootMenuTexts(groups.at(1)), (QStringList{"Dodge tool", "Burn tool"}));

        // J and O pick the groups' tools, Shift+J and Shift+O cycle through them.
        OToolBoxWidget::GetInstance()->show();
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(120, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        // Qt matches shortcuts against the active window, so keys sent before activation could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The order matters: each Shift press starts from the tool picked by the plain key before
        // it. J picks row 8, and Shift+J then moves on to row 7, the group's other tool.
        const struct
        {
            QKeySequence keys;
            int row;
        } presses[] = {{QKeySequence(Qt::Key_J), 8},
                       {QKeySequence(Qt::SHIFT + Qt::Key_J), 7},
                       {QKeySequence(Qt::Key_O), 9},
                       {QKeySequence(Qt::SHIFT + Qt::Key_O), 10}};
        for (const auto& press : presses)
        {
            RootPressKeys(&window, press.keys);
            // Retries while events are processed, so the action need not have changed by the time
            // the key click returns.
            QTRY_COMPARE(VNToolGroupManager::GetExplicitAction(), RootActionOf(plugins.at(press.row)));
        }

        root.ReleasePlugins();
        QVERIFY(root.GetPlugins().isEmpty());
        QVERIFY(brushes->GetRegistered().isEmpty());
    }
};

VARNEX_TEST_MAIN(tst_EditToolsRoot)
#include "tst_edittoolsroot.moc"
