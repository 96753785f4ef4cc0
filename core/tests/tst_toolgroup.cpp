// The group of activation actions: explicit and implicit checking, refusals,
// temporary actions and members that leave.

#include "VNActivateAction.h"
#include "VNToolGroupManager.h"

namespace
{
// Records the signals of one action in the order they came, as "i+", "t-"...
class SignalLog : public QObject
{
public:
    // Only signals sent after construction are recorded, so a test creates the log once the action
    // is in its starting state.
    explicit SignalLog(VNActivateAction* action)
    {
        // With this as the context object, Qt drops the connection when the log is destroyed
        // before the action.
        connect(action, &VNActivateAction::ImplicitToggled, this,
                [this](bool on) { entries << (on ? QStringLiteral("i+") : QStringLiteral("i-")); });
        connect(action, &VNActivateAction::Toggled, this,
                [this](bool on) { entries << (on ? QStringLiteral("t+") : QStringLiteral("t-")); });
    }
    // Empties the log while returning it, so each comparison covers just the signals since the
    // previous one.
    QStringList Take() { return std::exchange(entries, QStringList()); }

    QStringList entries;
};

// A tool that decides through its own member whether its action may change.
class BusyTool : public QObject
{
public:
    // The action keeps the tool and the member to ask. It becomes a child of the tool, which
    // therefore deletes it.
    BusyTool()
        : action(new VNActivateActionByMember<BusyTool>(this, &BusyTool::MayChange))
    {
    }
    // Asked when a change is attempted, so flipping busy takes effect on the next SetChecked
    // without telling the action.
    bool MayChange() { return !busy; }

    bool busy = false;
    VNActivateAction* action;
};
} // namespace

class TestToolGroup : public QObject
{
    Q_OBJECT
private slots:
    void init() { VNToolGroupManager::InitInstance(); }
    // Runs after the test function has returned, so its local actions are destroyed while the
    // group still exists, some of them still members.
    void cleanup() { VNToolGroupManager::ReleaseInstance(); }

    void actionStates()
    {
        VNActivateAction action(nullptr);
        SignalLog log(&action);
        // A refusal is silent: the state stays and neither signal is sent.
        action.AllowChange(false);
        action.SetChecked(true);
        action.SetImplicitChecked(true);
        QVERIFY(!action.IsChecked());
        QCOMPARE(log.Take(), QStringList());

        action.AllowChange();
        // The implicit state is already on when SetChecked follows, so that call adds only t+.
        // Toggling off then clears both states, the implicit one first.
        action.SetImplicitChecked(true);
        action.SetChecked(true);
        QCOMPARE(log.Take(), (QStringList{"i+", "t+"}));
        action.Toggle();
        QCOMPARE(log.Take(), (QStringList{"i-", "t-"}));
        // Works on the implicit state alone; an action can be implicitly checked without being
        // checked, but checking it brings the implicit state along.
        action.ImplicitToggle();
        QVERIFY(action.IsImplicitlyChecked());
        QVERIFY(!action.IsChecked());

        BusyTool tool;
        tool.busy = true;
        tool.action->SetChecked(true);
        QVERIFY(!tool.action->IsChecked());
        tool.busy = false;
        tool.action->SetChecked(true);
        QVERIFY(tool.action->IsChecked());
        QCOMPARE(tool.action->parent(), &tool);
    }

