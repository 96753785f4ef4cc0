// The application key hook: pressed keys seen through nested widgets,
// auto-repeat, releases never pressed, deactivation, tracked modifiers; the
// keys of an open menu or modal dialog are theirs.
#include "KeloAppKeyHook.h"

#include "KLShortcut.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace KeyHookTest
{
// One step of a key script: "P65" presses key 65, "p65" presses it
// auto-repeated, "R65" and "r65" release likewise, "D" deactivates.
void RunKeyStep(QWidget* target, const QString& step)
{
    // Deactivation goes to the application object, not to a widget, so `target` may be null for
    // this step. The check comes first because the code below expects a key number after the
    // letter.
    if (step == QLatin1String("D"))
    {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        return;
    }
    // The letter tells press from release, and its case tells a first event from a repeated one.
    // The rest is the decimal Qt key code: "p65" is a repeated press of Qt::Key_A.
    const QChar kind = step.at(0);
    const int key = step.mid(1).toInt();
    const bool press = kind == QLatin1Char('P') || kind == QLatin1Char('p');
    const bool repeat = kind.isLower();
    // The event claims no modifiers even for Shift or Alt, so whatever the hook reports about them
    // comes from the keys themselves.
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
    // sendEvent delivers before it returns, so the spies can be read right after a script without
    // waiting. A key the target ignores is passed on to its parents.
    QApplication::sendEvent(target, &event);
}

// Takes the first argument of each recorded signal, in the order of emission.
QList<int> SpyKeys(const QSignalSpy& spy)
{
    QList<int> keys;
    for (const QList<QVariant>& call : spy)
        keys.append(call.at(0).toInt());
    return keys;
}
} // namespace KeyHookTest

