// The foreground and background control: its signals for every change as a
// table, silent mode switches, grey picks in mask mode, Cancel, and the form.
#include "KLColorControl.h"
#include "KLColorDlg.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "VNApplication.h"

#include <QtGui/QtEvents>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <functional>

namespace ColorControlTest
{
using Step = std::function<void(KLColorControl&)>;

// Every signal of the control as one line, in emission order.
class Recorder : public QObject
{
public:
    // Needs no Q_OBJECT, since it has no signals or slots of its own. It is the context object of
    // the connections, so they end when it is destroyed. Create it after the set-up calls whose
    // signals shouldn't be recorded.
    explicit Recorder(KLColorControl& control)
    {
        // Both colour signals exist with and without an argument, and qOverload picks the one
        // meant. name() gives "#rrggbb", so alpha doesn't appear in the recorded lines.
        connect(&control, qOverload<QColor>(&KLColorControl::BackgroundChanged), this,
                [this](QColor c) { lines << QStringLiteral("background %1").arg(c.name()); });
        connect(&control, qOverload<>(&KLColorControl::BackgroundChanged), this,
                [this] { lines << QStringLiteral("background"); });
        connect(&control, qOverload<QColor>(&KLColorControl::ForegroundChanged), this,
                [this](QColor c) { lines << QStringLiteral("foreground %1").arg(c.name()); });
        connect(&control, qOverload<>(&KLColorControl::ForegroundChanged), this,
                [this] { lines << QStringLiteral("foreground"); });
        connect(&control, &KLColorControl::ModeChanged, this, [this] { lines << QStringLiteral("mode"); });
    }
    // One entry per signal. A colour change adds two, the one with the colour first and the plain
    // one after it.
    QStringList lines;
};

// Finds a button by object name at any depth below the control, and returns nullptr if there is
// none.
QToolButton* Button(KLColorControl& control, const char* name)
{
    return control.findChild<QToolButton*>(QLatin1String(name));
}

// Picks a colour in the control's dialog once it runs, then OK or Cancel.
void AnswerLater(const QColor& color, QDialogButtonBox::StandardButton button)
{
    // Must be called before the click that opens the dialog. That click doesn't return until the
    // dialog closes, and the timer fires from the dialog's own event loop, when it is the active
    // modal widget.
    QTimer::singleShot(0, [color, button] {
        auto* dialog = dynamic_cast<KLColorDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The colour is set before either button is pressed, so that Cancel has a changed colour
        // to discard.
        dialog->SetCurrentColor(color);
        dialog->GetColorDlg()->findChild<QDialogButtonBox*>()->button(button)->click();
    });
}
} // namespace ColorControlTest

// Lets QtTest carry a std::function in a data column, as signalTable_data() does.
Q_DECLARE_METATYPE(ColorControlTest::Step)

