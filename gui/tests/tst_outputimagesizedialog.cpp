// The output image size dialog: unit conversions at a resolution (an empty
// resolution counting as 72 DPI, pixel counts beyond an int giving 10000),
// the presets of each unit, the bounds OK enforces in every unit at the five
// preset resolutions with their messages, values beyond any int refused
// without a cast, items appended for sizes and resolutions, the enabled
// state by restriction, and the value names.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLOutputImageSizeDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <limits>

namespace
{
// Looks a combo box up by its object name, so the names passed in have to match those the dialog
// gives its children. An unknown name yields null, and the callers use the result directly.
QComboBox* SizeCombo(KLOutputImageSizeDialog& dialog, const char* name)
{
    return dialog.findChild<QComboBox*>(QLatin1String(name));
}

// Reads the item texts in list order. The preset checks compare whole lists, so a changed order
// fails them just as a missing item does.
QStringList SizeItems(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Presses OK; the message shown, if any, and whether the dialog accepted.
struct SizeOkOutcome
{
    // Stays false unless the dialog announced its acceptance exactly once.
    bool accepted = false;
    // Stays empty when no message box appeared, which lets a test tell a silent acceptance from a
    // refusal with its reason.
    QString message;
};

// The spy and the message box answer have to exist before the click: the size check, the message
// box and the acceptance all run inside click(), and the outcome is read as soon as it returns.
// The lambda writes into the local outcome, which outlives the answer because it is declared
// first.
SizeOkOutcome SizePressOk(KLOutputImageSizeDialog& dialog)
{
    SizeOkOutcome outcome;
    QSignalSpy accepted(&dialog, &KLDialog::Accepted);
    BatchDialogTest::ModalAnswer<KLMessageBox> answer(
        [&outcome](KLMessageBox* box) { outcome.message = BatchDialogTest::TakeMessage(box); });
    dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtonBox"))->button(QDialogButtonBox::Ok)->click();
    // Two announcements for one press would count as not accepted, so a doubled signal fails the
    // tests that expect acceptance.
    outcome.accepted = accepted.count() == 1;
    return outcome;
}

// The order is part of the contract: okBoundsOfPhysicalUnits uses the row's number as an index
// here, with 0 for pixels, 1 for centimetres, 2 for millimetres and 3 for inches. The size field
// test walks the same array.
const KLBatchOutputSettings::Unit SizeUnits[] = {KLBatchOutputSettings::UnitPixels,
                                                  KLBatchOutputSettings::UnitCentimetres,
                                                  KLBatchOutputSettings::UnitMillimetres,
                                                  KLBatchOutputSettings::UnitInches};
} // namespace

// QtTest runs each function once per row of the function of the same name ending in _data. Each
// run builds its own dialog, so no row depends on the values another left behind; the
// application's style sheet is shared and has to be put back by the test that changes it.
class tst_OutputImageSizeDialog : public QObject
{
    Q_OBJECT

private slots:
    // The font is fixed before a dialog exists, because sizeFieldShowsWholeNumbers compares text
    // widths with the width of the field and a different font would change the outcome.
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    // Checks a dialog on which no setter has been called. The other tests rely on this start:
    // original size as the restriction, 800 pixels on the longer side and 72 DPI.
    void initialState()
    {
        KLOutputImageSizeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Image size"));
        QCOMPARE(dialog.GetRestriction(), KLBatchOutputSettings::RestrictionOriginal);
        QCOMPARE(dialog.GetUnit(), KLBatchOutputSettings::UnitPixels);
        QCOMPARE(dialog.GetSide(), KLBatchOutputSettings::SideLonger);
        QCOMPARE(dialog.GetSize(), 800.0);
        QCOMPARE(dialog.GetResolution(), 72);
        QCOMPARE(SizeItems(SizeCombo(dialog, "m_pSize")),
                 QStringList({"320", "600", "800", "1024", "1600"}));
        QCOMPARE(SizeItems(SizeCombo(dialog, "m_pResolution")), QStringList({"72", "96", "150", "300", "600"}));
        // With the original size kept there is nothing to enter for size, unit or side, while the
        // resolution stays open for editing under this restriction too.
        for (const char* name : {"m_pSize", "m_pUnit", "m_pSide"})
            QVERIFY2(!SizeCombo(dialog, name)->isEnabled(), name);
        QVERIFY(SizeCombo(dialog, "m_pResolution")->isEnabled());
    }