// The hook is one object shared by the whole process, so pressed keys and modifiers carry over
// from one test to the next. init() clears the keys before each test and each table row, while the
// modifier test restores the modifiers itself.
class tst_KeloAppKeyHook : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Whatever an earlier test left pressed is released.
        KeyHookTest::RunKeyStep(nullptr, QStringLiteral("D"));
    }

    // `pressed` and `released` are the signals expected in order, and `heldAfter` the keys still
    // down at the end. Qt::Key_A is 65 and Qt::Key_B is 66.
    void keyScripts_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("pressed");
        QTest::addColumn<QList<int>>("released");
        QTest::addColumn<QList<int>>("heldAfter");

        const int a = Qt::Key_A;
        const int b = Qt::Key_B;
        QTest::newRow("one press through three widgets") << QStringList{QStringLiteral("P65")} << QList<int>{a}
                                                          << QList<int>{} << QList<int>{a};
        QTest::newRow("auto-repeat emits one press and one release")
            << QStringList{QStringLiteral("P65"), QStringLiteral("p65"), QStringLiteral("r65"), QStringLiteral("p65"),
                           QStringLiteral("r65"), QStringLiteral("R65")}
            << QList<int>{a} << QList<int>{a} << QList<int>{};
        // The rows before this one don't touch B, so the hook has no record of it, and its release
        // is still passed on. The next row differs: A was pressed and released once, so a second
        // release says nothing.
        QTest::newRow("release of a key never seen") << QStringList{QStringLiteral("R66")} << QList<int>{}
                                                     << QList<int>{b} << QList<int>{};
        QTest::newRow("second release is silent")
            << QStringList{QStringLiteral("P65"), QStringLiteral("R65"), QStringLiteral("R65")} << QList<int>{a}
            << QList<int>{a} << QList<int>{};
        // B goes down before A, but they are released as 65, then 66: by key code, not in the
        // order they were pressed.
        QTest::newRow("deactivation releases in key order")
            << QStringList{QStringLiteral("P66"), QStringLiteral("P65"), QStringLiteral("D")} << QList<int>{b, a}
            << QList<int>{a, b} << QList<int>{};
        // The key is left down here; the next init() releases it.
        QTest::newRow("press after release counts again")
            << QStringList{QStringLiteral("P65"), QStringLiteral("R65"), QStringLiteral("P65")} << QList<int>{a, a}
            << QList<int>{a} << QList<int>{a};
    }

    void keyScripts()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<int>, pressed);
        QFETCH(QList<int>, released);
        QFETCH(QList<int>, heldAfter);

        // Plain widgets ignore keys, so each press travels up through all three.
        QWidget outer;
        // The inner widgets belong to `outer`, which deletes them.
        auto* middle = new QWidget(&outer);
        auto* inner = new QWidget(middle);
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QSignalSpy pressSpy(hook, &KeloAppKeyHook::KeyPressed);
        QSignalSpy releaseSpy(hook, &KeloAppKeyHook::KeyReleased);
        // The steps go to the innermost widget. One press is then seen by three widgets, and the
        // hook must still emit a single KeyPressed.
        for (const QString& step : script)
            KeyHookTest::RunKeyStep(inner, step);
        QCOMPARE(KeyHookTest::SpyKeys(pressSpy), pressed);
        QCOMPARE(KeyHookTest::SpyKeys(releaseSpy), released);
        // Both keys are checked, so one missing from `heldAfter` must really be up.
        for (int key : {int(Qt::Key_A), int(Qt::Key_B)})
            QCOMPARE(hook->KeyState(key), heldAfter.contains(key));
    }

    void modifiersFollowShiftControlAlt()
    {
        QWidget target;
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        QVERIFY(hook);
        // Kept for the end, where the test must leave the tracked modifiers as it found them.
        const Qt::KeyboardModifiers before = KeloAppKeyHook::keyboardModifiers();
        // Builds the step from the key code: Qt::Key_Shift gives "P16777248".
        KeyHookTest::RunKeyStep(&target, QString::number(Qt::Key_Shift).prepend(QLatin1Char('P')));
        KeyHookTest::RunKeyStep(&target, QString::number(Qt::Key_Alt).prepend(QLatin1Char('P')));
        QVERIFY(KeloAppKeyHook::keyboardModifiers() & Qt::ShiftModifier);
        QVERIFY(KeloAppKeyHook::keyboardModifiers() & Qt::AltModifier);
        KeyHookTest::RunKeyStep(&target, QString::number(Qt::Key_Shift).prepend(QLatin1Char('R')));
        QVERIFY(!(KeloAppKeyHook::keyboardModifiers() & Qt::ShiftModifier));
        // Deactivation releases the keys but leaves the tracked modifiers.
        KeyHookTest::RunKeyStep(&target, QStringLiteral("D"));
        QVERIFY(!hook->KeyState(Qt::Key_Alt));
        QVERIFY(KeloAppKeyHook::keyboardModifiers() & Qt::AltModifier);
        // Alt is no longer held after the deactivation, yet its release must still clear the
        // modifier.
        KeyHookTest::RunKeyStep(&target, QString::number(Qt::Key_Alt).prepend(QLatin1Char('R')));
        // Compares Alt and Shift alone, because the test touches no other modifier.
        QCOMPARE(KeloAppKeyHook::keyboardModifiers() & (Qt::AltModifier | Qt::ShiftModifier),
                 before & (Qt::AltModifier | Qt::ShiftModifier));
    }

    // "x" is a shortcut of the window (the colour swap) and the underlined
    // letter of a menu entry, or text for a modal dialog's field: while the
    // menu or the dialog is open, the key is theirs, and the tools listening
    // to the hook do not see it. Once closed, the shortcut works again.
    void openMenuOrDialogOwnsItsKeys_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::newRow("menu") << true;
        QTest::newRow("modal dialog") << false;
    }

    void openMenuOrDialogOwnsItsKeys()
    {
        QFETCH(bool, menu);
        QWidget window;
        // Owned by the window, and the shortcut that must stay silent while something is open
        // above it.
        auto* swap = new KLShortcut(&window, QKeySequence(Qt::Key_X));
        QSignalSpy swapped(swap, &KLShortcut::Activated);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        // A window shortcut needs its window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy pressed(KeloAppKeyHook::instance(), &KeloAppKeyHook::KeyPressed);

        if (menu)
        {
            QMenu file(&window);
            // The ampersand makes x the letter that picks this entry.
            QAction* exit = file.addAction(QStringLiteral("E&xit"));
            QSignalSpy chosen(exit, &QAction::triggered);
            // popup() returns at once, where exec() would block, so the test can send the key
            // itself.
            file.popup(window.mapToGlobal(QPoint(10, 10)));
            QTRY_COMPARE(QApplication::activePopupWidget(), &file);
            QTest::keyClick(&file, Qt::Key_X);
            // The key chose the entry once, and choosing it closed the menu.
            QCOMPARE(chosen.count(), 1);
            QVERIFY(!file.isVisible());
        }
        else
        {
            QDialog dialog(&window);
            auto* field = new QLineEdit(&dialog);
            (new QVBoxLayout(&dialog))->addWidget(field);
            // Modal but opened with show(), so it blocks input to the window without blocking the
            // test.
            dialog.setModal(true);
            dialog.show();
            // The field needs the focus to take the typed letter.
            field->setFocus();
            QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
            QTest::keyClick(field, Qt::Key_X);
            QCOMPARE(field->text(), QStringLiteral("x"));
        }
        // The menu or the dialog has been destroyed by now, and nothing may have reached the
        // window or the hook's listeners in the meantime.
        QCOMPARE(swapped.count(), 0);
        QVERIFY(!pressed.contains(QVariantList{int(Qt::Key_X)}));

        // The menu or dialog may have taken the activation, which the shortcut needs back.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_X);
        // The total is now 1. This also proves that the shortcut works, so the earlier 0 was not
        // just a dead shortcut.
        QCOMPARE(swapped.count(), 1);
    }

    void oneHookForTheProcess()
    {
        QCOMPARE(KeloAppKeyHook::instance(), KeloAppKeyHook::instance());
        // A key that no test here presses reads as up.
        QVERIFY(!KeloAppKeyHook::instance()->KeyState(Qt::Key_F35));
    }
};

VARNEX_TEST_MAIN(tst_KeloAppKeyHook)
#include "tst_keyhook.moc"
