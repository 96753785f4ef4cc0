// The text tool's option bar: the size field's validator, the tidy size
// list, the family and size as the tool sets them, the font it builds, the
// colour button, the form's first state, the defaults read without stored
// values, and a bar without a document.
#include "OToolBoxButton.h"
#include "TextToolTestSupport.h"
#include "VNActivateAction.h"

#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

namespace
{
// Gives the whole list in row order, so one comparison checks texts, order and count together.
QStringList TextBarItems(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Renders the icon at the button's own icon size and samples one pixel inside it. Pixel (8, 8)
// exists only if that size is at least 9 by 9, so colourButton checks for 16 by 16 before it calls
// this.
QRgb TextBarIconColour(QToolButton* button)
{
    return button->icon().pixmap(button->iconSize()).toImage().pixel(8, 8);
}

// The row numbers count as well as the texts: familyAndSize expects 100 in row 4 and firstState
// expects 300 in row 8. Adding or moving a preset means changing those figures too.
const QStringList kTextBarPresets{"10", "20", "30", "50", "100", "150", "200", "250", "300"};
} // namespace

class tst_TextToolBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TextToolTest::UseDejaVuSans(); }
    // The validator and font rows share one bench; no other bench may live
    // beside it (both hold the application's managers).
    void init()
    {
        // Qt Test calls init before each data row, and this name carries no row tag, so the rows
        // of one function all look alike here. QByteArray makes the comparisons below go by
        // content, not by pointer.
        const QByteArray function = QTest::currentTestFunction();
        // Any other test drops the shared bench here, before its body builds a local one. The two
        // data tests keep the bench they find, so control states carry over from row to row.
        if (function != "sizeValidator" && function != "buildFont")
            m_bench.reset();
        else if (!m_bench)
            m_bench.reset(new TextToolTest::TextBench);
    }
    // Drops the bench after the last test instead of leaving it to the destruction of the test
    // object.
    void cleanupTestCase() { m_bench.reset(); }

    // The rows sit on the edges: 0 and 301 just outside the range, 1 and 300 its ends, 9 to 10 and
    // 99 to 100 where the number of digits changes. "07" is in range as a number but is refused
    // for its leading zero.
    void sizeValidator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("301") << "301" << false;
        QTest::newRow("07") << "07" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("9") << "9" << true;
        QTest::newRow("10") << "10" << true;
        QTest::newRow("99") << "99" << true;
        QTest::newRow("100") << "100" << true;
        QTest::newRow("299") << "299" << true;
        QTest::newRow("300") << "300" << true;
    }
    void sizeValidator()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const QValidator* validator = m_bench->Bar<QComboBox>("m_pFontSize")->lineEdit()->validator();
        QVERIFY(validator);
        QString input = text;
        // validate() takes the text and cursor by non-const reference and may change them, hence
        // the local copies. The cursor stands at the end, as after typing.
        int position = input.size();
        const QValidator::State state = validator->validate(input, position);
        QCOMPARE(state == QValidator::Acceptable, taken);
        // Refused text has to be Invalid, not just Intermediate. A line edit blocks a keystroke
        // that makes its text Invalid but lets Intermediate text stand, so after "30" a further 1
        // cannot be typed.
        if (!taken)
            QCOMPARE(state, QValidator::Invalid);
    }

    // Typing 36, finishing, then 48 and finishing leaves the presets and 48.
    void typedSizesAreTidied()
    {
        TextToolTest::TextBench bench;
        bench.tool->GetToolBar()->show();
        auto* size = bench.Bar<QComboBox>("m_pFontSize");
        for (const char* typed : {"36", "48"})
        {
            // Typed keys are inserted into the text already there, so without the clear the second
            // round would add 48 to the 36 of the first.
            size->lineEdit()->clear();
            QTest::keyClicks(size->lineEdit(), QLatin1String(typed));
            // A line edit with a validator reports Return as finished only when its text is
            // acceptable, which both sizes are.
            QTest::keyClick(size->lineEdit(), Qt::Key_Return);
        }
        // 48 goes behind the nine presets, in row 9, and is not sorted in between 30 and 50. The
        // 36 finished before it has to be gone, so only the latest typed size stays.
        QCOMPARE(TextBarItems(size), kTextBarPresets + QStringList{"48"});
        QCOMPARE(size->currentText(), QStringLiteral("48"));
    }

    void familyAndSize()
    {
        TextToolTest::TextBench bench;
        auto* family = bench.Bar<QComboBox>("m_pFontFamily");
        auto* size = bench.Bar<QComboBox>("m_pFontSize");
        QCOMPARE(family->count(), QFontDatabase().families().size());
        // Each row carries its family name as item data too, and the other checks read the choice
        // through currentData().
        QCOMPARE(family->itemData(0).toString(), family->itemText(0));

        bench.tool->SetFontFamily(QStringLiteral("DejaVu Sans"));
        QCOMPARE(family->currentData().toString(), QStringLiteral("DejaVu Sans"));
        // An unknown family selects row 0; the earlier choice is not kept.
        bench.tool->SetFontFamily(QStringLiteral("No Such Family"));
        QCOMPARE(family->currentIndex(), 0);
        // Starts again from a known family. The lookup minds case, so the lower-case spelling
        // counts as unknown and also ends in row 0.
        bench.tool->SetFontFamily(QStringLiteral("DejaVu Sans"));
        bench.tool->SetFontFamily(QStringLiteral("dejavu sans"));
        QCOMPARE(family->currentIndex(), 0);

        // The application font's size is no preset: it shows as text only.
        bench.tool->LoadSettings();
        // Index -1 together with a text is how an editable combo box shows a value that has no
        // row.
        QCOMPARE(size->currentIndex(), -1);
        QCOMPARE(size->currentText(), QStringLiteral("9"));
        bench.tool->SetFontSize(100);
        QCOMPARE(size->currentIndex(), 4);
        bench.tool->SetFontSize(48);
        QCOMPARE(size->currentIndex(), -1);
        QCOMPARE(size->currentText(), QStringLiteral("48"));
        // Sizes set through the tool never join the list, whereas a 48 typed by the user does, as
        // typedSizesAreTidied shows.
        QCOMPARE(TextBarItems(size), kTextBarPresets);
    }

    // The bits column packs the style buttons: 1 bold, 2 italic, 4 underline, 8 strike-out. So 6
    // is 2 + 4, italic and underline, and 15 is all four. Weights 50 and 75 are normal and bold on
    // QFont's scale.
    void buildFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::newRow("plain") << "DejaVu Sans" << "36" << 0 << 36 << 50 << false << false << false;
        QTest::newRow("bold") << "DejaVu Serif" << "300" << 1 << 300 << 75 << false << false << false;
        QTest::newRow("italic underline") << "DejaVu Sans" << "12" << 6 << 12 << 50 << true << true << false;
        QTest::newRow("all four") << "DejaVu Sans Mono" << "1" << 15 << 1 << 75 << true << true << true;
        // No size: the default font's stays.
        QTest::newRow("no size") << "DejaVu Sans" << "" << 8 << QFont().pointSize() << 50 << false << false << true;
    }
    void buildFont()
    {
        QFETCH(QString, family);
        QFETCH(QString, size);
        QFETCH(int, bits);
        QFETCH(int, pointSize);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        TextToolTest::TextBench& bench = *m_bench;
        // The controls are set while the bar is disconnected, and it is connected again at the end
        // because the next row uses the same bench.
        bench.tool->DisconnectToolBar();
        bench.tool->SetFontFamily(family);
        // This sets only the text and picks no row, so BuildFont has to work from the text: 36, 12
        // and 1 are no presets. It also gets past the validator, which lets the empty size in.
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(size);
        // All four buttons are written in each row, on or off, so nothing checked by an earlier
        // row remains on the shared bench.
        bench.Bar<QToolButton>("m_pBold")->setChecked(bits & 1);
        bench.Bar<QToolButton>("m_pItalic")->setChecked(bits & 2);
        bench.Bar<QToolButton>("m_pUnderline")->setChecked(bits & 4);
        bench.Bar<QToolButton>("m_pStrikeThrough")->setChecked(bits & 8);
        const QFont font = bench.tool->BuildFont();
        // Compared with the row the bar settled on, not with the family asked for, so the check
        // also holds where that family is not installed and row 0 was taken.
        QCOMPARE(font.family(), bench.Bar<QComboBox>("m_pFontFamily")->currentData().toString());
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.weight(), weight);
        QCOMPARE(font.style() == QFont::StyleItalic, italic);
        QCOMPARE(font.underline(), underline);
        QCOMPARE(font.strikeOut(), strikeOut);
        bench.tool->ConnectToolBar();
    }

    // The colour starts transparent, so the first colour set paints the
    // button; the same colour again leaves it alone.
    void colourButton()
    {
        TextToolTest::TextBench bench;
        auto* button = bench.Bar<QToolButton>("m_pColorButton");
        QCOMPARE(button->iconSize(), QSize(16, 16));
        // Black is on the button before this test sets any colour, so the first painting took
        // place while the bench was built.
        QCOMPARE(TextBarIconColour(button), QColor(Qt::black).rgba());
        // The key tells whether the icon was replaced. The pixel cannot, since black painted over
        // black looks the same.
        const qint64 key = button->icon().cacheKey();
        bench.tool->SetTextColor(Qt::black);
        QCOMPARE(button->icon().cacheKey(), key);
        bench.tool->SetTextColor(QColor(255, 0, 0));
        QCOMPARE(TextBarIconColour(button), QColor(255, 0, 0).rgba());
    }

    // The bar and button as built, and the defaults when nothing is stored.
    void firstState()
    {
        TextToolTest::TextBench bench;
        QWidget* bar = bench.tool->GetToolBar();
        QCOMPARE(bar->objectName(), QStringLiteral("TextToolBarWidget"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Text toolbar"));
        // isHidden() is true only for a widget hidden on its own account. The bar has not been
        // shown here, so isVisible() would be false for all its buttons and prove nothing.
        QVERIFY(bench.Bar<QToolButton>("m_pStrikeThrough")->isHidden());
        QVERIFY(bench.Bar<QToolButton>("m_pCommitBtn")->isHidden());
        QVERIFY(bench.Bar<QToolButton>("m_pCancelBtn")->isHidden());
        QVERIFY(!bench.Bar<QToolButton>("m_pWarp")->isEnabled());
        QCOMPARE(TextBarItems(bench.Bar<QComboBox>("m_pFontSize")).mid(0, 9), kTextBarPresets);
        QCOMPARE(bench.Bar<QComboBox>("m_pFontSize")->itemData(8).toInt(), 300);

        QCOMPARE(bench.tool->GetToolButtonPosition(), 14);
        OToolBoxButton* button = bench.tool->GetToolButton();
        QVERIFY(button);
        QCOMPARE(button->defaultAction()->text(), QStringLiteral("Text tool"));
        QVERIFY(button->defaultAction()->isCheckable());

        // Nothing stored (no application object): the defaults.
        QCOMPARE(bench.Bar<QComboBox>("m_pFontFamily")->currentData().toString(), QFont().family());
        // The expected values come from a default QFont, so this check does not depend on which
        // font the application uses.
        QCOMPARE(bench.Bar<QComboBox>("m_pFontSize")->currentText(), QString::number(QFont().pointSize()));
        for (const char* name : {"m_pBold", "m_pItalic", "m_pUnderline", "m_pStrikeThrough"})
            QVERIFY(!bench.Bar<QToolButton>(name)->isChecked());
        QVERIFY(bench.Bar<QCheckBox>("m_pAliasing")->isChecked());
        // Nothing is compared afterwards: the check is that saving returns normally with no
        // application object.
        bench.tool->SaveSettings();

        // A tool not yet set up has no bar and reads nothing.
        TextToolPrivate bare(nullptr);
        // Both calls have to return without a bar to read from or write to, and the null getters
        // below show that they did not create one.
        bare.LoadSettings();
        bare.SaveSettings();
        QVERIFY(!bare.GetToolBar());
        QVERIFY(!bare.GetToolButton());
    }

    // Without a document the bar's controls change nothing and fail nothing.
    void noDocument()
    {
        TextToolTest::TextBench bench;
        bench.Retarget(nullptr);
        // Bold starts off and aliasing starts on, as firstState checks, so both calls are real
        // changes and send their signals. Setting a button to the state it already has sends none.
        bench.Bar<QToolButton>("m_pBold")->setChecked(true);
        bench.Bar<QCheckBox>("m_pAliasing")->setChecked(false);
        bench.Bar<QComboBox>("m_pFontSize")->setEditText(QStringLiteral("50"));
        bench.Bar<QComboBox>("m_pFontFamily")->setCurrentIndex(1);
        bench.tool->OnWarp();
        bench.tool->OnCommit();
        bench.tool->OnCancel();
        QVERIFY(!bench.tool->IsEditing());
        // The bar still serves as the source of the font without a document: the 50 set above
        // reaches BuildFont.
        QCOMPARE(bench.tool->BuildFont().pointSize(), 50);
    }

private:
    // Null except during the rows of sizeValidator and buildFont; init decides.
    std::unique_ptr<TextToolTest::TextBench> m_bench;
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
VARNEX_TEST_MAIN(tst_TextToolBar)
#include "tst_texttoolbar.moc"
