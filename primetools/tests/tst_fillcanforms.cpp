// The fill can's option bar and settings widget: their defaults and names,
// the settings tied both ways, the blend-mode keys arriving through the key
// hook, the tool-box button, and the pattern list opened under its button.
// Runs under the editor's application object, which holds the patterns.
#include "DocumentFixture.h"
#include "FillCanTestSupport.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "GradientTestApplication.h"
#include "VNApplication.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

namespace FillCanFormsTest
{
using FillCanTest::FillCanBench;

// The order matters as much as the names: the key tests count on these indexes, with Normal at 0,
// Difference at 4 and Addition at 12.
const QStringList kFormsBlendItems{
    QStringLiteral("Normal"),       QStringLiteral("Multiply"),   QStringLiteral("Screen"),
    QStringLiteral("Overlay"),      QStringLiteral("Difference"), QStringLiteral("Exclusion"),
    QStringLiteral("Lighten colors"), QStringLiteral("Darken colors"), QStringLiteral("Soft light"),
    QStringLiteral("Hard light"),   QStringLiteral("Color dodge"), QStringLiteral("Color burn"),
    QStringLiteral("Addition")};

// Gives the texts in index order, so that one comparison covers the number, the wording and the
// order of the entries.
QStringList ItemsOf(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Collects the log lines written while it lives.
class FormsLogCapture
{
public:
    // Installing a handler returns the one before it, which the destructor puts back. Captures
    // that overlap must therefore end in the reverse order of their start.
    FormsLogCapture() { m_previous = qInstallMessageHandler(&FormsLogCapture::Handle); }
    ~FormsLogCapture() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back a second time when it is destroyed.
    FormsLogCapture(const FormsLogCapture&) = delete;
    FormsLogCapture& operator=(const FormsLogCapture&) = delete;

    // Static because the message handler is a plain function without an object. The lines thus
    // outlive the capture: they can be read after it has ended, and must be cleared before the
    // next one.
    static QStringList& lines()
    {
        static QStringList collected;
        return collected;
    }

private:
    // Keeps the text only and passes nothing on, so messages sent during a capture do not reach
    // the previous handler.
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }

    QtMessageHandler m_previous;
};

QToolButton* PatternButton(FillCanBench& bench)
{
    return bench.BarControl<QToolButton>("m_pSelectPatternBtn");
}
} // namespace FillCanFormsTest

using FillCanFormsTest::kFormsBlendItems;
using FillCanFormsTest::ItemsOf;
using FillCanFormsTest::PatternButton;
using FillCanFormsTest::FillCanBench;
using FillCanFormsTest::FormsLogCapture;

