// The file naming dialog and its part editor: the example built from the
// three parts and both separators (also beside empty parts), numbers padded
// or written in full, the rows each type shows, the separator lookup, parts
// that name no part, the template names and a size hint that keeps still.
#include "GuiTestFonts.h"
#include "KLFileNamingDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

namespace
{
using NamingSettings = KLBatchOutputSettings;

// The label is found by its object name, so the string has to match the name the dialog gives it;
// findChild returns null for a name it does not know.
QString NamingExample(const KLFileNamingDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("m_pExampleString"))->text();
}

// One part's editor, seen as a plain widget.
QWidget* NamingEditor(const KLFileNamingDialog& dialog, const char* name)
{
    // Plain QWidget is enough here: the tests reach the fields through findChild and the
    // DataChanged signal through its string form, so the editor's own class is not needed.
    return dialog.findChild<QWidget*>(QLatin1String(name));
}

QComboBox* NamingSeparatorCombo(const KLFileNamingDialog& dialog, const char* name)
{
    return dialog.findChild<QComboBox*>(QLatin1String(name));
}
} // namespace

// The tests build their own dialogs and share no members, so their order does not matter. They
// drive a dialog through its setters and read the example label straight afterwards without
// running an event loop, so the label has to be rebuilt inside the setter call.
class tst_FileNamingDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void freshDialog()
    {
        KLFileNamingDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File naming"));
        // Three parts of the type OriginalName with empty separators run together without a gap,
        // and the format of a fresh dialog is jpeg.
        QCOMPARE(NamingExample(dialog), QStringLiteral("OriginalNameOriginalNameOriginalName.jpeg"));
        QCOMPARE(dialog.GetPrefixSeparator(), QString());
        QCOMPARE(dialog.GetSuffixSeparator(), QString());
        for (int part = 0; part < 3; ++part)
        {
            QCOMPARE(dialog.GetType(NamingSettings::NamingPart(part)), NamingSettings::OriginalName);
            QCOMPARE(dialog.GetStartNumber(NamingSettings::NamingPart(part)), 0);
            QCOMPARE(dialog.GetDigitsCount(NamingSettings::NamingPart(part)), 1);
            QCOMPARE(dialog.GetCustomString(NamingSettings::NamingPart(part)), QString());
        }
        const QComboBox* separators = NamingSeparatorCombo(dialog, "m_pPrefixSeparator");
        QCOMPARE(separators->count(), 4);
        const QStringList texts = {"Empty", "Underline", "Dot", "Dash"};
        const QStringList values = {"", "_", ".", "-"};
        for (int i = 0; i < 4; ++i)
        {
            QCOMPARE(separators->itemText(i), texts.at(i));
            // The value sits beside the visible text under its own item role: 257 is Qt::UserRole
            // + 1, while itemData called without a role reads Qt::UserRole, which is 256.
            QCOMPARE(separators->itemData(i, 257).toString(), values.at(i));
        }
    }

    // The list in "types" holds the template numbers for prefix, middle and suffix in that order;
    // templateNames_data shows which number is which template.
    void example_data()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("prefixSeparator");
        QTest::addColumn<QString>("suffixSeparator");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Start 7 padded to 3 digits gives 007, then "_", the original name, "-" and today's date.
        // The format is appended as it was given, so JPEG stays in capitals.
        QTest::newRow("number, original, date") << QList<int>{1, 0, 2} << 7 << 3 << QString() << "_"
                                                << "-"
                                                << "JPEG" << QStringLiteral("007_OriginalName-%1.JPEG").arg(today);
        // Separators stay even when the parts beside them are empty: nothing, ".", nothing, ".",
        // nothing and then ".png" make three dots.
        QTest::newRow("all empty with dots") << QList<int>{5, 5, 5} << 0 << 1 << QString() << "."
                                             << "."
                                             << "png"
                                             << "...png";
        // The digits count is a minimum width, not a limit: 12345 with 3 digits is written in full
        // and not cut to 123 or 345.
        QTest::newRow("number longer than its digits")
            << QList<int>{5, 1, 5} << 12345 << 3 << QString() << "" << "" << "tif" << "12345.tif";
        QTest::newRow("custom between empties")
            << QList<int>{5, 4, 5} << 0 << 1 << "holiday" << "-" << "_" << "jpeg" << "-holiday_.jpeg";
    }

    void example()
    {
        QFETCH(QList<int>, types);
        QFETCH(int, start);
        QFETCH(int, digits);
        QFETCH(QString, custom);
        QFETCH(QString, prefixSeparator);
        QFETCH(QString, suffixSeparator);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        KLFileNamingDialog dialog;
        // SetFormat does not rebuild the example by itself, as formatShowsWithTheNextChange pins
        // down. Set first, the format reaches the label with the changes that follow.
        dialog.SetFormat(format);
        for (int part = 0; part < 3; ++part)
        {
            const auto which = NamingSettings::NamingPart(part);
            dialog.SetType(which, NamingSettings::NamingTemplate(types.at(part)));
            // The text, start number and digits go to all three parts whatever their type. In the
            // row with types 5, 4, 5 "holiday" must therefore appear once, since the empty parts
            // ignore their stored text.
            dialog.SetCustomString(which, custom);
            dialog.SetStartNumber(which, start);
            dialog.SetDigitsCount(which, digits);
        }
        dialog.SetPrefixSeparator(prefixSeparator);
        dialog.SetSuffixSeparator(suffixSeparator);
        QCOMPARE(NamingExample(dialog), expected);
        QCOMPARE(dialog.GetPrefixSeparator(), prefixSeparator);
        QCOMPARE(dialog.GetSuffixSeparator(), suffixSeparator);
    }

    void timeExample()
    {
        KLFileNamingDialog dialog;
        dialog.SetType(NamingSettings::Prefix, NamingSettings::NoText);
        dialog.SetType(NamingSettings::Middle, NamingSettings::CurrentTime);
        // Taken between the last two changes on purpose: setting the suffix rebuilds the example,
        // so the time shown was read after this moment.
        const QTime before = QTime::currentTime();
        dialog.SetType(NamingSettings::Suffix, NamingSettings::NoText);
        const QString example = NamingExample(dialog);
        // The anchors make sure the two empty parts leave nothing around the time; the next step
        // can then take the first 8 characters, hh-mm-ss, as the whole time.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d\\.jpeg$")).match(example).hasMatch(),
                 qPrintable(example));
        const QTime shown = QTime::fromString(example.left(8), QStringLiteral("hh-mm-ss"));
        // The second condition covers a run across midnight: from 23:59:59 to 00:00:01 secsTo
        // gives -86398, which is two seconds of real time, as a day has 86400.
        QVERIFY(qAbs(before.secsTo(shown)) <= 2 || qAbs(before.secsTo(shown)) >= 86398);
    }

    void formatShowsWithTheNextChange()
    {
        KLFileNamingDialog dialog;
        dialog.SetFormat(QStringLiteral("PNG"));
        // The new format is stored but the label still shows the old one; the separator set next
        // rebuilds the text and brings both changes in together.
        QCOMPARE(NamingExample(dialog), QStringLiteral("OriginalNameOriginalNameOriginalName.jpeg"));
        dialog.SetPrefixSeparator(QStringLiteral("_"));
        QCOMPARE(NamingExample(dialog), QStringLiteral("OriginalName_OriginalNameOriginalName.PNG"));
    }

    void unknownSeparator_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::newRow("plus") << "+";
        // The lookup needs the whole value to match, so a doubled underline is not taken for the
        // single one.
        QTest::newRow("two underlines") << "__";
        QTest::newRow("space") << " ";
    }

    void unknownSeparator()
    {
        QFETCH(QString, separator);
        KLFileNamingDialog dialog;
        // A known separator goes in first, so the test shows that an unknown one clears the
        // earlier choice and does not leave it standing. The suffix starts from its default
        // instead.
        dialog.SetPrefixSeparator(QStringLiteral("-"));
        dialog.SetPrefixSeparator(separator);
        dialog.SetSuffixSeparator(separator);
        // Index -1 means that no entry is selected, which is not the same as the entry "Empty" at
        // index 0, although the getters return an empty string for both.
        QCOMPARE(NamingSeparatorCombo(dialog, "m_pPrefixSeparator")->currentIndex(), -1);
        QCOMPARE(NamingSeparatorCombo(dialog, "m_pSuffixSeparator")->currentIndex(), -1);
        QCOMPARE(dialog.GetPrefixSeparator(), QString());
        QCOMPARE(dialog.GetSuffixSeparator(), QString());
        QCOMPARE(NamingExample(dialog), QStringLiteral("OriginalNameOriginalNameOriginalName.jpeg"));
    }

    // The valid parts are 0 to 2, so -1 and 3 lie just outside on either side and 9 lies further
    // off.
    void partsOutsideTheThreeSetNothing_data()
    {
        QTest::addColumn<int>("part");
        QTest::newRow("-1") << -1;
        QTest::newRow("3") << 3;
        QTest::newRow("9") << 9;
    }

    void partsOutsideTheThreeSetNothing()
    {
        QFETCH(int, part);
        KLFileNamingDialog dialog;
        const auto which = NamingSettings::NamingPart(part);
        dialog.SetType(which, NamingSettings::CustomText);
        dialog.SetCustomString(which, QStringLiteral("x"));
        dialog.SetStartNumber(which, 5);
        dialog.SetDigitsCount(which, 4);
        // For a part that does not exist the getters answer with the same values a fresh part has:
        // original name, empty text, start 0 and 1 digit.
        QCOMPARE(dialog.GetType(which), NamingSettings::OriginalName);
        QCOMPARE(dialog.GetCustomString(which), QString());
        QCOMPARE(dialog.GetStartNumber(which), 0);
        QCOMPARE(dialog.GetDigitsCount(which), 1);
        // The real parts are read too, so that an index clamped or wrapped onto one of them would
        // be noticed.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog.GetType(NamingSettings::NamingPart(i)), NamingSettings::OriginalName);
    }

    // Numbers without a template give an empty string, just as the template for no text does, so a
    // caller cannot tell the two apart by the name.
    void templateNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("original") << 0 << "original name";
        QTest::newRow("number") << 1 << "number";
        QTest::newRow("date") << 2 << "date";
        QTest::newRow("time") << 3 << "time";
        QTest::newRow("custom") << 4 << "custom";
        QTest::newRow("empty") << 5 << "";
        QTest::newRow("9") << 9 << "";
        QTest::newRow("-1") << -1 << "";
    }

    void templateNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(KLFileNamingDialog::GetString(NamingSettings::NamingTemplate(type)), name);
    }

    void rowsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("numberRows");
        QTest::addColumn<bool>("customEdit");
        for (int type = 0; type < 6; ++type)
            QTest::addRow("type %d", type) << type << (type == 1) << (type == 4);
    }

    void rowsByType()
    {
        QFETCH(int, type);
        QFETCH(bool, numberRows);
        QFETCH(bool, customEdit);
        KLFileNamingDialog dialog;
        QWidget* editor = NamingEditor(dialog, "m_pSuffix");
        // Going through the number and the custom type first brings up both sets of rows, so the
        // final type has to hide what it does not use and not merely leave it hidden.
        dialog.SetType(NamingSettings::Suffix, NamingSettings::RunningNumber);
        dialog.SetType(NamingSettings::Suffix, NamingSettings::CustomText);
        dialog.SetType(NamingSettings::Suffix, NamingSettings::NamingTemplate(type));
        // The dialog is not shown in this test, so isVisible would be false for these fields
        // whatever their type; isHidden reports the editor's own choice.
        for (const char* name : {"m_pStartLabel", "m_pStartSpin", "m_pDigitsLabel", "m_pDigitsSpin"})
            QCOMPARE(!editor->findChild<QWidget*>(QLatin1String(name))->isHidden(), numberRows);
        QCOMPARE(!editor->findChild<QWidget*>(QStringLiteral("m_pCustomEdit"))->isHidden(), customEdit);
    }

    void numberToCustomUpdatesOnce()
    {
        KLFileNamingDialog dialog;
        dialog.SetType(NamingSettings::Prefix, NamingSettings::RunningNumber);
        dialog.SetType(NamingSettings::Middle, NamingSettings::NoText);
        dialog.SetType(NamingSettings::Suffix, NamingSettings::NoText);
        // The text is set while the part is still a running number, so the field has to keep it
        // while hidden; it appears in the example after the switch.
        dialog.SetCustomString(NamingSettings::Prefix, QStringLiteral("trip"));
        QWidget* prefix = NamingEditor(dialog, "m_pPrefix");
        // The spy is made after the preparations, so it counts the switch alone. Hiding the number
        // rows and showing the text field must add up to one signal, not one for each step.
        QSignalSpy changes(prefix, SIGNAL(DataChanged()));
        dialog.SetType(NamingSettings::Prefix, NamingSettings::CustomText);
        QCOMPARE(changes.count(), 1);
        QVERIFY(prefix->findChild<QSpinBox*>(QStringLiteral("m_pStartSpin"))->isHidden());
        QVERIFY(!prefix->findChild<QLineEdit*>(QStringLiteral("m_pCustomEdit"))->isHidden());
        QCOMPARE(NamingExample(dialog), QStringLiteral("trip.jpeg"));
    }

    // Values outside the range are clamped to the nearest limit and not refused: 1000000000
    // becomes 999999999, 0 digits become 1 and 11 become 10.
    void editorLimits()
    {
        KLFileNamingDialog dialog;
        dialog.SetStartNumber(NamingSettings::Middle, 1000000000);
        QCOMPARE(dialog.GetStartNumber(NamingSettings::Middle), 999999999);
        dialog.SetDigitsCount(NamingSettings::Middle, 0);
        QCOMPARE(dialog.GetDigitsCount(NamingSettings::Middle), 1);
        dialog.SetDigitsCount(NamingSettings::Middle, 11);
        QCOMPARE(dialog.GetDigitsCount(NamingSettings::Middle), 10);
        const QValidator* validator =
            NamingEditor(dialog, "m_pName")->findChild<QLineEdit*>(QStringLiteral("m_pCustomEdit"))->validator();
        QVERIFY(validator);
        // validate takes the text and the position by reference and may change them, so both have
        // to be variables. Invalid, unlike Intermediate, means that a line edit refuses the space
        // as it is typed.
        QString text = QStringLiteral("a_1");
        int position = 0;
        QCOMPARE(validator->validate(text, position), QValidator::Acceptable);
        text = QStringLiteral("a b");
        QCOMPARE(validator->validate(text, position), QValidator::Invalid);
    }

    void sizeHintKeepsStill()
    {
        KLFileNamingDialog dialog;
        QWidget* editor = NamingEditor(dialog, "m_pPrefix");
        // Taken with the original name selected, when the number rows and the text field are
        // hidden. The loop ends on that type again, so a change that builds up over the switches
        // would show as well.
        const QSize hint = editor->sizeHint();
        for (int type : {1, 4, 2, 5, 0})
        {
            dialog.SetType(NamingSettings::Prefix, NamingSettings::NamingTemplate(type));
            QCOMPARE(editor->sizeHint(), hint);
        }
        // More than two combo heights, although the type shown needs neither number rows nor a
        // text field: the editor reserves room for the hidden rows, which is what keeps the hint
        // constant.
        QVERIFY(hint.height() > editor->findChild<QComboBox*>(QStringLiteral("m_pType"))->sizeHint().height() * 2);
    }

    void dataChangedFromEveryField()
    {
        KLFileNamingDialog dialog;
        QSignalSpy changes(NamingEditor(dialog, "m_pSuffix"), SIGNAL(DataChanged()));
        // Each of the four values differs from its default, so each setter makes a real change and
        // sends one signal. The start number and digits count too, although the custom type hides
        // them, and the example stays "abc" for this part.
        dialog.SetType(NamingSettings::Suffix, NamingSettings::CustomText);
        dialog.SetCustomString(NamingSettings::Suffix, QStringLiteral("abc"));
        dialog.SetStartNumber(NamingSettings::Suffix, 4);
        dialog.SetDigitsCount(NamingSettings::Suffix, 2);
        QCOMPARE(changes.count(), 4);
        QCOMPARE(NamingExample(dialog), QStringLiteral("OriginalNameOriginalNameabc.jpeg"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output is included below it, where the class
// is already complete.
VARNEX_TEST_MAIN(tst_FileNamingDialog)
#include "tst_filenamingdialog.moc"