class tst_ColorControl : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        KLColorControl control(nullptr);
        QCOMPARE(control.size(), QSize(36, 36));
        QCOMPARE(control.GetMode(), 0);
        // A new control takes its colours from the application rather than from fixed defaults.
        QCOMPARE(control.GetForeground(), VNApplication::GetForeground());
        QCOMPARE(control.GetBackground(), VNApplication::GetBackground());
        QToolButton* foreground = ColorControlTest::Button(control, "FOREGROUND");
        QToolButton* background = ColorControlTest::Button(control, "BACKGROUND");
        QVERIFY(foreground && background);
        // Two 24 pixel swatches share a 36 pixel square and overlap from 12 to 23 in both
        // directions. The 11 pixel buttons sit in the corners left free: reset at the lower left,
        // swap at the upper right.
        QCOMPARE(foreground->geometry(), QRect(0, 0, 24, 24));
        QCOMPARE(background->geometry(), QRect(12, 12, 24, 24));
        QCOMPARE(ColorControlTest::Button(control, "m_pReset")->geometry(), QRect(0, 25, 11, 11));
        QCOMPARE(ColorControlTest::Button(control, "m_pSwap")->geometry(), QRect(25, 0, 11, 11));
        QCOMPARE(foreground->toolTip(), QStringLiteral("Foreground color"));
        QCOMPARE(background->toolTip(), QStringLiteral("Background color"));
        // Without a focus policy, a click on the swatch doesn't take the keyboard focus from
        // another widget.
        QCOMPARE(foreground->focusPolicy(), Qt::NoFocus);
        // The foreground swatch lies on top of the background one.
        QCOMPARE(control.childAt(18, 18), foreground);
        // The point (18, 18) lies in the overlap, whereas (30, 30) lies in the background swatch
        // alone.
        QCOMPARE(control.childAt(30, 30), background);
        // The centre of the icon is compared, so a frame around it wouldn't matter.
        const QImage swatch = foreground->icon().pixmap(QSize(20, 20)).toImage();
        QCOMPARE(QColor(swatch.pixel(10, 10)), control.GetForeground());
    }

    void signalTable_data()
    {
        using ColorControlTest::Step;
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("expected");
        // Setting the colour that is already there sends nothing.
        QTest::newRow("same foreground") << Step([](KLColorControl& c) { c.SetForeground(Qt::black); })
                                         << QStringList();
        QTest::newRow("new foreground") << Step([](KLColorControl& c) { c.SetForeground(Qt::red); })
                                        << QStringList({"foreground #ff0000", "foreground"});
        QTest::newRow("new background") << Step([](KLColorControl& c) { c.SetBackground(Qt::blue); })
                                        << QStringList({"background #0000ff", "background"});
        // From black on white, the background is reported first with its new black, then the
        // foreground with its new white.
        QTest::newRow("swap") << Step([](KLColorControl& c) {
            ColorControlTest::Button(c, "m_pSwap")->click();
        }) << QStringList({"background #000000", "background", "foreground #ffffff", "foreground"});
        // The two expected lines come from SetBackground alone. Both colours are then black, so
        // the swap changes nothing and sends nothing.
        QTest::newRow("swap equal") << Step([](KLColorControl& c) {
            c.SetBackground(Qt::black);
            c.blockSignals(false);
            ColorControlTest::Button(c, "m_pSwap")->click();
        }) << QStringList({"background #000000", "background"});
        QTest::newRow("reset already") << Step([](KLColorControl& c) {
            ColorControlTest::Button(c, "m_pReset")->click();
        }) << QStringList();
        // The changes are made with signals blocked, so just the reset is recorded. It reports the
        // foreground first, the reverse of the order that a swap uses.
        QTest::newRow("reset after changes") << Step([](KLColorControl& c) {
            c.blockSignals(true);
            c.SetForeground(Qt::red);
            c.SetBackground(Qt::green);
            c.blockSignals(false);
            ColorControlTest::Button(c, "m_pReset")->click();
        }) << QStringList({"foreground #000000", "foreground", "background #ffffff", "background"});
        // In mask mode the reset colours are the other way round: white foreground and black
        // background.
        QTest::newRow("reset in mask mode") << Step([](KLColorControl& c) {
            c.blockSignals(true);
            c.SetMode(1);
            c.SetForeground(Qt::red);
            c.SetBackground(Qt::green);
            c.blockSignals(false);
            ColorControlTest::Button(c, "m_pReset")->click();
        }) << QStringList({"foreground #ffffff", "foreground", "background #000000", "background"});
        // Three calls give two lines, because the second SetMode(1) changes nothing. The colours
        // reloaded by a mode switch send no colour signals.
        QTest::newRow("mode switch silent") << Step([](KLColorControl& c) {
            c.SetMode(1);
            c.SetMode(1);
            c.SetMode(0);
        }) << QStringList({"mode", "mode"});
    }

    void signalTable()
    {
        QFETCH(ColorControlTest::Step, step);
        QFETCH(QStringList, expected);
        KLColorControl control(nullptr);
        // Black on white to start.
        control.blockSignals(true);
        // The start is set explicitly because a new control begins with the application's current
        // colours. Signals are blocked meanwhile, and the recorder is attached afterwards.
        control.SetForeground(Qt::black);
        control.SetBackground(Qt::white);
        control.blockSignals(false);
        ColorControlTest::Recorder recorder(control);
        step(control);
        QCOMPARE(recorder.lines, expected);
    }

    void modeReloads()
    {
        KLColorControl control(nullptr);
        control.SetForeground(Qt::red);
        // Each mode has its own pair of colours. Mode 1 loads the mask pair, so the red just set
        // is no longer shown; mode 0 brings back the document pair.
        control.SetMode(1);
        QCOMPARE(control.GetForeground(), VNApplication::GetMaskForeground());
        QCOMPARE(control.GetBackground(), VNApplication::GetMaskBackground());
        control.SetMode(0);
        QCOMPARE(control.GetForeground(), VNApplication::GetForeground());
    }

    void picks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("picked");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("document red") << 0 << QColor(255, 0, 0) << QColor(255, 0, 0);
        // Mask mode turns a pick into grey with the weights of qGray(), (11 r + 16 g + 5 b) / 32
        // rounded down. Red gives 255 * 11 / 32 = 87, green 127, blue 39, and white stays 255.
        QTest::newRow("mask red") << 1 << QColor(255, 0, 0) << QColor(87, 87, 87);
        QTest::newRow("mask green") << 1 << QColor(0, 255, 0) << QColor(127, 127, 127);
        QTest::newRow("mask blue") << 1 << QColor(0, 0, 255) << QColor(39, 39, 39);
        QTest::newRow("mask white") << 1 << QColor(255, 255, 255) << QColor(255, 255, 255);
    }

    void picks()
    {
        QFETCH(int, mode);
        QFETCH(QColor, picked);
        QFETCH(QColor, expected);
        KLColorControl control(nullptr);
        control.SetMode(mode);
        // Start colours that differ from all expected results, so a pick without effect can't pass
        // by chance.
        control.SetForeground(QColor(1, 2, 3));
        control.SetBackground(QColor(4, 5, 6));
        ColorControlTest::AnswerLater(picked, QDialogButtonBox::Ok);
        ColorControlTest::Button(control, "FOREGROUND")->click();
        QCOMPARE(control.GetForeground(), expected);
        // An answer serves one dialog, so the second click needs its own, again queued first.
        ColorControlTest::AnswerLater(picked, QDialogButtonBox::Ok);
        ColorControlTest::Button(control, "BACKGROUND")->click();
        QCOMPARE(control.GetBackground(), expected);
    }

    void swapKey_data()
    {
        QTest::addColumn<bool>("shortcutsOn");
        QTest::newRow("shortcuts on") << true;
        QTest::newRow("shortcuts off") << false;
    }

    void swapKey()
    {
        QFETCH(bool, shortcutsOn);
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        // The hook is one shared instance, so its state is set here and doesn't depend on what ran
        // before.
        hook->EnableAllRegisteredShortcuts();
        KLColorControl control(nullptr);
        control.SetForeground(Qt::red);
        control.SetBackground(Qt::blue);
        auto* key = control.findChild<KLShortcut*>();
        QVERIFY(key);
        QCOMPARE(key->Key(), QKeySequence(Qt::Key_X));
        // The shortcut belongs to the swap button, which is why the event below is sent to that
        // button.
        QCOMPARE(key->parent(), ColorControlTest::Button(control, "m_pSwap"));
        if (!shortcutsOn)
            hook->DisableAllRegisteredShortcuts();
        // The event is built by hand with the shortcut's own ID and marked as not ambiguous. This
        // way the test needs neither a shown window nor keyboard focus.
        QShortcutEvent event(QKeySequence(Qt::Key_X), key->ID(), false);
        QApplication::sendEvent(ColorControlTest::Button(control, "m_pSwap"), &event);
        // Switched on again before the comparisons, because a failing QCOMPARE leaves the function
        // at once and would keep the shortcuts off for later tests.
        hook->EnableAllRegisteredShortcuts();
        // With shortcuts on, red and blue change places; with shortcuts off, the key has no
        // effect.
        QCOMPARE(control.GetForeground(), shortcutsOn ? QColor(Qt::blue) : QColor(Qt::red));
        QCOMPARE(control.GetBackground(), shortcutsOn ? QColor(Qt::red) : QColor(Qt::blue));
    }

    void cancelChangesNothing()
    {
        KLColorControl control(nullptr);
        control.SetForeground(QColor(1, 2, 3));
        // Attached after SetForeground, so any line recorded would come from the cancelled dialog.
        ColorControlTest::Recorder recorder(control);
        ColorControlTest::AnswerLater(Qt::red, QDialogButtonBox::Cancel);
        ColorControlTest::Button(control, "FOREGROUND")->click();
        QCOMPARE(control.GetForeground(), QColor(1, 2, 3));
        QCOMPARE(recorder.lines, QStringList());
    }
};

VARNEX_TEST_MAIN(tst_ColorControl)
#include "tst_colorcontrol.moc"
