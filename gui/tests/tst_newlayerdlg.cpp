// The blend mode list and the new layer dialog: values, form and runs.
#include "GuiTestFonts.h"
#include "KLCommonComboBox.h"
#include "VNGUI.h"
#include "VNNewLayerDlg.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

// Checks that the new layer dialog keeps name, opacity and blend mode the same in its setters, its
// getters and the child widgets behind them. The tests reach those widgets with findChild and
// their object names, so the names in the dialog are part of what is tested. A _data slot supplies
// the rows for the slot of the same name, which reads them with QFETCH. Each test builds its own
// dialog, so no state passes from one to the next.
class tst_NewLayerDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void blendModesAreTheStoredNumbers()
    {
        // The order matters as much as the names, because a mode is passed as its index in this
        // list: 12 selects the thirteenth entry, "Addition". Inserting or moving a name would
        // change what the other numbers mean.
        const QStringList modes = VNGUI::GetSupportedBlendingModes();
        QCOMPARE(modes, QStringList({"Normal", "Multiply", "Screen", "Overlay", "Difference", "Exclusion",
                                     "Lighten colours", "Darken colours", "Soft light", "Hard light",
                                     "Color dodge", "Color burn", "Addition"}));
        VNNewLayerDlg dialog;
        auto* combo = dialog.findChild<KLCommonComboBox*>(QStringLiteral("m_pBlendCombo"));
        QVERIFY(combo);
        QCOMPARE(combo->count(), modes.size());
        QCOMPARE(dialog.GetBlendMode(), 0u);
        dialog.SetBlendMode(12);
        QCOMPARE(combo->currentText(), QStringLiteral("Addition"));
        QCOMPARE(dialog.GetBlendMode(), 12u);
        // An empty combo box has the current index -1; the getter has to give 0 then, not -1
        // turned into a huge unsigned number.
        combo->clear();
        QCOMPARE(dialog.GetBlendMode(), 0u);
    }

    void opacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("read");
        // 0.125 is 12.5 percent and rounds up to 13, so 0.13 is read back: opacity is kept in
        // whole percents only.
        QTest::newRow("an eighth") << 0.125 << 13 << 0.13;
        QTest::newRow("opaque") << 1.0 << 100 << 1.0;
        QTest::newRow("clear") << 0.0 << 0 << 0.0;
        QTest::newRow("just below a half step") << 0.994 << 99 << 0.99;
    }
    void opacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, shown);
        QFETCH(double, read);
        VNNewLayerDlg dialog;
        dialog.SetOpacity(opacity);
        QCOMPARE(dialog.findChild<QSlider*>(QStringLiteral("m_pOpacitySlider"))->value(), shown);
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpinBox"))->value(), shown);
        // QCOMPARE compares doubles with a tolerance, so 13 / 100 need not match 0.13 to the last
        // bit.
        QCOMPARE(dialog.GetOpacity(), read);
    }

    void form()
    {
        VNNewLayerDlg dialog;
        QCOMPARE(dialog.GetName(), QString());
        QCOMPARE(dialog.GetOpacity(), 1.0);
        dialog.SetName(QStringLiteral("Layer 4"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("m_pNameEdit"));
        // SetName also selects the whole text, so typing replaces the proposed name.
        QCOMPARE(edit->selectedText(), QStringLiteral("Layer 4"));
        QCOMPARE(dialog.GetName(), QStringLiteral("Layer 4"));

        auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpinBox"));
        auto* slider = dialog.findChild<QSlider*>(QStringLiteral("m_pOpacitySlider"));
        QCOMPARE(spin->suffix(), QStringLiteral("%"));
        // Only the spin box is set here; the slider has to follow it.
        spin->setValue(42);
        QCOMPARE(slider->value(), 42);
        QCOMPARE(dialog.GetOpacity(), 0.42);

        auto* combo = dialog.findChild<KLCommonComboBox*>(QStringLiteral("m_pBlendCombo"));
        QCOMPARE(combo->focusPolicy(), Qt::NoFocus);
        QCOMPARE(combo->maxVisibleItems(), 30);
        const QStringList labels{QStringLiteral("m_pNameLbl"), QStringLiteral("m_pOpacityLbl"),
                                 QStringLiteral("m_pModeLbl")};
        const QStringList texts{QStringLiteral("Name:"), QStringLiteral("Opacity:"), QStringLiteral("Mode:")};
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(dialog.findChild<QLabel*>(labels[i])->text(), texts[i]);
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
        QCOMPARE(buttons->orientation(), Qt::Vertical);
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The focus chain also holds widgets that refuse focus, so this passes only if nothing at
        // all sits between the name and the spin box.
        QCOMPARE(edit->nextInFocusChain(), static_cast<QWidget*>(spin));
    }

    void exec_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << 1;
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << 0;
    }
    void exec()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        VNNewLayerDlg dialog;
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
        // Exec blocks in its own event loop, so the click is queued beforehand and runs once that
        // loop turns.
        QTimer::singleShot(0, buttons, [buttons, button] {
            buttons->button(QDialogButtonBox::StandardButton(button))->click();
        });
        QCOMPARE(dialog.Exec(), result);
    }
};

VARNEX_TEST_MAIN(tst_NewLayerDlg)
#include "tst_newlayerdlg.moc"
