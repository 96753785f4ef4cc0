// The font dialog: the font shown from its weight, style and size, the size
// field with its one entered size, family lookup and the font read back.
#include "GuiTestFonts.h"
#include "KLCommonComboBox.h"
#include "KLFontDialog.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtTest/QtTest>

namespace FontDialogTest
{
// Opens the font dialog from no font or from a given QFont, changes it through its setters or
// typed keys, and checks both the child widgets and the values read back. The helpers here find
// those widgets by object name, so renaming a member's object name in the dialog makes the lookups
// return null. Each test builds its own dialog on the stack, so none depends on another's state.
// Functions ending in _data fill the table that the test of the same name runs through, row by
// row.
KLCommonComboBox* Sizes(KLFontDialog& dialog)
{
    return dialog.findChild<KLCommonComboBox*>(QStringLiteral("m_pFontSize"));
}

KLCommonComboBox* Families(KLFontDialog& dialog)
{
    return dialog.findChild<KLCommonComboBox*>(QStringLiteral("m_pFontFamily"));
}

// Keeps the box's order, so comparing the result with a list also catches moved or repeated
// entries.
QStringList Texts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Types like a user, with key events instead of setText, and ends with Return to complete the
// entry. The size box must be editable, since lineEdit() is null otherwise; form() checks that it
// is.
void Enter(KLFontDialog& dialog, const QString& text)
{
    QLineEdit* edit = Sizes(dialog)->lineEdit();
    // Typed characters are inserted into what the field already holds, so without this a 7 would
    // join the preset 10 instead of replacing it.
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Order matters: form() expects 100 at index 4 and setFontSize() expects 150 at index 5.
const QStringList kPresets = {"10", "20", "30", "50", "100", "150", "200", "250", "300"};
} // namespace FontDialogTest

class tst_FontDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
    }

    void form()
    {
        KLFontDialog dialog(nullptr);
        KLCommonComboBox* families = FontDialogTest::Families(dialog);
        KLCommonComboBox* sizes = FontDialogTest::Sizes(dialog);
        QVERIFY(families && sizes);
        QCOMPARE(FontDialogTest::Texts(sizes), FontDialogTest::kPresets);
        // The item data carries the size as a number, which is what the findData lookup in
        // sizeWithoutPresetAccepted() relies on.
        QCOMPARE(sizes->itemData(4).toInt(), 100);
        QVERIFY(sizes->isEditable());
        QCOMPARE(families->count(), QFontDatabase().families().size());
        QCOMPARE(families->currentIndex(), 0);
        // With no font given, the dialog starts on the first family and, below, on the first
        // preset, 10.
        QCOMPARE(dialog.GetFontFamily(), QFontDatabase().families().value(0));
        QCOMPARE(dialog.GetFontSize(), 10);
        QCOMPARE(families->toolTip(), QStringLiteral("Font"));
        QCOMPARE(sizes->toolTip(), QStringLiteral("Size"));
        const QStringList toggles = {"m_pBold", "m_pItalic", "m_pUnderline"};
        const QStringList texts = {"B", "I", "U"};
        // The two lists run in parallel: the name at index i belongs to the label at index i.
        for (int i = 0; i < toggles.size(); ++i) {
            auto* toggle = dialog.findChild<QToolButton*>(toggles.at(i));
            QVERIFY(toggle);
            QCOMPARE(toggle->text(), texts.at(i));
            QVERIFY(toggle->isCheckable());
            QVERIFY(!toggle->isChecked());
        }
        QVERIFY(dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox")));
    }

    // The toggle turns on between weights 57 and 58. Reading back keeps just the two states, 50
    // for normal and 75 for bold, so 99 returns as 75 and 25 as 50.
    void shownFont_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("returnedWeight");
        QTest::newRow("weight 57") << 57 << false << false << false << 50;
        QTest::newRow("weight 58") << 58 << false << false << true << 75;
        QTest::newRow("weight 99 italic") << 99 << true << false << true << 75;
        QTest::newRow("weight 25 underlined") << 25 << false << true << false << 50;
    }

    void shownFont()
    {
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, bold);
        QFETCH(int, returnedWeight);
        QFont font(QStringLiteral("DejaVu Sans"), 20);
        // Weights here are on the 0 to 99 scale, where QFont::Normal is 50 and QFont::Bold is 75.
        font.setWeight(weight);
        font.setItalic(italic);
        font.setUnderline(underline);
        KLFontDialog dialog(font, nullptr);
        QCOMPARE(dialog.GetBold(), bold);
        QCOMPARE(dialog.GetItalic(), italic);
        QCOMPARE(dialog.GetUnderline(), underline);
        QCOMPARE(dialog.GetFontFamily(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(dialog.GetFontSize(), 20);
        const QFont selected = dialog.GetSelectedFont();
        // The weight is derived from the Bold toggle, not carried over from the font passed in, so
        // it can differ from `weight`.
        QCOMPARE(selected.weight(), returnedWeight);
        QCOMPARE(selected.style(), italic ? QFont::StyleItalic : QFont::StyleNormal);
        QCOMPARE(selected.underline(), underline);
        QCOMPARE(selected.pointSize(), 20);
        QCOMPARE(selected.family(), QStringLiteral("DejaVu Sans"));
    }

    // A size outside the presets has to survive being shown and accepted, although no list entry
    // stands for it.
    void sizeWithoutPresetAccepted()
    {
        KLFontDialog dialog(QFont(QStringLiteral("DejaVu Sans"), 12), nullptr);
        KLCommonComboBox* sizes = FontDialogTest::Sizes(dialog);
        QCOMPARE(sizes->currentText(), QStringLiteral("12"));
        // 12 is shown as text alone: no item has it as data, and the list keeps its nine presets.
        QCOMPARE(sizes->findData(12), -1);
        QCOMPARE(FontDialogTest::Texts(sizes), FontDialogTest::kPresets);
        // Exec() blocks until the dialog closes, so the click is queued first. The zero timer
        // fires once the dialog's own event loop runs, when the dialog is already the active modal
        // widget.
        QTimer::singleShot(0, this, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            auto* box = modal->findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"));
            QVERIFY(box);
            box->button(QDialogButtonBox::Ok)->click();
        });
        // 1 is the value of QDialog::Accepted, so the OK button ended the dialog.
        QCOMPARE(dialog.Exec(), 1);
        QCOMPARE(dialog.GetSelectedFont().pointSize(), 12);
    }

    // A preset moves the index with it: 150 is entry 5. For 42 the index stays at 0 while the text
    // reads 42, so the index alone doesn't tell the size.
    void setFontSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("currentIndex");
        QTest::addColumn<QString>("text");
        QTest::newRow("preset") << 150 << 5 << "150";
        QTest::newRow("not a preset") << 42 << 0 << "42";
    }

    void setFontSize()
    {
        QFETCH(int, size);
        QFETCH(int, currentIndex);
        QFETCH(QString, text);
        KLFontDialog dialog(nullptr);
        dialog.SetFontSize(size);
        QCOMPARE(FontDialogTest::Sizes(dialog)->currentIndex(), currentIndex);
        QCOMPARE(FontDialogTest::Sizes(dialog)->currentText(), text);
        QCOMPARE(dialog.GetFontSize(), size);
        // Setting a size from code adds no entry, unlike typing one as in enteredSizes().
        QCOMPARE(FontDialogTest::Sizes(dialog)->count(), 9);
    }

    // `extra` is what the list holds beyond the presets. One typed size is kept at most, so 7, 8,
    // 499 leaves 499 alone. A preset adds nothing, and 5 and 501 get no entry although they are
    // still read back as the size.
    void enteredSizes_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("size");
        QTest::newRow("7 then 9") << QStringList({"7", "9"}) << QStringList({"9"}) << 9;
        QTest::newRow("one entry") << QStringList({"44"}) << QStringList({"44"}) << 44;
        QTest::newRow("a preset") << QStringList({"30"}) << QStringList() << 30;
        QTest::newRow("below 6") << QStringList({"5"}) << QStringList() << 5;
        QTest::newRow("above 500") << QStringList({"501"}) << QStringList() << 501;
        QTest::newRow("three entries") << QStringList({"7", "8", "499"}) << QStringList({"499"}) << 499;
    }

    void enteredSizes()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, extra);
        QFETCH(int, size);
        KLFontDialog dialog(nullptr);
        dialog.show();
        // The keys are sent once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const QString& entry : entries)
            FontDialogTest::Enter(dialog, entry);
        // The kept entry comes after 300 and is not sorted in: typing 7 and then 9 gives the nine
        // presets followed by 9.
        QCOMPARE(FontDialogTest::Texts(FontDialogTest::Sizes(dialog)), FontDialogTest::kPresets + extra);
        // The size is always the field's text.
        QCOMPARE(dialog.GetFontSize(), size);
        dialog.Reject();
    }

    // The lookup is case-sensitive: "dejavu sans" counts as not found, just like an unknown or an
    // empty name.
    void family_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("found");
        QTest::newRow("exact") << "DejaVu Sans" << true;
        QTest::newRow("other case") << "dejavu sans" << false;
        QTest::newRow("unknown") << "No Such Family 1234" << false;
        QTest::newRow("empty") << "" << false;
    }

    void family()
    {
        QFETCH(QString, family);
        QFETCH(bool, found);
        KLFontDialog dialog(nullptr);
        // Selecting a known family first means that a failed lookup has to move the selection back
        // to 0, not merely leave it alone, unless this family is itself the first.
        dialog.SetFontFamily(QStringLiteral("DejaVu Sans"));
        dialog.SetFontFamily(family);
        // A failed lookup is checked by index, because which family comes first depends on the
        // fonts installed.
        if (found)
            QCOMPARE(dialog.GetFontFamily(), family);
        else
            QCOMPARE(FontDialogTest::Families(dialog)->currentIndex(), 0);
    }

    // Switches the styles on and then off again, so both directions reach the returned font.
    void toggles()
    {
        KLFontDialog dialog(nullptr);
        dialog.SetBold(true);
        dialog.SetItalic(true);
        dialog.SetUnderline(true);
        QVERIFY(dialog.GetBold() && dialog.GetItalic() && dialog.GetUnderline());
        QFont font = dialog.GetSelectedFont();
        QCOMPARE(font.weight(), 75);
        QCOMPARE(font.style(), QFont::StyleItalic);
        QVERIFY(font.underline());
        dialog.SetBold(false);
        dialog.SetItalic(false);
        // GetSelectedFont() returns a QFont by value, so the earlier one doesn't follow the
        // toggles and must be fetched again.
        font = dialog.GetSelectedFont();
        QCOMPARE(font.weight(), 50);
        QCOMPARE(font.style(), QFont::StyleNormal);
    }

    // An empty field reads as size 0, which QFont doesn't accept as a point size. The returned
    // font must still have a positive size; which one is left open here.
    void emptySizeFallsBack()
    {
        KLFontDialog dialog(nullptr);
        FontDialogTest::Sizes(dialog)->lineEdit()->clear();
        QCOMPARE(dialog.GetFontSize(), 0);
        QVERIFY(dialog.GetSelectedFont().pointSize() > 0);
    }
};

VARNEX_TEST_MAIN(tst_FontDialog)
#include "tst_fontdialog.moc"
