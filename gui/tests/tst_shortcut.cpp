// Shortcuts switched off and on together by the key hook, each keeping its
// own wish; activations relayed through the hook.
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QWidget>

#include <memory>

namespace ShortcutTest
{
// "DA"/"EA" all off/on, "D1"/"E1" one shortcut off/on, "U1"/"R1" unregister
// or register it again.
void RunShortcutStep(KeloAppKeyHook* hook, KLShortcut* one, const QString& step)
{
    // The steps come as text so that a data row can spell out a whole sequence. Only the first
    // shortcut is switched singly; the second one shows what the common switch does to a shortcut
    // without a wish of its own. A step that matches no code does nothing.
    if (step == QLatin1String("DA"))
        hook->DisableAllRegisteredShortcuts();
    else if (step == QLatin1String("EA"))
        hook->EnableAllRegisteredShortcuts();
    else if (step == QLatin1String("D1"))
        one->Disable();
    else if (step == QLatin1String("E1"))
        one->Enable();
    else if (step == QLatin1String("U1"))
        hook->UnregisterShortcut(one);
    else if (step == QLatin1String("R1"))
        hook->RegisterShortcut(one);
}

// Sends the event straight to the widget, so no key press, focus or visible window is needed.
// sendEvent() delivers before it returns and does not take ownership, which is why the event can
// live on the stack and the counts can be compared right after the call.
void SendShortcutEvent(QWidget* target, const QKeySequence& key, int id, bool ambiguous)
{
    QShortcutEvent event(key, id, ambiguous);
    QApplication::sendEvent(target, &event);
}
} // namespace ShortcutTest

class tst_KLShortcut : public QObject
{
    Q_OBJECT
private slots:
    // The hook is one shared instance, so a switch left off by one test would reach the next.
    // QtTest calls init() before each test function and each data row, which gives them all the
    // same start.
    void init()
    {
        KeloAppKeyHook::instance()->EnableAllRegisteredShortcuts();
    }

    void newShortcutIsRegisteredAndEnabled()
    {
        QWidget parent;
        KLShortcut shortcut(&parent, QKeySequence(Qt::Key_F5));
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        // No RegisterShortcut() call comes before this check: constructing the shortcut is enough
        // to make the hook know it, by pointer and by id.
        QVERIFY(hook->IsRegistered(&shortcut));
        QVERIFY(hook->IsRegistered(shortcut.ID()));
        QVERIFY(shortcut.IsEnabled());
        // Read by name through the meta-object; a property that does not exist would give an
        // invalid variant, whose toBool() is false.
        QVERIFY(shortcut.property("enabled").toBool());
        QCOMPARE(shortcut.Key(), QKeySequence(Qt::Key_F5));
        // The key is held by a QShortcut that is a child of the given parent. With the application
        // context it fires whichever window of the program is active.
        QCOMPARE(parent.findChild<QShortcut*>()->context(), Qt::ApplicationShortcut);
    }

    void stateSequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("oneEnabled");
        QTest::addColumn<bool>("twoEnabled");
        QTest::addColumn<int>("oneChanges");
        // One character for each ShortcutsStateChanged in the order sent, 1 for on and 0 for off,
        // so "01" means switched off and then on again.
        QTest::addColumn<QString>("hookSignals");

