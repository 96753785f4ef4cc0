// The make-selection and stroke options dialogs: defaults, choices read back
// after the dialog was answered, the feather radius conversion, and the list
// of brush tools with tools gone, none registered or no manager at all.

#include "MakeSelectionOptDialog.h"
#include "StrokeOptionsDialog.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <limits>

namespace
{
// Brush plugin stub whose answers come from public fields. Tests create it as a local and register
// its address, so it is declared before the dialog and outlives it.
class DialogsTestTool : public VNBrushPlugin
{
public:
    DialogsTestTool(const QString& uid, const QString& name, QColor colour)
        : uid(uid)
        , name(name)
        , colour(colour)
    {
    }
    QString GetName() override
    {
        // The hook runs before the name is returned, which lets a test change the set of
        // registered tools while a caller is still walking through it.
        if (onName)
            onName();
        return name;
    }
    int GetVersion() override { return 1; }
    QString GetUID() override { return uid; }
    QPixmap GetIcon() override
    {
        QPixmap pixmap(16, 16);
        // One flat colour makes a single pixel enough to tell whose icon was shown.
        pixmap.fill(colour);
        return pixmap;
    }
    void StrokePath(const QPainterPath&) override {}

    QString uid;
    QString name;
    QColor colour;
    std::function<void()> onName;
};

// Answers the dialog with its button box once its loop runs.
int DialogsAnswer(KLDialog& dialog, QDialogButtonBox::StandardButton button)
{
    // A zero timer fires only when an event loop runs, so the click has to be queued before Exec()
    // blocks. With the dialog as context object, the click is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, &dialog, [&dialog, button] {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        if (box)
            box->button(button)->click();
    });
    return dialog.Exec();
}
} // namespace

// Qt Test runs the private slots as tests, feeds each _data slot's rows to the slot of the same
// name, and calls cleanup() after every test function or row.
class tst_PathDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void makeSelectionDefaults();
    void makeSelectionOptions_data();
    void makeSelectionOptions();
    void disableAllExceptNew();
    void feather_data();
    void feather();
    void strokeToolsInRegistrationOrder();
    void strokeToolGoneMidList();
    void strokeWithoutTools();
    void strokeWithoutManager();
};

void tst_PathDialogs::cleanup()
{
    // Releasing the manager here, even after a failed test, keeps tools from leaking into the next
    // one; strokeWithoutManager() relies on it. The registered tools were locals of the test and
    // are already destroyed, so the release must not call into them.
    VNBrushToolManager::ReleaseInstance();
}

void tst_PathDialogs::makeSelectionDefaults()
{
    MakeSelectionOptDialog dialog(nullptr);
    QCOMPARE(dialog.Content()->windowTitle(), QStringLiteral("Make selection"));
    QCOMPARE(int(dialog.GetSelectionOption()), 0);
    QCOMPARE(dialog.GetFeather(), 0.0);
    QVERIFY(!dialog.IsAntialiased());
    // The rendering controls cannot be changed by the user.
    auto* rendering = dialog.findChild<QGroupBox*>(QStringLiteral("groupBox"));
    QVERIFY(rendering && !rendering->isEnabled());
    auto* feather = dialog.findChild<QSpinBox*>(QStringLiteral("m_pFeatherSpn"));
    QVERIFY(feather && !feather->isEnabled());
    QCOMPARE(feather->buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(feather->maximum(), 255);
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("m_pSubSel"))->text(), QStringLiteral("Subtract from selection"));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // The same dialog is run twice, so Exec() has to work again after an earlier answer: Ok gives
    // 1, Cancel gives 0.
    QCOMPARE(DialogsAnswer(dialog, QDialogButtonBox::Ok), 1);
    QCOMPARE(int(dialog.GetSelectionOption()), 0);
    QCOMPARE(DialogsAnswer(dialog, QDialogButtonBox::Cancel), 0);
}

void tst_PathDialogs::makeSelectionOptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("checked");
    QTest::newRow("add") << 1 << 1 << "m_pAddSel";
    QTest::newRow("subtract") << 2 << 2 << "m_pSubSel";
    QTest::newRow("intersect") << 3 << 3 << "m_pIntSel";
    // A value above the last option falls back to intersect: 7 goes in, 3 is read back and
    // m_pIntSel is checked.
    QTest::newRow("7 intersects") << 7 << 3 << "m_pIntSel";
    QTest::newRow("new") << 0 << 0 << "m_pNewSel";
}

void tst_PathDialogs::makeSelectionOptions()
{
    QFETCH(int, option);
    QFETCH(int, read);
    QFETCH(QString, checked);
    MakeSelectionOptDialog dialog(nullptr);
    dialog.SetSelectionOption(MakeSelectionOptDialog::SelectionOption(option));
    QCOMPARE(DialogsAnswer(dialog, QDialogButtonBox::Ok), 1);
    QCOMPARE(int(dialog.GetSelectionOption()), read);
    QVERIFY(dialog.findChild<QRadioButton*>(checked)->isChecked());
}

