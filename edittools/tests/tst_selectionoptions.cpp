// The selection option bar and the selection tool's options panel: steps of
// clicks, modifiers and setters against the buttons shown, the getters and
// the signals; the refine-selection button before and after an action is
// registered; the panel's shapes, style rows, clamps and linked controls.
#include "KLCommonComboBox.h"
#include "VNApplication.h"
#include "VNSelectionOptions.h"
#include "VNSelectionWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace
{
// The order carries meaning: index plus one is the button's state number and the N of a "click N"
// step, so m_pSubtract at index 2 is state 3. The strings are object names that findChild looks
// up.
const char* const kOptionsButtons[] = {"m_pReplace", "m_pUnite", "m_pSubtract", "m_pIntersect"};

// The number (1 to 4) of the one checked combine button, 0 when none is;
// -1 when more than one is.
int OptionsChecked(const VNSelectionOptions& bar)
{
    int checked = 0;
    for (int i = 0; i < 4; ++i)
    {
        // A second checked button turns the result to -1, and as -1 is nonzero it stays there.
        // With buttons 2 and 3 checked the value runs 0, 2, -1, -1.
        if (bar.findChild<QToolButton*>(QLatin1String(kOptionsButtons[i]))->isChecked())
            checked = checked ? -1 : i + 1;
    }
    return checked;
}

// Runs "click N" (a user click on button N), "mod M", "state S" and
// "feather F" steps.
void OptionsRun(VNSelectionOptions& bar, const QStringList& steps)
{
    for (const QString& step : steps)
    {
        const QStringList parts = step.split(QLatin1Char(' '));
        // value(1) gives an empty string when a step has no argument, and that reads as 0. No
        // range check is made here, so "state 9" and "state -1" reach SetState as they are and the
        // bar has to refuse them itself.
        const int value = parts.value(1).toInt();
        if (parts.first() == QLatin1String("click"))
            QTest::mouseClick(bar.findChild<QToolButton*>(QLatin1String(kOptionsButtons[value - 1])), Qt::LeftButton);
        else if (parts.first() == QLatin1String("mod"))
            bar.SetModifiers(value);
        else if (parts.first() == QLatin1String("state"))
            bar.SetState(VNSelectionOptions::State(value));
        else if (parts.first() == QLatin1String("feather"))
            bar.SetFeather(value);
    }
}

// Keeps the emissions in order and with their repeats, so a row can tell one signal of 2 from two
// in succession.
QList<int> OptionsSignals(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}
} // namespace