    void explicitActivation()
    {
        VNActivateAction a(nullptr), b(nullptr);
        VNToolGroupManager::Add(&a);
        VNToolGroupManager::Add(&b);
        // Adding a member twice must change nothing in what follows.
        VNToolGroupManager::Add(&a);
        SignalLog logA(&a), logB(&b);

        QVERIFY(VNToolGroupManager::Activate(&a));
        QCOMPARE(logA.Take(), (QStringList{"i+", "t+"}));
        // Activating the action that is already chosen succeeds without any signal.
        QVERIFY(VNToolGroupManager::Activate(&a));
        QCOMPARE(logA.Take(), QStringList());

        QVERIFY(VNToolGroupManager::Activate(&b));
        QCOMPARE(logA.Take(), (QStringList{"i-", "t-"}));
        QCOMPARE(logB.Take(), (QStringList{"i+", "t+"}));
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), &b);
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &b);

        // The chosen tool refuses: nothing changes.
        b.AllowChange(false);
        QVERIFY(!VNToolGroupManager::Activate(&a));
        QVERIFY(b.IsChecked());
        QVERIFY(!a.IsChecked());
        QVERIFY(!VNToolGroupManager::Activate(nullptr));
    }

    void temporaryImplicitAction()
    {
        VNActivateAction tool(nullptr), dialog(nullptr);
        VNToolGroupManager::Add(&tool);
        VNToolGroupManager::Add(&dialog);
        VNToolGroupManager::Activate(&tool);
        SignalLog logTool(&tool);

        // The dialog is changed directly, not through the group, which follows the signals of its
        // members. The tool loses only its implicit state, hence i- without t-.
        dialog.SetImplicitChecked(true);
        QCOMPARE(logTool.Take(), QStringList{"i-"});
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), &tool);
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &dialog);
        QVERIFY(tool.IsChecked());

        // When the temporary action lets go, the implicit state returns to the explicit action.
        dialog.SetImplicitChecked(false);
        QCOMPARE(logTool.Take(), QStringList{"i+"});
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &tool);

        // A refusing implicit action blocks activation; the chosen tool stays.
        VNActivateAction other(nullptr);
        VNToolGroupManager::Add(&other);
        dialog.SetImplicitChecked(true);
        dialog.AllowChange(false);
        // The tool itself would allow the change, so the refusal can come only from the dialog,
        // and it must arrive before the tool is switched off.
        QVERIFY(!VNToolGroupManager::Activate(&other));
        QVERIFY(tool.IsChecked());
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &dialog);
    }

    void implicitWithoutExplicitNeedsTwoActivations()
    {
        VNActivateAction dialog(nullptr), tool(nullptr);
        VNToolGroupManager::Add(&dialog);
        VNToolGroupManager::Add(&tool);
        dialog.SetImplicitChecked(true);
        // The first call only switches off the implicit action and still returns true, so true
        // does not mean that the requested action is now checked. The second call finds no
        // implicit action and checks the tool.
        QVERIFY(VNToolGroupManager::Activate(&tool));
        QVERIFY(!dialog.IsImplicitlyChecked());
        QVERIFY(!tool.IsChecked());
        QVERIFY(!VNToolGroupManager::GetImplicitAction());
        QVERIFY(VNToolGroupManager::Activate(&tool));
        QVERIFY(tool.IsChecked());
    }

    void membersLeaving()
    {
        VNActivateAction tool(nullptr);
        // Lives on the heap so that it can be destroyed in mid-test while it is a member and holds
        // the implicit state.
        auto* dialog = new VNActivateAction(nullptr);
        VNToolGroupManager::Add(&tool);
        VNToolGroupManager::Add(dialog);
        VNToolGroupManager::Activate(&tool);
        dialog->SetImplicitChecked(true);
        SignalLog logTool(&tool);

        // The implicit action goes: the chosen tool takes the implicit state back.
        delete dialog;
        QCOMPARE(logTool.Take(), QStringList{"i+"});
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &tool);

        VNActivateAction temporary(nullptr);
        VNToolGroupManager::Add(&temporary);
        temporary.SetImplicitChecked(true);
        // Discards the i- caused by the temporary action, leaving only the effect of Remove for
        // the next comparison.
        logTool.Take();
        VNToolGroupManager::Remove(&temporary);
        QCOMPARE(logTool.Take(), QStringList{"i+"});
        // A removed member is not heard any more.
        temporary.SetChecked(true);
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), &tool);

        // Removing the explicit action leaves the implicit one alone.
        VNActivateAction active(nullptr);
        VNToolGroupManager::Add(&active);
        active.SetImplicitChecked(true);
        // Leaving the group does not uncheck an action: the group forgets the tool, but the tool
        // remains checked.
        VNToolGroupManager::Remove(&tool);
        QVERIFY(!VNToolGroupManager::GetExplicitAction());
        QCOMPARE(VNToolGroupManager::GetImplicitAction(), &active);
        QVERIFY(tool.IsChecked());
    }

    void addingCheckedActions()
    {
        VNActivateAction checked(nullptr), stubborn(nullptr);
        checked.SetChecked(true);
        // Connected after the action was checked, so the log shows only what Add does: it switches
        // a checked newcomer off instead of making it the explicit action.
        SignalLog log(&checked);
        VNToolGroupManager::Add(&checked);
        QCOMPARE(log.Take(), (QStringList{"i-", "t-"}));
        QVERIFY(!VNToolGroupManager::GetExplicitAction());

        stubborn.SetChecked(true);
        stubborn.AllowChange(false);
        // Add cannot switch this action off because it refuses, so it is not taken in.
        VNToolGroupManager::Add(&stubborn);
        stubborn.AllowChange(true);
        // Switching off and on again produces a fresh Toggled signal, which would make this the
        // explicit action if the group were listening.
        stubborn.SetChecked(false);
        stubborn.SetChecked(true);
        // Not a member: the group did not follow it.
        QVERIFY(!VNToolGroupManager::GetExplicitAction());
    }

    void switchedOffToolThatChecksAnother()
    {
        VNActivateAction first(nullptr), second(nullptr), wanted(nullptr);
        for (VNActivateAction* action : {&first, &second, &wanted})
            VNToolGroupManager::Add(action);
        VNToolGroupManager::Activate(&first);
        // Switching first off checks second; the loop switches that off too.
        connect(&first, &VNActivateAction::Toggled, &second, [&second](bool on) {
            if (!on)
                second.SetChecked(true);
        });
        // The sequence is first off, second on through the slot, second off, wanted on. Switching
        // off just the action that was explicit at the start would leave second checked beside
        // wanted.
        QVERIFY(VNToolGroupManager::Activate(&wanted));
        QVERIFY(!first.IsChecked());
        QVERIFY(!second.IsChecked());
        QVERIFY(wanted.IsChecked());
        QCOMPARE(VNToolGroupManager::GetExplicitAction(), &wanted);
    }

    void nothingWithoutInstance()
    {
        // Without a group, Add does nothing, Activate answers false and both getters return null.
        // The release in cleanup then finds no instance.
        VNToolGroupManager::ReleaseInstance();
        VNActivateAction action(nullptr);
        VNToolGroupManager::Add(&action);
        QVERIFY(!VNToolGroupManager::Activate(&action));
        QVERIFY(!VNToolGroupManager::GetExplicitAction());
        QVERIFY(!VNToolGroupManager::GetImplicitAction());
    }
};

VARNEX_TEST_MAIN(TestToolGroup)
#include "tst_toolgroup.moc"