void tst_PathDialogs::disableAllExceptNew()
{
    MakeSelectionOptDialog dialog(nullptr);
    dialog.DisableAllExceptNew();
    QCOMPARE(int(dialog.GetSelectionOption()), 0);
    for (const char* name : {"m_pAddSel", "m_pSubSel", "m_pIntSel"})
    {
        auto* button = dialog.findChild<QRadioButton*>(QLatin1String(name));
        QVERIFY(!button->isEnabled());
        // Qt ignores mouse clicks on a disabled button, so the option must still be 0 after all
        // three attempts.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("m_pNewSel"))->isEnabled());
    QCOMPARE(int(dialog.GetSelectionOption()), 0);
}

void tst_PathDialogs::feather_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("shown");
    // The fraction is cut off, not rounded: 3.9 gives 3. Values outside 0 to 255 end at the nearer
    // limit, so 300 gives 255 and -2.5 gives 0.
    QTest::newRow("3.9") << 3.9 << 3.0;
    QTest::newRow("300") << 300.0 << 255.0;
    QTest::newRow("-2.5") << -2.5 << 0.0;
    // 1e10 does not fit in a 32-bit int, so the limit has to be applied before any conversion to
    // int. NaN fails every ordered comparison and needs its own way to 0.
    QTest::newRow("1e10") << 1e10 << 255.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void tst_PathDialogs::feather()
{
    QFETCH(double, radius);
    QFETCH(double, shown);
    MakeSelectionOptDialog dialog(nullptr);
    // Starting from 17 ensures that an expected 0 comes from the second call and not from the
    // default.
    dialog.SetFeather(17);
    dialog.SetFeather(radius);
    QCOMPARE(dialog.GetFeather(), shown);
    dialog.SetAntialiased(true);
    QVERIFY(dialog.IsAntialiased());
}

void tst_PathDialogs::strokeToolsInRegistrationOrder()
{
    VNBrushToolManager::InitInstance();
    // The IDs sort opposite to the registration order, so a list sorted by ID would fail the
    // checks below.
    DialogsTestTool brush(QStringLiteral("{b}"), QStringLiteral("Brush"), Qt::red);
    DialogsTestTool eraser(QStringLiteral("{a}"), QStringLiteral("Eraser"), Qt::blue);
    QVERIFY(VNBrushToolManager::GetInstance()->Register(&brush));
    QVERIFY(VNBrushToolManager::GetInstance()->Register(&eraser));
    StrokeOptionsDialog dialog(nullptr, Qt::WindowFlags());
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_pToolCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Brush"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Eraser"));
    QCOMPARE(combo->itemIcon(1).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // The rows carry no user data, so the tool ID cannot be read from the combo's item data.
    QVERIFY(!combo->itemData(0).isValid());
    QCOMPARE(dialog.GetCurrentToolID(), QStringLiteral("{b}"));
    // The choice is made inside the running loop, just before Ok, so the ID read after Exec()
    // shows that it survives closing.
    QTimer::singleShot(0, &dialog, [combo, &dialog] {
        combo->setCurrentIndex(1);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(dialog.Exec(), 1);
    QCOMPARE(dialog.GetCurrentToolID(), QStringLiteral("{a}"));
}

void tst_PathDialogs::strokeToolGoneMidList()
{
    VNBrushToolManager::InitInstance();
    VNBrushToolManager* manager = VNBrushToolManager::GetInstance();
    DialogsTestTool first(QStringLiteral("{1}"), QStringLiteral("First"), Qt::red);
    DialogsTestTool second(QStringLiteral("{2}"), QStringLiteral("Second"), Qt::green);
    DialogsTestTool third(QStringLiteral("{3}"), QStringLiteral("Third"), Qt::blue);
    QVERIFY(manager->Register(&first) && manager->Register(&second) && manager->Register(&third));
    // The second tool goes away while the list is being filled.
    first.onName = [manager] { manager->Unregister(QStringLiteral("{2}")); };
    // The constructor fills the list. Asking First for its name unregisters {2}, so the fill must
    // skip that tool and still reach Third.
    StrokeOptionsDialog dialog(nullptr, Qt::WindowFlags());
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_pToolCombo"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Third"));
    // Row 1 must now yield {3}, not the {2} that was registered second, so rows and IDs have to
    // stay in step when a tool is skipped.
    combo->setCurrentIndex(1);
    QCOMPARE(dialog.GetCurrentToolID(), QStringLiteral("{3}"));
}

void tst_PathDialogs::strokeWithoutTools()
{
    VNBrushToolManager::InitInstance();
    StrokeOptionsDialog dialog(nullptr, Qt::WindowFlags());
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("m_pToolCombo"))->count(), 0);
    // QString treats null and empty as equal, so either passes as "no tool".
    QCOMPARE(dialog.GetCurrentToolID(), QString());
    QCOMPARE(DialogsAnswer(dialog, QDialogButtonBox::Ok), 1);
    QCOMPARE(dialog.GetCurrentToolID(), QString());
}

void tst_PathDialogs::strokeWithoutManager()
{
    // Checks the precondition: no InitInstance() here, and cleanup() has released any earlier
    // manager. The dialog must then open with an empty list.
    QVERIFY(!VNBrushToolManager::GetInstance());
    StrokeOptionsDialog dialog(nullptr, Qt::WindowFlags());
    QCOMPARE(dialog.Content()->windowTitle(), QStringLiteral("Stroke path"));
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("m_pToolCombo"))->count(), 0);
    QCOMPARE(dialog.GetCurrentToolID(), QString());
    QCOMPARE(DialogsAnswer(dialog, QDialogButtonBox::Cancel), 0);
}

// The test class declares Q_OBJECT in a source file, so the moc output has to be included after
// it.
VARNEX_TEST_MAIN(tst_PathDialogs)
#include "tst_pathdialogs.moc"