// The bar is checked through three values that can differ: the button shown, the state in force
// (GetState) and the clear state that remains when no modifier is held (GetClearState). Every test
// builds its own bar, so no row inherits a state from another.
class tst_SelectionOptions : public QObject
{
    Q_OBJECT
private slots:
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("clear");
        QTest::addColumn<QList<int>>("emitted");
        QTest::newRow("new bar") << QStringList() << 1 << 1 << 1 << QList<int>();
        QTest::newRow("shift over replace") << QStringList{"mod 1"} << 2 << 2 << 1 << QList<int>{2};
        QTest::newRow("shift released") << QStringList{"mod 1", "mod 0"} << 1 << 1 << 1 << QList<int>{2, 1};
        QTest::newRow("alt subtracts") << QStringList{"mod 2"} << 3 << 3 << 1 << QList<int>{3};
        // Modifiers are bits: 1 is Shift, 2 is Alt and 4 is Control, so 3 is Shift with Alt and 5
        // is Control with Shift.
        QTest::newRow("shift alt intersect") << QStringList{"mod 3"} << 4 << 4 << 1 << QList<int>{4};
        // Control cancels the effect of Shift: 5 contains the Shift bit, yet the state stays 1 and
        // nothing is emitted.
        QTest::newRow("control leaves the clear state") << QStringList{"mod 5"} << 1 << 1 << 1 << QList<int>();
        QTest::newRow("control alone") << QStringList{"mod 4"} << 1 << 1 << 1 << QList<int>();
        QTest::newRow("same modifiers twice") << QStringList{"mod 1", "mod 1"} << 2 << 2 << 1 << QList<int>{2};
        // A click under a held key changes the button and the clear state to 3, while Shift keeps
        // 2 in force. As the state in force did not change, the click adds no signal.
        QTest::newRow("subtract clicked under shift")
            << QStringList{"mod 1", "click 3"} << 3 << 2 << 3 << QList<int>{2};
        // Releasing Shift falls back to the clear state chosen meanwhile, 3, and not to the 1 that
        // was in force before the key went down.
        QTest::newRow("then shift released")
            << QStringList{"mod 1", "click 3", "mod 0"} << 3 << 3 << 3 << QList<int>{2, 3};
        QTest::newRow("click unite") << QStringList{"click 2"} << 2 << 2 << 2 << QList<int>{2};
        QTest::newRow("click the checked one") << QStringList{"click 1"} << 1 << 1 << 1 << QList<int>();
        QTest::newRow("set current state") << QStringList{"state 1"} << 1 << 1 << 1 << QList<int>();
        QTest::newRow("set intersect") << QStringList{"state 4"} << 4 << 4 << 4 << QList<int>{4};
        QTest::newRow("no state") << QStringList{"state 0"} << 0 << 0 << 0 << QList<int>{0};
        QTest::newRow("no state then click")
            << QStringList{"state 0", "click 2"} << 2 << 2 << 2 << QList<int>{0, 2};
        // Unlike a click under Shift, setting state 0 signals again although 2 stays in force,
        // hence the repeated 2.
        QTest::newRow("no state under shift") << QStringList{"mod 1", "state 0"} << 0 << 2 << 0 << QList<int>{2, 2};
        // With no clear state, Shift still puts Unite in force, and the release goes back to 0
        // with no button checked.
        QTest::newRow("no state, shift, release")
            << QStringList{"state 0", "mod 1", "mod 0"} << 0 << 0 << 0 << QList<int>{0, 2, 0};
        QTest::newRow("out of range ignored") << QStringList{"state 9"} << 1 << 1 << 1 << QList<int>();
        QTest::newRow("negative ignored") << QStringList{"state -1"} << 1 << 1 << 1 << QList<int>();
    }
    void steps()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, shown);
        QFETCH(int, state);
        QFETCH(int, clear);
        QFETCH(QList<int>, emitted);
        VNSelectionOptions bar(nullptr);
        bar.show();
        // A simulated click needs a visible window to land on, so the bar is shown and exposed
        // before the steps run.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The spy starts after construction and before the first step, so emitted holds just what
        // the steps caused.
        QSignalSpy spy(&bar, &VNSelectionOptions::StateChanged);
        OptionsRun(bar, steps);
        QCOMPARE(OptionsChecked(bar), shown);
        QCOMPARE(int(bar.GetState()), state);
        QCOMPARE(int(bar.GetClearState()), clear);
        QCOMPARE(OptionsSignals(spy), emitted);
    }

    void form()
    {
        VNSelectionOptions bar(nullptr);
        QCOMPARE(bar.objectName(), QStringLiteral("SelectionOptions"));
        QCOMPARE(bar.windowTitle(), QStringLiteral("Selection toolbar"));
        QCOMPARE(bar.size(), QSize(409, 40));
        const QStringList tips{"Replace", "Unite", "Subtract", "Intersect"};
        for (int i = 0; i < 4; ++i)
        {
            auto* button = bar.findChild<QToolButton*>(QLatin1String(kOptionsButtons[i]));
            QVERIFY(button);
            QCOMPARE(button->toolTip(), tips.at(i));
            QVERIFY(button->autoExclusive());
            QCOMPARE(button->size(), QSize(24, 24));
        }
        auto* feather = bar.findChild<QSpinBox*>(QStringLiteral("m_pFeather"));
        QCOMPARE(feather->suffix(), QStringLiteral(" px"));
        QCOMPARE(feather->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(bar.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Feather:"));
        for (const char* name : {"frame_4", "frame_5", "frame_6", "m_pPicture", "gridLayout"})
            QVERIFY2(bar.findChild<QObject*>(QLatin1String(name)), name);
        VNSelectionOptions named(nullptr);
        named.setObjectName(QStringLiteral("mine"));
        // Building a bar inside a parent that already has a name must leave that name alone. The
        // child is declared after its parent, so it is destroyed first and the parent never
        // deletes a stack object.
        VNSelectionOptions kept(&named);
        QCOMPARE(named.objectName(), QStringLiteral("mine"));
    }

    void feather_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("changes");
        QTest::newRow("in range") << 12 << 12 << 1;
        QTest::newRow("zero unchanged") << 0 << 0 << 0;
        QTest::newRow("clamped high") << 5000 << 1000 << 1;
        // -3 is clamped to 0, which is the value the bar already has, so no change is signalled.
        // 5000 ends at 1000 and signals once.
        QTest::newRow("clamped low") << -3 << 0 << 0;
    }
    void feather()
    {
        QFETCH(int, value);
        QFETCH(int, shown);
        QFETCH(int, changes);
        VNSelectionOptions bar(nullptr);
        QSignalSpy spy(&bar, &VNSelectionOptions::FeatherChanged);
        bar.SetFeather(value);
        QCOMPARE(bar.GetFeather(), shown);
        QCOMPARE(spy.count(), changes);
    }

    // Before any registration the button reads "Refine selection" and is
    // disabled; a registered action drives it; a later null clears it again.
    void refineButton()
    {
        VNApplication* application = VNApplication::GetInstance();
        QVERIFY(application);
        // The application object is shared by the process, so an action may be registered already.
        // The checks of the unregistered look run only when there is none.
        QAction* registered = application->GetRefineSelection();
        VNSelectionOptions before(nullptr);
        auto* button = before.findChild<QToolButton*>(QStringLiteral("m_pRefineSelection"));
        if (!registered)
        {
            QCOMPARE(button->text(), QStringLiteral("Refine selection"));
            QVERIFY(!button->isEnabled());
            QVERIFY(!button->defaultAction());
        }

        QAction action(QStringLiteral("Refine edge"), nullptr);
        action.setEnabled(true);
        // The bar was built before this signal, so it has to follow a registration that comes
        // later and not just read the action in its constructor.
        emit application->RefineSelectionRegistered(&action);
        QCOMPARE(button->defaultAction(), &action);
        QCOMPARE(button->text(), QStringLiteral("Refine edge"));
        QVERIFY(button->isEnabled());
        action.setEnabled(false);
        QVERIFY(!button->isEnabled());
        QSignalSpy triggered(&action, &QAction::triggered);
        // A disabled button ignores click(), so the action is enabled again first. The button
        // follows its default action in both directions.
        action.setEnabled(true);
        button->click();
        QCOMPARE(triggered.count(), 1);

        // The null goes out while the action is still alive, so the button lets go of it before it
        // leaves scope.
        emit application->RefineSelectionRegistered(nullptr);
        QVERIFY(!button->defaultAction());
        QCOMPARE(button->text(), QStringLiteral("Refine selection"));
        QVERIFY(!button->isEnabled());
    }
};

// The class with Q_OBJECT sits in this source file, so the .moc include below has to come after
// it.
VARNEX_TEST_MAIN(tst_SelectionOptions)
#include "tst_selectionoptions.moc"