// Each test makes its own FillCanBench, so no setting carries over from one to the next; the
// application and its patterns are shared by all. Controls are found by object name, and both
// forms use the same names: BarControl looks in the option bar, Setting in the settings widget.
class tst_FillCanForms : public QObject
{
    Q_OBJECT
private slots:
    // A fresh tool starts at the defaults in both forms.
    void defaults()
    {
        FillCanBench bench;
        QWidget* bar = bench.tool->GetToolBar();
        QWidget* widget = bench.tool->GetToolWidget();
        QCOMPARE(bar->objectName(), QStringLiteral("FillCanToolBar"));
        QCOMPARE(widget->objectName(), QStringLiteral("FillCanToolWidget"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Bucket toolbar"));
        QCOMPARE(widget->windowTitle(), QStringLiteral("Fill can"));
        // One loop serves both forms because their shared controls have the same object names.
        for (QWidget* form : {bar, widget})
        {
            QCOMPARE(form->findChild<QSpinBox*>(QStringLiteral("m_pToleranceSpn"))->value(), 32);
            QCOMPARE(form->findChild<QSpinBox*>(QStringLiteral("m_pToleranceSpn"))->maximum(), 255);
            QCOMPARE(form->findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpn"))->value(), 100);
            QCOMPARE(form->findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpn"))->suffix(), QStringLiteral(" %"));
            auto* mode = form->findChild<QComboBox*>(QStringLiteral("m_pFillModeCmb"));
            QCOMPARE(ItemsOf(mode), QStringList({QStringLiteral("Color"), QStringLiteral("Pattern")}));
            QCOMPARE(mode->currentIndex(), 0);
            auto* blend = form->findChild<QComboBox*>(QStringLiteral("m_pBlendCombo"));
            QCOMPARE(ItemsOf(blend), kFormsBlendItems);
            QCOMPARE(blend->currentIndex(), 0);
            // More than the 13 entries, so the opened list needs no scrolling.
            QCOMPARE(blend->maxVisibleItems(), 30);
            for (const char* name : {"m_pIgnoreChb", "m_pAntialiasingChb", "m_pContiguousChb", "m_pAllLayersChb"})
                QVERIFY(!form->findChild<QCheckBox*>(QLatin1String(name))->isChecked());
        }
        // The sliders are read from the settings widget only; they start at the same values as the
        // spin boxes.
        QCOMPARE(bench.Setting<QSlider>("m_pToleranceSldr")->value(), 32);
        QCOMPARE(bench.Setting<QSlider>("m_pOpacitySldr")->value(), 100);
        QCOMPARE(bench.Setting<QSlider>("m_pOpacitySldr")->focusPolicy(), Qt::WheelFocus);
        QCOMPARE(bench.Setting<QCheckBox>("m_pAllLayersChb")->focusPolicy(), Qt::NoFocus);
        // The two spaces are part of the expected text.
        QCOMPARE(bench.Setting<QLabel>("label_3")->text(), QStringLiteral("Fill  mode:"));
        QCOMPARE(PatternButton(bench)->toolTip(), QStringLiteral("Click to select a fill pattern"));
        QVERIFY(PatternButton(bench)->isCheckable());

        // The tool-box button: cell 7, key F, its action on and itself off.
        OToolBoxButton* button = bench.tool->GetToolButton();
        QVERIFY(button);
        QCOMPARE(bench.tool->GetToolButtonPosition(), 7);
        QCOMPARE(button->defaultAction()->text(), QStringLiteral("Fill can tool"));
        QVERIFY(button->defaultAction()->isChecked());
        QVERIFY(!button->isChecked());
        QStringList keys;
        // The keys are child objects of the button. The check below asks only that F is among
        // them, so further shortcuts do no harm.
        for (KLShortcut* shortcut : button->findChildren<KLShortcut*>())
            keys << shortcut->Key().toString();
        QVERIFY(keys.contains(QStringLiteral("F")));
        QVERIFY(bench.tool->GetMenus().isEmpty());
        QVERIFY(bench.tool->GetMenuIds().isEmpty());
        QVERIFY(bench.tool->GetMenuItems().empty());
    }

    void tied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromBar");
        // Two directions times eight controls give sixteen rows, named for instance "m_pOpacitySpn
        // from the bar".
        for (bool fromBar : {true, false})
        {
            const char* side = fromBar ? "from the bar" : "from the widget";
            for (const char* name : {"m_pToleranceSpn", "m_pOpacitySpn", "m_pFillModeCmb", "m_pBlendCombo",
                                     "m_pIgnoreChb", "m_pAntialiasingChb", "m_pContiguousChb", "m_pAllLayersChb"})
                QTest::addRow("%s %s", name, side) << QString::fromLatin1(name) << fromBar;
        }
    }

    // Each setting changed in one form shows in the other.
    void tied()
    {
        QFETCH(QString, name);
        QFETCH(bool, fromBar);

        FillCanBench bench;
        QWidget* source = fromBar ? bench.tool->GetToolBar() : bench.tool->GetToolWidget();
        QWidget* other = fromBar ? bench.tool->GetToolWidget() : bench.tool->GetToolBar();
        // The row gives only a name; the kind of control follows from the lookup. findChild
        // returns null when the object of that name has another type, and the next branch is
        // tried.
        if (auto* spin = source->findChild<QSpinBox*>(name))
        {
            // 17 is in range for both spin boxes and differs from their defaults of 32 and 100, so
            // the other form can show it only through the tie.
            spin->setValue(17);
            QCOMPARE(other->findChild<QSpinBox*>(name)->value(), 17);
            // The slider sits in the settings widget, so it must follow whichever form made the
            // change.
            const char* slider = name == QLatin1String("m_pToleranceSpn") ? "m_pToleranceSldr" : "m_pOpacitySldr";
            QCOMPARE(bench.Setting<QSlider>(slider)->value(), 17);
        }
        else if (auto* box = source->findChild<QComboBox*>(name))
        {
            // Index 1 exists in both lists: Pattern for the fill mode, Multiply for the blend
            // mode.
            box->setCurrentIndex(1);
            QCOMPARE(other->findChild<QComboBox*>(name)->currentIndex(), 1);
        }
        else
        {
            source->findChild<QCheckBox*>(name)->setChecked(true);
            QVERIFY(other->findChild<QCheckBox*>(name)->isChecked());
            // Clearing the box is tested only after setting it, since clearing a box that is
            // already clear changes nothing and would prove nothing.
            source->findChild<QCheckBox*>(name)->setChecked(false);
            QVERIFY(!other->findChild<QCheckBox*>(name)->isChecked());
        }
    }

    // The widget's sliders move the spin boxes of both forms.
    void slidersLead()
    {
        FillCanBench bench;
        bench.Setting<QSlider>("m_pToleranceSldr")->setValue(200);
        QCOMPARE(bench.BarControl<QSpinBox>("m_pToleranceSpn")->value(), 200);
        bench.Setting<QSlider>("m_pOpacitySldr")->setValue(40);
        QCOMPARE(bench.BarControl<QSpinBox>("m_pOpacitySpn")->value(), 40);
    }

    void keys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("expected");

        // Stepping goes round the 13 entries: from 12, (12 + 1) % 13 is 0, and from 0, one step
        // back is 12.
        QTest::newRow("Shift+Plus steps on") << 3 << QKeySequence(Qt::SHIFT + Qt::Key_Plus) << 4;
        QTest::newRow("Shift+Plus on Addition wraps") << 12 << QKeySequence(Qt::SHIFT + Qt::Key_Plus) << 0;
        QTest::newRow("Shift+Minus steps back") << 3 << QKeySequence(Qt::SHIFT + Qt::Key_Minus) << 2;
        QTest::newRow("Shift+Minus on Normal wraps") << 0 << QKeySequence(Qt::SHIFT + Qt::Key_Minus) << 12;
        // In the order of the blend list, so a letter's place here is the index it must select: N
        // gives 0, E gives 4, B gives 11. Addition has no letter and is reached by stepping.
        const Qt::Key letters[12] = {Qt::Key_N, Qt::Key_M, Qt::Key_S, Qt::Key_O, Qt::Key_E, Qt::Key_X,
                                     Qt::Key_G, Qt::Key_K, Qt::Key_F, Qt::Key_H, Qt::Key_D, Qt::Key_B};
        // The row for N starts at 5, because from 0 it would pass even if the key did nothing. The
        // cast to char works because Qt's codes for the letter keys are their ASCII codes.
        for (int i = 0; i < 12; ++i)
            QTest::addRow("Alt+Shift+%c", char(letters[i])) << (i == 0 ? 5 : 0)
                                                            << QKeySequence(Qt::ALT + Qt::SHIFT + letters[i]) << i;
        // Starts away from 0 to show that an unknown key neither moves nor resets the list.
        QTest::newRow("another key") << 5 << QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_A) << 5;
    }

    // The keys arrive as the key hook's signals, plain or ambiguous, and
    // move both blend lists.
    void keys()
    {
        QFETCH(int, start);
        QFETCH(QKeySequence, key);
        QFETCH(int, expected);

        // A new bench for each signal, so the second pass does not start from the first one's
        // result.
        for (bool ambiguous : {false, true})
        {
            FillCanBench bench;
            // A tool that is not active ignores the hook, as keysIgnored shows.
            QVERIFY(bench.Activate());
            bench.Setting<QComboBox>("m_pBlendCombo")->setCurrentIndex(start);
            // The hook is shared by the whole application, so its signals are sent directly and no
            // real key press or focus is needed.
            KeloAppKeyHook* hook = KeloAppKeyHook::instance();
            if (ambiguous)
                emit hook->ShortcutActivatedAmbiguously(key, 0);
            else
                emit hook->ShortcutActivated(key, 0);
            QCOMPARE(bench.Setting<QComboBox>("m_pBlendCombo")->currentIndex(), expected);
            QCOMPARE(bench.BarControl<QComboBox>("m_pBlendCombo")->currentIndex(), expected);
        }
    }

    // A disabled list and an inactive tool ignore the keys.
    void keysIgnored()
    {
        FillCanBench bench;
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        // The tool has not been activated yet, so E, which would give 4, leaves the list at 0.
        emit hook->ShortcutActivated(QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_E), 0);
        QCOMPARE(bench.Setting<QComboBox>("m_pBlendCombo")->currentIndex(), 0);
        QVERIFY(bench.Activate());
        bench.Setting<QComboBox>("m_pBlendCombo")->setEnabled(false);
        emit hook->ShortcutActivated(QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_E), 0);
        QCOMPARE(bench.Setting<QComboBox>("m_pBlendCombo")->currentIndex(), 0);
        bench.Setting<QComboBox>("m_pBlendCombo")->setEnabled(true);
        // The same key works once the list is enabled again, which shows that the disabling alone
        // held it back before.
        emit hook->ShortcutActivated(QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_E), 0);
        QCOMPARE(bench.Setting<QComboBox>("m_pBlendCombo")->currentIndex(), 4);
        QVERIFY(bench.tool->SetActivated(false));
        // K would select 7 if the inactive tool still listened.
        emit hook->ShortcutActivated(QKeySequence(Qt::ALT + Qt::SHIFT + Qt::Key_K), 0);
        QCOMPARE(bench.Setting<QComboBox>("m_pBlendCombo")->currentIndex(), 4);
    }

    // The pattern list holds each of the application's patterns once: the
    // tool adds none a second time, which the list would refuse with a log
    // line per pattern.
    void patternListHoldsApplicationPatternsOnce()
    {
        QTemporaryDir patterns;
        QVERIFY(patterns.isValid());
        FillCanTest::WritePattern(patterns, QStringLiteral("a"), 4, {0xFFFF0000u});
        FillCanTest::WritePattern(patterns, QStringLiteral("b"), 4, {0xFF0000FFu});
        QCOMPARE(VNApplication::GetInstance()->LoadPatterns(patterns.path()), 2);
        // The collected lines are static and may hold some from an earlier capture.
        FormsLogCapture::lines().clear();
        unsigned int count = 0;
        {
            // Declared before the bench so that it is there while the tool is built and fills its
            // list, and goes only after the bench has been destroyed.
            FormsLogCapture capture;
            FillCanBench bench;
            // Read inside the block, as the list goes with the bench.
            count = bench.tool->GetPatternList()->ItemsCount();
        }
        // Compared with the application's own count and not with 2, since it may hold other
        // patterns than those loaded here.
        QCOMPARE(int(count), VNApplication::GetPatternCount());
        for (const QString& line : FormsLogCapture::lines())
            QVERIFY2(!line.contains(QLatin1String("already exist")), qPrintable(line));
    }

    // The list opens one pixel under its button, a click changes the
    // button's picture and keeps it open, a double click closes it, and so
    // does losing the focus to another window.
    void patternList()
    {
        FillCanBench bench;
        QTemporaryDir patterns;
        QVERIFY(patterns.isValid());
        PatternSelectWidget* list = bench.tool->GetPatternList();
        QVERIFY(list);
        list->AddItem(FillCanTest::WritePattern(patterns, QStringLiteral("a"), 4, {0xFFFF0000u}), QString());
        list->AddItem(FillCanTest::WritePattern(patterns, QStringLiteral("b"), 4, {0xFF0000FFu}), QString());
        QWidget* bar = bench.tool->GetToolBar();
        // The bar must be on screen at a known place, because the list is placed by the button's
        // global position.
        bar->move(40, 60);
        bar->show();
        QToolButton* button = PatternButton(bench);

        button->setChecked(true);
        QVERIFY(list->isVisible());
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        // A button at global (50, 70) with a height of 24 puts the list at (50, 95).
        QCOMPARE(list->pos(), QPoint(corner.x(), corner.y() + button->height() + 1));

        // The cache key changes when the icon is replaced, so the picture need not be compared.
        const qint64 iconBefore = button->icon().cacheKey();
        list->SelectItem(1);
        // Sent by hand in place of a mouse click; index 1 exists because two patterns were added
        // above.
        emit list->ItemSelected(1);
        QVERIFY(button->icon().cacheKey() != iconBefore);
        QVERIFY(list->isVisible());
        QVERIFY(button->isChecked());

        emit list->ItemDoubleClicked(1);
        QVERIFY(!button->isChecked());
        QVERIFY(!list->isVisible());
        // Closing the list does not lose the selection.
        QCOMPARE(list->CurrentIndex(), 1);

        // Losing the window activation away from the button closes the list.
        button->setChecked(true);
        QVERIFY(list->isVisible());
        // The pointer's place decides what the deactivation does, so it is set left of and above
        // the bar, clear of the button.
        QCursor::setPos(bar->mapToGlobal(QPoint(-200, -50)));
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent delivers at once, so the result can be checked on the next line, without
        // waiting for a window manager.
        QCoreApplication::sendEvent(list, &deactivate);
        QVERIFY(!list->isVisible());
        QVERIFY(!button->isChecked());

        // Over the checked button the list stays: the button's own toggle
        // closes it.
        button->setChecked(true);
        // The press that takes the activation away may be on the button itself. If the list closed
        // then and cleared the button, the click that follows would check it again and reopen the
        // list.
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        QCoreApplication::sendEvent(list, &deactivate);
        QVERIFY(list->isVisible());
        // The button is checkable and checked, so the click unchecks it, and that closes the list.
        button->click();
        QVERIFY(!button->isChecked());
        QVERIFY(!list->isVisible());
    }
};

// The setup function is named here because patternListHoldsApplicationPatternsOnce needs the
// editor's application object for its patterns.
VARNEX_TEST_MAIN_WITH_SETUP(tst_FillCanForms, GradientTest::UseEditorApplication)
#include "tst_fillcanforms.moc"