        // DA switches the first shortcut off, its one change. D1 finds it off already and only
        // records the wish, so EA brings back the second shortcut and leaves the first one off.
        QTest::newRow("all off, one off, all on keeps that one off")
            << QStringList{"DA", "D1", "EA"} << false << true << 1 << QStringLiteral("01");
        // D1 is the first change. DA finds the shortcut off, E1 only records the wish because the
        // common switch is off, and EA then applies it as the second change.
        QTest::newRow("enabling one while all are off waits for all on")
            << QStringList{"D1", "DA", "E1", "EA"} << true << true << 2 << QStringLiteral("01");
        // DA is the first change, and U1 turns the shortcut back on as the second. The second
        // shortcut is still registered and stays off; the hook announces only the 0 of DA.
        QTest::newRow("unregistering while all are off applies the wish")
            << QStringList{"DA", "U1"} << true << false << 2 << QStringLiteral("0");
        // Unregistering applies the wish and announces it even when unchanged.
        QTest::newRow("unregistered shortcut ignores the switch")
            << QStringList{"U1", "DA", "D1", "EA"} << false << true << 2 << QStringLiteral("01");
        // U1 announces once although nothing changes, DA passes the unregistered shortcut by, and
        // R1 puts it under the switch that is still off: two changes in all.
        QTest::newRow("registering again while all are off switches it off")
            << QStringList{"U1", "DA", "R1"} << false << false << 2 << QStringLiteral("0");
        QTest::newRow("all off twice announces once") << QStringList{"DA", "DA"} << false << false << 1
                                                      << QStringLiteral("0");
        QTest::newRow("all on while on announces nothing") << QStringList{"EA"} << true << true << 0 << QString();
        QTest::newRow("same wish twice changes once") << QStringList{"D1", "D1"} << false << true << 1 << QString();
    }

    void stateSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, oneEnabled);
        QFETCH(bool, twoEnabled);
        QFETCH(int, oneChanges);
        QFETCH(QString, hookSignals);

        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QWidget parent;
        // Both shortcuts belong to the parent, which deletes them when it leaves scope.
        auto* one = new KLShortcut(&parent, QKeySequence(Qt::Key_F6));
        auto* two = new KLShortcut(&parent, QKeySequence(Qt::Key_F7));
        // The spies start after construction, so signals sent while the shortcuts were being set
        // up do not count.
        QSignalSpy changes(one, &KLShortcut::Changed);
        QSignalSpy states(hook, &KeloAppKeyHook::ShortcutsStateChanged);
        for (const QString& step : steps)
            ShortcutTest::RunShortcutStep(hook, one, step);
        QCOMPARE(one->IsEnabled(), oneEnabled);
        QCOMPARE(two->IsEnabled(), twoEnabled);
        QCOMPARE(changes.count(), oneChanges);
        QString seen;
        for (const QList<QVariant>& call : states)
            seen += call.at(0).toBool() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(seen, hookSignals);
        // The hook's own questions agree with the shortcut.
        if (hook->IsRegistered(one))
            QCOMPARE(hook->IsEnabledRegistredShortcut(one->ID()), oneEnabled);
        // Some sequences end with the common switch off. The shared hook is switched on again
        // here, while the shortcuts still exist; init() covers a run that stopped at a failed
        // comparison.
        hook->EnableAllRegisteredShortcuts();
    }

    void hookSwitchesByIdAndPointer()
    {
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QWidget parent;
        KLShortcut shortcut(&parent, QKeySequence(Qt::Key_F8));
        QVERIFY(hook->DisableRegistredShortcut(shortcut.ID()));
        QVERIFY(!shortcut.IsEnabled());
        QVERIFY(!hook->IsEnabledRegistredShortcut(&shortcut));
        QVERIFY(hook->EnableRegistredShortcut(&shortcut));
        QVERIFY(shortcut.IsEnabled());
        // Unknown ids, null and unregistered shortcuts answer false.
        QVERIFY(!hook->IsRegistered(-12345));
        QVERIFY(!hook->EnableRegistredShortcut(-12345));
        QVERIFY(!hook->DisableRegistredShortcut(nullptr));
        QVERIFY(!hook->IsEnabledRegistredShortcut(-12345));
        hook->UnregisterShortcut(&shortcut);
        // Once unregistered, the shortcut is out of the hook's reach: the call answers false and
        // the shortcut stays enabled, as the next check shows.
        QVERIFY(!hook->DisableRegistredShortcut(&shortcut));
        QVERIFY(shortcut.IsEnabled());
        // Null is accepted by both calls. Neither result is looked at; the calls only have to
        // return.
        hook->RegisterShortcut(nullptr);
        hook->UnregisterShortcut(nullptr);
    }

    void shortcutEvents_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("ambiguous");
        QTest::addColumn<int>("activated");
        QTest::addColumn<int>("activatedAmbiguously");
        QTest::addColumn<int>("unregistered");
        QTest::addColumn<int>("unregisteredAmbiguously");

        // Both shortcuts share the key, so each of them answers.
        QTest::newRow("shared key") << QStringLiteral("one") << false << 2 << 0 << 0 << 0;
        QTest::newRow("shared key, ambiguous") << QStringLiteral("one") << true << 0 << 2 << 0 << 0;
        // The event carries the id of the disabled shortcut, and then the second one does not
        // answer either, although it is enabled and has the same key.
        QTest::newRow("disabled") << QStringLiteral("disabled") << false << 0 << 0 << 0 << 0;
        QTest::newRow("unregistered") << QStringLiteral("unknown") << false << 0 << 0 << 1 << 0;
        QTest::newRow("unregistered, ambiguous") << QStringLiteral("unknown") << true << 0 << 0 << 0 << 1;
    }

    void shortcutEvents()
    {
        QFETCH(QString, which);
        QFETCH(bool, ambiguous);
        QFETCH(int, activated);
        QFETCH(int, activatedAmbiguously);
        QFETCH(int, unregistered);
        QFETCH(int, unregisteredAmbiguously);

        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QWidget parent;
        const QKeySequence key(Qt::CTRL + Qt::Key_F9);
        KLShortcut one(&parent, key);
        KLShortcut two(&parent, key);
        // A plain Qt shortcut that is not handed to the hook. It has a real key and id, so its
        // event reports through the hook's two unregistered signals.
        QShortcut plain(QKeySequence(Qt::Key_F10), &parent);
        QSignalSpy hookUnregistered(hook, &KeloAppKeyHook::UnregisteredActivated);
        QSignalSpy hookUnregisteredAmbiguously(hook, &KeloAppKeyHook::UnregisteredActivatedAmbiguously);
        QSignalSpy oneActivated(&one, &KLShortcut::Activated);
        QSignalSpy twoActivated(&two, &KLShortcut::Activated);
        QSignalSpy oneAmbiguous(&one, &KLShortcut::ActivatedAmbiguously);
        QSignalSpy twoAmbiguous(&two, &KLShortcut::ActivatedAmbiguously);

        if (which == QLatin1String("one"))
        {
            ShortcutTest::SendShortcutEvent(&parent, key, one.ID(), ambiguous);
        }
        else if (which == QLatin1String("disabled"))
        {
            one.Disable();
            ShortcutTest::SendShortcutEvent(&parent, key, one.ID(), ambiguous);
        }
        else
        {
            ShortcutTest::SendShortcutEvent(&parent, plain.key(), plain.id(), ambiguous);
        }
        // The counts of both shortcuts are added up: an event with the id of the first one is
        // expected to activate each of them once, which makes 2.
        QCOMPARE(oneActivated.count() + twoActivated.count(), activated);
        QCOMPARE(oneAmbiguous.count() + twoAmbiguous.count(), activatedAmbiguously);
        QCOMPARE(hookUnregistered.count(), unregistered);
        QCOMPARE(hookUnregisteredAmbiguously.count(), unregisteredAmbiguously);
    }

    void triggerReachesDisabledShortcutsOfTheKey()
    {
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QWidget parent;
        const QKeySequence key(Qt::ALT + Qt::Key_F11);
        KLShortcut one(&parent, key);
        KLShortcut other(&parent, QKeySequence(Qt::Key_F12));
        one.Disable();
        QSignalSpy hookActivated(hook, &KeloAppKeyHook::ShortcutActivated);
        QSignalSpy oneActivated(&one, &KLShortcut::Activated);
        QSignalSpy otherActivated(&other, &KLShortcut::Activated);
        // Triggering goes by key and not by the enabled state, so the disabled shortcut is still
        // activated, while the one with another key stays quiet.
        hook->TriggerShortcut(key);
        QCOMPARE(hookActivated.count(), 1);
        // The second argument of ShortcutActivated is the id of the shortcut.
        QCOMPARE(hookActivated.at(0).at(1).toInt(), one.ID());
        QCOMPARE(oneActivated.count(), 1);
        QCOMPARE(otherActivated.count(), 0);
    }

    void parentDestroyedWithItsShortcuts()
    {
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        auto parent = std::make_unique<QWidget>();
        auto* one = new KLShortcut(parent.get(), QKeySequence(Qt::Key_Insert));
        auto* two = new KLShortcut(parent.get(), QKeySequence(Qt::Key_Insert));
        // The ids are copied now because both pointers dangle once the parent is gone.
        const int oneId = one->ID();
        const int twoId = two->ID();
        // The shortcuts are destroyed while the common switch is off, the state in which
        // unregistering has a held back wish to apply.
        hook->DisableAllRegisteredShortcuts();
        parent.reset();
        QVERIFY(!hook->IsRegistered(oneId));
        QVERIFY(!hook->IsRegistered(twoId));
        // The switch no longer reaches the destroyed shortcuts.
        hook->EnableAllRegisteredShortcuts();
        hook->TriggerShortcut(QKeySequence(Qt::Key_Insert));
    }
};

VARNEX_TEST_MAIN(tst_KLShortcut)
#include "tst_shortcut.moc"