    // The restriction travels as a plain int so that a row can also hold -1, which is none of the
    // four named values and has to leave the fields disabled.
    void enabledByRestriction_data()
    {
        QTest::addColumn<int>("restriction");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("original") << 0 << false;
        QTest::newRow("maximum") << 1 << true;
        QTest::newRow("minimum") << 2 << true;
        QTest::newRow("exactly") << 3 << true;
        QTest::newRow("none") << -1 << false;
    }

    void enabledByRestriction()
    {
        QFETCH(int, restriction);
        QFETCH(bool, enabled);
        KLOutputImageSizeDialog dialog;
        // Starts from a restriction that enables the fields. A new dialog already has them
        // disabled, so without this step the rows for 0 and -1 would pass even if SetRestriction
        // did nothing.
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionExactly);
        dialog.SetRestriction(KLBatchOutputSettings::Restriction(restriction));
        for (const char* name : {"m_pSize", "m_pUnit", "m_pSide"})
            QCOMPARE(SizeCombo(dialog, name)->isEnabled(), enabled);
        QVERIFY(SizeCombo(dialog, "m_pResolution")->isEnabled());
    }

    // The units are given as ints from 0 to 3 for pixels, centimetres, millimetres and inches.
    // Expected texts carry three decimals for centimetres and inches, two for millimetres and none
    // for pixels, with trailing zeros kept.
    void unitConversion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // 800 pixels at 72 DPI are 800 / 72 = 11.1111 inches, and times 2.54 that gives 28.2222
        // cm, shown as 28.222.
        QTest::newRow("px to cm") << 0 << "800" << "72" << 1 << "28.222";
        QTest::newRow("px to mm") << 0 << "800" << "72" << 2 << "282.22";
        QTest::newRow("px to in") << 0 << "800" << "72" << 3 << "11.111";
        // The way back starts from the shortened text: 28.222 / 2.54 * 72 = 799.994, so the pixel
        // count has to be rounded, as cutting it off would give 799.
        QTest::newRow("cm to px") << 1 << "28.222" << "72" << 0 << "800";
        QTest::newRow("mm to px") << 2 << "282.22" << "72" << 0 << "800";
        QTest::newRow("in to px") << 3 << "11.111" << "72" << 0 << "800";
        QTest::newRow("cm to mm") << 1 << "2.5" << "72" << 2 << "25.00";
        QTest::newRow("mm to cm") << 2 << "25" << "72" << 1 << "2.500";
        QTest::newRow("in to cm") << 3 << "1" << "300" << 1 << "2.540";
        QTest::newRow("cm to in") << 1 << "2.54" << "300" << 3 << "1.000";
        // One pixel at 254 DPI is 25.4 / 254 = 0.1 mm, printed with the two decimals of the unit.
        QTest::newRow("half up into mm") << 0 << "1" << "254" << 2 << "0.10";
        QTest::newRow("px to in at 300") << 0 << "1200" << "300" << 3 << "4.000";
        QTest::newRow("in to px at 600") << 3 << "2.5" << "600" << 0 << "1500";
        QTest::newRow("empty resolution counts as 72") << 0 << "800" << "" << 1 << "28.222";
        // 999999999 inches at 600 DPI are about 6e11 pixels, far past the largest int, so the
        // result is the fixed 10000.
        QTest::newRow("inch count beyond an int") << 3 << "999999999" << "600" << 0 << "10000";
        // 3579140 * 600 = 2147484000 is only 353 above the largest 32-bit int, 2147483647. One
        // inch less would still fit, so this row pins the exact edge of the range test.
        QTest::newRow("inch count just beyond an int") << 3 << "3579140" << "600" << 0 << "10000";
        QTest::newRow("cm count beyond an int") << 1 << "999999999" << "999" << 0 << "10000";
    }

    // The order of calls matters. The source unit is set first because a unit change converts the
    // text in the size field; only then are the resolution and the size typed in, and the second
    // SetUnit performs the conversion under test.
    void unitConversion()
    {
        QFETCH(int, from);
        QFETCH(QString, size);
        QFETCH(QString, resolution);
        QFETCH(int, to);
        QFETCH(QString, expected);
        KLOutputImageSizeDialog dialog;
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionExactly);
        dialog.SetUnit(KLBatchOutputSettings::Unit(from));
        QComboBox* sizeCombo = SizeCombo(dialog, "m_pSize");
        SizeCombo(dialog, "m_pResolution")->setEditText(resolution);
        sizeCombo->setEditText(size);
        dialog.SetUnit(KLBatchOutputSettings::Unit(to));
        QCOMPARE(sizeCombo->currentText(), expected);
        QCOMPARE(dialog.GetUnit(), KLBatchOutputSettings::Unit(to));
    }

    // Walks through the four units in one dialog. The list is replaced at each step while the
    // field keeps its converted size, and the last step has to arrive at 800 again: even from the
    // rounded 11.111 inches the count is 799.992, which rounds up.
    void switchingUnitsFillsPresets()
    {
        KLOutputImageSizeDialog dialog;
        QComboBox* sizeCombo = SizeCombo(dialog, "m_pSize");
        dialog.SetUnit(KLBatchOutputSettings::UnitCentimetres);
        QCOMPARE(sizeCombo->currentText(), QStringLiteral("28.222"));
        // The presets are fixed texts with two decimals, unlike the three decimals of a converted
        // size. That difference decides whether SetSize finds a preset, as the rows of
        // setSizeAndResolution show.
        QCOMPARE(SizeItems(sizeCombo), QStringList({"10.48", "14.82", "20.99", "29.70", "42.02", "59.41", "84.10",
                                                     "118.89"}));
        dialog.SetUnit(KLBatchOutputSettings::UnitMillimetres);
        QCOMPARE(sizeCombo->currentText(), QStringLiteral("282.22"));
        QCOMPARE(SizeItems(sizeCombo).first(), QStringLiteral("104.8"));
        dialog.SetUnit(KLBatchOutputSettings::UnitInches);
        QCOMPARE(sizeCombo->currentText(), QStringLiteral("11.111"));
        // The last preset is the same length in each physical unit: 118.89 cm / 2.54 = 46.81
        // inches.
        QCOMPARE(SizeItems(sizeCombo).last(), QStringLiteral("46.81"));
        dialog.SetUnit(KLBatchOutputSettings::UnitPixels);
        QCOMPARE(sizeCombo->currentText(), QStringLiteral("800"));
        QCOMPARE(SizeItems(sizeCombo), QStringList({"320", "600", "800", "1024", "1600"}));
    }

    // Pixels take whole numbers without a leading zero, centimetres and inches up to three
    // decimals, millimetres up to two. The separator rows show that a comma or even a letter is
    // accepted where the decimal point would stand.
    void validatorsFollowTheUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("px whole") << 0 << "1024" << true;
        QTest::newRow("px leading zero") << 0 << "0800" << false;
        QTest::newRow("px decimals") << 0 << "80.5" << false;
        QTest::newRow("cm three decimals") << 1 << "29.700" << true;
        QTest::newRow("cm four decimals") << 1 << "29.7000" << false;
        QTest::newRow("cm any separator") << 1 << "29,7" << true;
        QTest::newRow("mm two decimals") << 2 << "297.05" << true;
        QTest::newRow("mm three decimals") << 2 << "297.055" << false;
        QTest::newRow("in any separator") << 3 << "8x26" << true;
    }

    void validatorsFollowTheUnit()
    {
        QFETCH(int, unit);
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        KLOutputImageSizeDialog dialog;
        dialog.SetUnit(KLBatchOutputSettings::Unit(unit));
        const QValidator* validator = SizeCombo(dialog, "m_pSize")->validator();
        // Stops here if the field has no validator, since the pointer is used right below.
        QVERIFY(validator);
        int position = 0;
        // validate() takes both arguments by reference and may change them, hence the local
        // variables. Intermediate and Invalid are treated alike: both count as not acceptable.
        QCOMPARE(validator->validate(text, position) == QValidator::Acceptable, acceptable);
    }

    // Both ends of the range belong to it, so 1 and 10000 pass while 0 and 10001 are refused. An
    // empty field is refused like a zero.
    void okChecksPixels_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one") << "1" << true;
        QTest::newRow("10000") << "10000" << true;
        QTest::newRow("10001") << "10001" << false;
    }

    void okChecksPixels()
    {
        QFETCH(QString, size);
        QFETCH(bool, accepted);
        KLOutputImageSizeDialog dialog;
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
        // Text set from code is not held back by the field's validator, which only restricts
        // typing. That is how an empty text, a zero or 10001 gets as far as the check behind OK.
        SizeCombo(dialog, "m_pSize")->setEditText(size);
        const SizeOkOutcome outcome = SizePressOk(dialog);
        QCOMPARE(outcome.accepted, accepted);
        QCOMPARE(outcome.message, accepted ? QString()
                                           : QStringLiteral("A number between 1px and 10000px is required for "
                                                            "the size field."));
    }

    // Sizes given through SetSize are rounded to whole pixels before they are compared: 0.6
    // becomes 1 and passes, 0.4 becomes 0 and fails, 10000.4 becomes 10000 and passes. For 1e12,
    // the infinities and NaN a conversion to int would be undefined in C++, so they have to be
    // refused while still doubles.
    void okChecksSetSizesWithoutCasting_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0.6 counts as 1") << 0.6 << true;
        QTest::newRow("0.4 counts as 0") << 0.4 << false;
        QTest::newRow("10000.4") << 10000.4 << true;
        QTest::newRow("1e12") << 1e12 << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    }

    void okChecksSetSizesWithoutCasting()
    {
        QFETCH(double, size);
        QFETCH(bool, accepted);
        KLOutputImageSizeDialog dialog;
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionExactly);
        dialog.SetSize(size);
        const SizeOkOutcome outcome = SizePressOk(dialog);
        QCOMPARE(outcome.accepted, accepted);
        // Only the presence of a message is compared, not its wording: a refusal shows one and an
        // acceptance shows none.
        QCOMPARE(outcome.message.isEmpty(), accepted);
    }

    // A new dialog keeps the original size and has its size field disabled, yet OK still refuses a
    // zero in that field. Code that opens the dialog with this restriction therefore has to leave
    // a valid size in it.
    void originalStillChecksTheSize()
    {
        KLOutputImageSizeDialog dialog;
        SizeCombo(dialog, "m_pSize")->setEditText(QStringLiteral("0"));
        const SizeOkOutcome outcome = SizePressOk(dialog);
        QVERIFY(!outcome.accepted);
        QVERIFY(outcome.message.startsWith(QStringLiteral("A number between 1px")));
    }

    // The bounds are the lengths of 1 and of 10000 pixels, rounded to the decimals of the unit. At
    // 72 DPI that is 2.54 / 72 = 0.035 cm and 10000 / 72 * 2.54 = 352.778 cm. Each resolution and
    // unit yields four rows, on and just outside both bounds, which makes 60 rows before the two
    // added at the end.
    void okBoundsOfPhysicalUnits_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("message");
        struct Row
        {
            int dpi;
            // The first index is the unit in the order cm, mm, inches, the second is low or high.
            // The bounds are kept as text because the message prints them without trailing zeros,
            // as with 0.01 inches at 96 DPI.
            const char* bounds[3][2];
        };
        const Row rows[] = {{72, {{"0.035", "352.778"}, {"0.35", "3527.78"}, {"0.014", "138.889"}}},
                            {96, {{"0.026", "264.583"}, {"0.26", "2645.83"}, {"0.01", "104.167"}}},
                            {150, {{"0.017", "169.333"}, {"0.17", "1693.33"}, {"0.007", "66.667"}}},
                            {300, {{"0.008", "84.667"}, {"0.08", "846.67"}, {"0.003", "33.333"}}},
                            {600, {{"0.004", "42.333"}, {"0.04", "423.33"}, {"0.002", "16.667"}}}};
        const char* names[] = {"cm", "mm", "inches"};
        const int decimals[] = {3, 2, 3};
        for (const Row& row : rows)
        {
            for (int u = 0; u < 3; ++u)
            {
                const QString low = QLatin1String(row.bounds[u][0]);
                const QString high = QLatin1String(row.bounds[u][1]);
                // The step is one unit in the last decimal, 0.001 for centimetres and inches and
                // 0.01 for millimetres, so the refused rows lie as close to the bounds as the
                // field can express.
                const double step = std::pow(10.0, -decimals[u]);
                // The three texts are put in by one call, which lets %3 stand for the unit name in
                // both places. The message spells out inches, whereas GetString gives the short
                // form for the same unit.
                const QString message = QStringLiteral("A number between %1%3 and %2%3 is required for the size field.")
                                            .arg(low, high, QLatin1String(names[u]));
                const QByteArray tag = QByteArray::number(row.dpi) + " " + names[u];
                // Pixels hold number 0 in SizeUnits, so the physical units begin at u + 1. An
                // empty message in a row means that OK has to accept.
                QTest::newRow(tag + " low") << u + 1 << row.dpi << low << QString();
                QTest::newRow(tag + " high") << u + 1 << row.dpi << high << QString();
                // At 72 DPI this is 0.034 cm, or 0.96 pixels, which would round to a valid single
                // pixel. It has to be refused all the same, so the comparison is with the rounded
                // bound in the unit and not with the pixel count.
                QTest::newRow(tag + " below")
                    << u + 1 << row.dpi << QString::number(low.toDouble() - step, 'f', decimals[u]) << message;
                QTest::newRow(tag + " above")
                    << u + 1 << row.dpi << QString::number(high.toDouble() + step, 'f', decimals[u]) << message;
            }
        }
        // Sizes written with fewer decimals than the bound are compared by value: 0.03 lies below
        // 0.035, and 352.8 in the next row lies above 352.778.
        QTest::newRow("72 cm 0.03") << 1 << 72 << "0.03"
                                    << "A number between 0.035cm and 352.778cm is required for the size field.";
        QTest::newRow("72 cm 352.8") << 1 << 72 << "352.8"
                                     << "A number between 0.035cm and 352.778cm is required for the size field.";
    }

    // The size is typed in last, because setting the unit replaces the text by a converted one.
    // The resolution has to be in place before OK, as the bounds depend on it.
    void okBoundsOfPhysicalUnits()
    {
        QFETCH(int, unit);
        QFETCH(int, resolution);
        QFETCH(QString, size);
        QFETCH(QString, message);
        KLOutputImageSizeDialog dialog;
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionMinimum);
        dialog.SetResolution(resolution);
        dialog.SetUnit(SizeUnits[unit]);
        SizeCombo(dialog, "m_pSize")->setEditText(size);
        const SizeOkOutcome outcome = SizePressOk(dialog);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.accepted, message.isEmpty());
    }

    // An empty resolution reads back as 0, but the bounds are worked out as for 72 DPI, so nothing
    // is divided by that zero. 400 cm lies above the 352.778 cm that 10000 pixels take at 72 DPI.
    void emptyResolutionBoundsAt72()
    {
        KLOutputImageSizeDialog dialog;
        dialog.SetRestriction(KLBatchOutputSettings::RestrictionMinimum);
        dialog.SetUnit(KLBatchOutputSettings::UnitCentimetres);
        SizeCombo(dialog, "m_pResolution")->setEditText(QString());
        QCOMPARE(dialog.GetResolution(), 0);
        SizeCombo(dialog, "m_pSize")->setEditText(QStringLiteral("400"));
        QCOMPARE(SizePressOk(dialog).message,
                 QStringLiteral("A number between 0.035cm and 352.778cm is required for the size field."));
    }

    // The last column tells whether SetSize has to append an item because the formatted size is
    // not in the list yet.
    void setSizeAndResolution_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appended");
        QTest::newRow("px preset") << 0 << 800.0 << "800" << false;
        // The size is rounded before the search: 1023.6 becomes 1024, which is a preset, so the
        // list does not grow.
        QTest::newRow("px rounded to a preset") << 0 << 1023.6 << "1024" << false;
        QTest::newRow("px other") << 0 << 700.0 << "700" << true;
        QTest::newRow("cm whole") << 1 << 21.0 << "21" << true;
        // The size is written as 29.7 while the preset reads 29.70. The texts differ, so an item
        // is appended although the number is the same.
        QTest::newRow("cm preset never matches") << 1 << 29.7 << "29.7" << true;
        QTest::newRow("mm rounded") << 2 << 100.456 << "100.46" << true;
        QTest::newRow("in rounded") << 3 << 8.2649 << "8.265" << true;
    }

    void setSizeAndResolution()
    {
        QFETCH(int, unit);
        QFETCH(double, size);
        QFETCH(QString, text);
        QFETCH(bool, appended);
        KLOutputImageSizeDialog dialog;
        dialog.SetUnit(KLBatchOutputSettings::Unit(unit));
        QComboBox* sizeCombo = SizeCombo(dialog, "m_pSize");
        // Counted after the unit is set, because the unit decides which presets fill the list.
        const int before = sizeCombo->count();
        dialog.SetSize(size);
        QCOMPARE(sizeCombo->currentText(), text);
        QCOMPARE(sizeCombo->count(), before + (appended ? 1 : 0));
        // An appended item stands last, so its index equals the earlier count. Otherwise the
        // preset with the same text has to be the current one.
        QCOMPARE(sizeCombo->currentIndex(), appended ? before : sizeCombo->findText(text));
    }

    // 300 is the fourth preset and is selected without a new item. 200 is not listed and goes to
    // the end as index 5 instead of being sorted in between 150 and 300.
    void setResolution()
    {
        KLOutputImageSizeDialog dialog;
        QComboBox* combo = SizeCombo(dialog, "m_pResolution");
        dialog.SetResolution(300);
        QCOMPARE(combo->currentIndex(), 3);
        QCOMPARE(combo->count(), 5);
        dialog.SetResolution(200);
        QCOMPARE(combo->count(), 6);
        QCOMPARE(combo->currentIndex(), 5);
        QCOMPARE(dialog.GetResolution(), 200);
    }

    // Under each theme's style sheet the size field shows every preset of
    // every unit and the largest pixel size whole, not cut at the left.
    void sizeFieldShowsWholeNumbers_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Dark") << QStringLiteral("Dark");
        QTest::newRow("Light") << QStringLiteral("Light");
    }

    // The style sheet is set on the application before the dialog is built, so the field is laid
    // out with the theme's padding. The inner block destroys the dialog before the sheet is taken
    // off again.
    void sizeFieldShowsWholeNumbers()
    {
        QFETCH(QString, theme);
        QFile sheet(QStringLiteral(":/%1/pixel.qss").arg(theme));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
        {
            KLOutputImageSizeDialog dialog;
            dialog.SetRestriction(KLBatchOutputSettings::RestrictionExactly);
            dialog.show();
            // The width of the field is only meaningful once the window has been shown and laid
            // out.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QComboBox* sizeCombo = SizeCombo(dialog, "m_pSize");
            QLineEdit* edit = sizeCombo->lineEdit();
            for (KLBatchOutputSettings::Unit unit : SizeUnits)
            {
                dialog.SetUnit(unit);
                QStringList texts = SizeItems(sizeCombo);
                // The largest size OK accepts is no preset, as the list ends at 1600, so it is
                // added by hand as the widest pixel text.
                if (unit == KLBatchOutputSettings::UnitPixels)
                    texts << QStringLiteral("10000");
                for (const QString& text : qAsConst(texts))
                {
                    sizeCombo->setEditText(text);
                    // The line edit's own margins and the cursor's pixel.
                    const int needed = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1;
                    // The contents rectangle leaves out the frame and padding the theme adds. A
                    // text 40 pixels wide needs 45, and on failure the output names the text and
                    // both widths.
                    QVERIFY2(edit->contentsRect().width() >= needed,
                             qPrintable(QStringLiteral("%1: %2 < %3").arg(text).arg(edit->contentsRect().width()).arg(needed)));
                }
            }
        }
        // The sheet applies to the whole application, so it is removed before the next row or test
        // builds its dialog.
        qApp->setStyleSheet(QString());
    }

    // GetString has one overload for each of the three enumerations. Numbers outside an
    // enumeration, such as 7, 5 and -1 here, give an empty string rather than the name of a
    // neighbour.
    void valueNames()
    {
        using S = KLBatchOutputSettings;
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::RestrictionOriginal), QStringLiteral("Original"));
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::RestrictionExactly), QStringLiteral("Exactly"));
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::Restriction(7)), QString());
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::SideLonger), QStringLiteral("longer side"));
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::SideAny), QStringLiteral("any side"));
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::Side(5)), QString());
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::UnitInches), QStringLiteral("in"));
        QCOMPARE(KLOutputImageSizeDialog::GetString(S::Unit(-1)), QString());
    }
};

// The class is defined in this source file and uses Q_OBJECT, so the generated moc source is
// included below, after the full definition of the class.
VARNEX_TEST_MAIN(tst_OutputImageSizeDialog)
#include "tst_outputimagesizedialog.moc"
