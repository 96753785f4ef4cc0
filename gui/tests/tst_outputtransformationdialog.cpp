// The output transformation dialog: the defaults shown, every field read back
// as it was given (percentages such as 29 %, the 13 blend modes, the pattern
// and its offset), damaged values shown at the nearest valid control value,
// the tick box and the background kinds switching their controls, the sliders
// following their spin boxes within the spin boxes' ranges, Reset All, the
// colour and image choosers (OK, Cancel, no readable format) and the pattern
// pop-up list.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLAngleSlider.h"
#include "KLBlendingIndex.h"
#include "KLColorDlg.h"
#include "KLOutputTransformationDialog.h"
#include "PatternSelectWidget.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>

#include <limits>

using Transformation = KLBatchOutputSettings::Transformation;
// Lets QTest::addColumn and QFETCH carry whole records. The declaration has to stand outside any
// namespace and ahead of the first template that uses the type as a column.
Q_DECLARE_METATYPE(KLBatchOutputSettings::Transformation)

namespace
{
// Ends the whole test program if the dialog has no child of this name and type, so callers may use
// the result without a check. A control that exists under the name but has another class counts as
// missing too.
template <class T>
T* TransformationChild(KLOutputTransformationDialog& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// The first field that differs, for a readable failure.
QString TransformationDifference(const Transformation& a, const Transformation& b)
{
    // All fields are compared first and the first unequal one is reported by name; an empty result
    // means no difference. The doubles are compared exactly, so an opacity has to come back as the
    // very same value. The pattern image is not in this list, and a field added to the record has
    // to be added here by hand.
    const QList<QPair<const char*, bool>> fields = {
        {"state", a.state == b.state},
        {"angle", a.angle == b.angle},
        {"margins", a.margins == b.margins},
        {"blending", a.blending == b.blending},
        {"opacity", a.opacity == b.opacity},
        {"shadowEnabled", a.shadowEnabled == b.shadowEnabled},
        {"shadowColor", a.shadowColor == b.shadowColor},
        {"shadowMode", a.shadowMode == b.shadowMode},
        {"shadowOpacity", a.shadowOpacity == b.shadowOpacity},
        {"shadowAngle", a.shadowAngle == b.shadowAngle},
        {"shadowDistance", a.shadowDistance == b.shadowDistance},
        {"shadowSize", a.shadowSize == b.shadowSize},
        {"backgroundType", a.backgroundType == b.backgroundType},
        {"backgroundOpacity", a.backgroundOpacity == b.backgroundOpacity},
        {"backgroundPattern", a.backgroundPattern == b.backgroundPattern},
        {"backgroundPatternOffset", a.backgroundPatternOffset == b.backgroundPatternOffset},
        {"backgroundImage", a.backgroundImage == b.backgroundImage},
        {"backgroundColor", a.backgroundColor == b.backgroundColor},
        {"backgroundCustomOutput", a.backgroundCustomOutput == b.backgroundCustomOutput},
        {"backgroundCustomWidth", a.backgroundCustomWidth == b.backgroundCustomWidth},
        {"backgroundCustomHeight", a.backgroundCustomHeight == b.backgroundCustomHeight}};
    for (const auto& field : fields)
        if (!field.second)
            return QLatin1String(field.first);
    return QString();
}

// A record that differs from the default in every field.
Transformation TransformationAllChanged()
{
    // Starts from the defaults and overwrites each field TransformationDifference looks at. A
    // value that happened to equal its default would hide a control the dialog forgets to fill or
    // read.
    Transformation changed;
    changed.state = true;
    changed.angle = -45;
    changed.margins = QMargins(1, 2, 3, 4);
    // This is a blend mode, not a position in the list, whose 13 entries end at index 12. The mode
    // 23 used for the shadow makes the same distinction.
    changed.blending = 13;
    changed.opacity = 0.29;
    // The shadow is on by default, so the changed value here is false.
    changed.shadowEnabled = false;
    changed.shadowColor = QColor(10, 20, 30);
    changed.shadowMode = 23;
    changed.shadowOpacity = 0.57;
    changed.shadowAngle = 120;
    changed.shadowDistance = 42;
    changed.shadowSize = 17;
    changed.backgroundType = 1;
    changed.backgroundOpacity = 0.58;
    // The highest index allowed with the three patterns that initTestCase loads. A larger one
    // would be replaced by the dialog and the round trip would fail.
    changed.backgroundPattern = 2;
    changed.backgroundPatternOffset = QPoint(3, 4);
    changed.backgroundImage = QStringLiteral("/pictures/back.png");
    changed.backgroundColor = QColor(200, 100, 50);
    changed.backgroundCustomOutput = true;
    changed.backgroundCustomWidth = 1024;
    changed.backgroundCustomHeight = 768;
    return changed;
}
} // namespace

// Each test builds its own dialog, but the application's pattern list is shared by all of them and
// is filled once in initTestCase. The expected pattern count and the pattern indices used in the
// records depend on it.
class tst_OutputTransformationDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Makes Qt show its own file dialog instead of the platform's, so that chooseImage can
        // find the window, read its folder and filters and answer it from code.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        GuiTestFonts::UseDejaVuSans();
        QVERIFY(patterns.isValid());
        // Three patterns of 8 x 8 pixels in the application's list.
        for (int i = 0; i < 3; ++i)
        {
            QImage image(8, 8, QImage::Format_ARGB32);
            // The hues 0, 100 and 200 make three clearly different images.
            image.fill(QColor::fromHsv(i * 100, 200, 200));
            QVERIFY(image.save(patterns.filePath(QStringLiteral("pattern%1.png").arg(i))));
        }
        QCOMPARE(VNApplication::GetInstance()->LoadPatterns(patterns.path()) >= 0, true);
        // The number of patterns is checked at once, because later tests treat 0 to 2 as valid
        // indices and 7 as past the end.
        QCOMPARE(VNApplication::GetPatternCount(), 3);
    }

    // Gives the dialog a default record and checks both directions: what the controls show and
    // what is read back. Since the transformation is off in that record, the group boxes have to
    // be disabled even though their values are filled in.
    void defaults()
    {
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Transformation options"));
        QVERIFY(!TransformationChild<QCheckBox>(dialog, "m_pUseTransformation")->isChecked());
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            QVERIFY2(!group->isEnabled(), qPrintable(group->title()));
        for (const char* margin : {"m_pLeftMargin", "m_pTopMargin", "m_pRightMargin", "m_pBottomMargin"})
            QCOMPARE(TransformationChild<QSpinBox>(dialog, margin)->value(), 5);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pOpacitySpn")->value(), 100);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pBackgroundOpacity")->value(), 100);
        // A checkable group box keeps its tick while it is disabled, so the shadow setting can be
        // shown although the transformation is off.
        QVERIFY(TransformationChild<QGroupBox>(dialog, "m_pShadowGroup")->isChecked());
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pShadowOpacity")->value(), 75);
        QCOMPARE(TransformationChild<QSlider>(dialog, "m_pShadowOpacitySldr")->value(), 75);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pShadowDistance")->value(), 5);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pShadowSize")->value(), 5);
        QCOMPARE(TransformationChild<QComboBox>(dialog, "m_pBlendCombo")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(TransformationChild<QComboBox>(dialog, "m_pShadowBlending")->currentText(), QStringLiteral("Normal"));
        QVERIFY(TransformationChild<QRadioButton>(dialog, "m_pColor")->isChecked());
        QVERIFY(TransformationChild<QRadioButton>(dialog, "m_pSizeFromPicture")->isChecked());
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pCustomWidth")->value(), 800);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pCustomHeight")->value(), 600);
        QVERIFY(!TransformationChild<QSpinBox>(dialog, "m_pCustomWidth")->isEnabled());
        // Nothing differs from the record that was given, so there is nothing to reset.
        QVERIFY(!TransformationChild<QPushButton>(dialog, "m_pResetAll")->isEnabled());
        // The named difference comes first for a readable failure. The comparison after it uses
        // the record's own operator.
        QCOMPARE(TransformationDifference(dialog.GetTransformation(), Transformation()), QString());
        QVERIFY(dialog.GetTransformation() == Transformation());
        QVERIFY(dialog.GetTransformation().backgroundPatternImage.isNull());
    }

    // Both lists have to hold the same entries in the same order, because a blend mode is found
    // through its position in the list.
    void blendLists()
    {
        KLOutputTransformationDialog dialog;
        const QStringList expected = {"Normal",     "Multiply",       "Screen",        "Overlay",    "Difference",
                                      "Exclusion",  "Lighten colors", "Darken colors", "Soft light", "Hard light",
                                      "Color dodge", "Color burn",    "Addition"};
        for (const char* name : {"m_pBlendCombo", "m_pShadowBlending"})
        {
            auto* list = TransformationChild<QComboBox>(dialog, name);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->itemText(i);
            QCOMPARE(shown, expected);
            // The limit of 30 is above the 13 entries, so it does not cut the opened list short.
            QCOMPARE(list->maxVisibleItems(), 30);
        }
    }

    // The rows hold values the controls can represent exactly, so reading back has to give the
    // same record. Values outside the controls' ranges are covered by damagedValues.
    void roundTrip_data()
    {
        QTest::addColumn<Transformation>("given");
        QTest::newRow("default") << Transformation();
        QTest::newRow("every field changed") << TransformationAllChanged();
        // Values such as 0.29, 0.57 and 0.58 are chosen because their product with 100 falls just
        // short of the whole number in binary arithmetic: 0.29 * 100 is 28.999999999999996.
        // Cutting off the decimals would show 28 % and read back 0.28.
        for (double opacity : {0.0, 0.01, 0.29, 0.57, 0.58, 0.99, 1.0})
        {
            Transformation record;
            record.opacity = opacity;
            record.shadowOpacity = opacity;
            record.backgroundOpacity = opacity;
            QTest::addRow("opacities %g", opacity) << record;
        }
        for (int index = 0; index < 13; ++index)
        {
            Transformation record;
            record.blending = KLBlendingIndex::IndexToMode(index);
            // The shadow takes the list from the other end, entry 12 while the first list takes
            // entry 0. The two differ in all rows but the middle one, number 6, so mixing them up
            // is noticed.
            record.shadowMode = KLBlendingIndex::IndexToMode(12 - index);
            QTest::addRow("blend list entry %d", index) << record;
        }
        // These are the ends that damagedValues clamps to, among them -179 and 180 for the angles,
        // 0 and 999 for the margins and 9999 for the shadow distance. Given directly, they have to
        // pass unchanged.
        Transformation limits;
        limits.angle = -179;
        limits.shadowAngle = 180;
        limits.margins = QMargins(0, 999, 0, 999);
        limits.shadowDistance = 9999;
        limits.shadowSize = 250;
        limits.backgroundCustomWidth = 1;
        limits.backgroundCustomHeight = 10000;
        QTest::newRow("control limits") << limits;
        for (int type : {1, 2})
        {
            Transformation record;
            record.backgroundType = type;
            // The path is only carried along. It has to survive although no such file exists, and
            // also when the background is a pattern and the image is not in use.
            record.backgroundImage = QStringLiteral("/no/such/picture.png");
            QTest::addRow("background type %d", type) << record;
        }
    }

    // Filling the controls from a record must not count as an edit, so Reset All has to stay
    // disabled afterwards. The pattern image stays null in what is read back, even when a pattern
    // is selected.
    void roundTrip()
    {
        QFETCH(Transformation, given);
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(given);
        const Transformation read = dialog.GetTransformation();
        QCOMPARE(TransformationDifference(read, given), QString());
        QVERIFY(read == given);
        QVERIFY(read.backgroundPatternImage.isNull());
        QVERIFY(!TransformationChild<QPushButton>(dialog, "m_pResetAll")->isEnabled());
    }

    // Checks the numbers on screen, which a round trip alone cannot prove: 0.29 has to appear as
    // 29 in both the spin box and the slider.
    void percentShown()
    {
        KLOutputTransformationDialog dialog;
        Transformation record;
        record.opacity = 0.29;
        record.shadowOpacity = 0.57;
        record.backgroundOpacity = 0.58;
        dialog.SetTransformation(record);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pOpacitySpn")->value(), 29);
        QCOMPARE(TransformationChild<QSlider>(dialog, "m_pOpacitySlider")->value(), 29);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pShadowOpacity")->value(), 57);
        QCOMPARE(TransformationChild<QSpinBox>(dialog, "m_pBackgroundOpacity")->value(), 58);
        QCOMPARE(TransformationChild<QSlider>(dialog, "m_pBackgroundOpacitySldr")->value(), 58);
    }

    // Values a damaged batch may hold show at the nearest value the controls
    // take, and read back as that value.
    void damagedValues_data()
    {
        QTest::addColumn<Transformation>("given");
        QTest::addColumn<Transformation>("read");
        // Builds a row from two default records, the first changed into the damaged input and the
        // second into the expected result. An empty second function means that the damaged field
        // has to read back as its default.
        const auto pair = [](const std::function<void(Transformation&)>& given,
                             const std::function<void(Transformation&)>& read) {
            Transformation a;
            Transformation b;
            given(a);
            read(b);
            return qMakePair(a, b);
        };
        // Unknown kinds and numbers past a list fall back to the default, while numbers out of
        // range move to the nearest end: an angle of 1000 becomes 180 and a margin of 5000 becomes
        // 999. Opacities are limited before they become an int, since converting 1e12, -1e300 or
        // infinity would be undefined; NaN reads back as 0.
        const QList<QPair<const char*, QPair<Transformation, Transformation>>> rows = {
            {"blend 99", pair([](Transformation& t) { t.blending = 99; t.shadowMode = 1; }, [](Transformation&) {})},
            {"angle 1000", pair([](Transformation& t) { t.angle = 1000; t.shadowAngle = -1000; },
                                [](Transformation& t) { t.angle = 180; t.shadowAngle = -179; })},
            {"background type 4", pair([](Transformation& t) { t.backgroundType = 4; }, [](Transformation&) {})},
            {"pattern past the list", pair([](Transformation& t) { t.backgroundPattern = 7; }, [](Transformation&) {})},
            {"opacity above one", pair([](Transformation& t) { t.opacity = 5.0; t.backgroundOpacity = 1e12; },
                                       [](Transformation&) {})},
            {"opacity below zero", pair([](Transformation& t) { t.opacity = -1.0; t.shadowOpacity = -1e300; },
                                        [](Transformation& t) { t.opacity = 0.0; t.shadowOpacity = 0.0; })},
            {"opacity not a number",
             pair([](Transformation& t) { t.opacity = std::numeric_limits<double>::quiet_NaN(); },
                  [](Transformation& t) { t.opacity = 0.0; })},
            {"opacity infinite", pair([](Transformation& t) { t.shadowOpacity = std::numeric_limits<double>::infinity(); },
                                      [](Transformation& t) { t.shadowOpacity = 1.0; })},
            {"distance and size too large",
             pair([](Transformation& t) { t.shadowDistance = 20000; t.shadowSize = -3; t.backgroundCustomWidth = 0; },
                  [](Transformation& t) { t.shadowDistance = 9999; t.shadowSize = 0; t.backgroundCustomWidth = 1; })},
            {"negative margins", pair([](Transformation& t) { t.margins = QMargins(-1, -2, 5000, 5); },
                                      [](Transformation& t) { t.margins = QMargins(0, 0, 999, 5); })}};
        for (const auto& row : rows)
            QTest::newRow(row.first) << row.second.first << row.second.second;
    }

    void damagedValues()
    {
        QFETCH(Transformation, given);
        QFETCH(Transformation, read);
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(given);
        QCOMPARE(TransformationDifference(dialog.GetTransformation(), read), QString());
    }

    // The given modes 99 and 7 match no entry of the list, so both lists show Normal. What is read
    // back is the mode of Normal, 0, so the unknown number does not survive a visit to the dialog.
    void unknownBlendShowsNormal()
    {
        KLOutputTransformationDialog dialog;
        Transformation record;
        record.blending = 99;
        record.shadowMode = 7;
        dialog.SetTransformation(record);
        QCOMPARE(TransformationChild<QComboBox>(dialog, "m_pBlendCombo")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(TransformationChild<QComboBox>(dialog, "m_pShadowBlending")->currentText(), QStringLiteral("Normal"));
        QCOMPARE(dialog.GetTransformation().blending, 0u);
    }

    // An unknown background kind keeps the kind shown before.
    void unknownBackgroundTypeKeepsSelection()
    {
        KLOutputTransformationDialog dialog;
        Transformation record;
        record.backgroundType = 2;
        dialog.SetTransformation(record);
        // The second record changes nothing but the kind, to one that has no radio button. Unlike
        // in a new dialog, where the default colour remains, the image chosen by the first record
        // stays selected, so the outcome depends on what was shown before.
        record.backgroundType = 4;
        dialog.SetTransformation(record);
        QCOMPARE(dialog.GetBackgroundType(), 2);
        // Created after both records were given, so that it counts only what SetBackgroundType
        // causes.
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        dialog.SetBackgroundType(-1);
        QCOMPARE(dialog.GetBackgroundType(), 2);
        // The call is announced once although the unknown kind left the selection as it was.
        QCOMPARE(changed.count(), 1);
        dialog.SetBackgroundType(1);
        QCOMPARE(dialog.GetBackgroundType(), 1);
    }

    // The tick box governs the group boxes and Reset All together. Ticking it is an edit in
    // itself, because the record that was given has the transformation off.
    void useTransformationSwitchesGroups()
    {
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        auto* use = TransformationChild<QCheckBox>(dialog, "m_pUseTransformation");
        auto* reset = TransformationChild<QPushButton>(dialog, "m_pResetAll");
        use->setChecked(true);
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            QVERIFY2(group->isEnabled(), qPrintable(group->title()));
        QVERIFY(reset->isEnabled());
        use->setChecked(false);
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            QVERIFY2(!group->isEnabled(), qPrintable(group->title()));
        // The values of disabled groups are still read.
        TransformationChild<QSpinBox>(dialog, "m_pLeftMargin")->setValue(12);
        // Disabling a group only blocks the user. A value set from code in a disabled group still
        // ends up in the record.
        QCOMPARE(dialog.GetTransformation().margins.left(), 12);
    }

    // Changes one control of each sort, tick box, spin box, list, both sets of radio buttons and
    // the pattern, then checks that a single Reset All brings back the record last given instead
    // of the defaults.
    void resetAllReturnsToGivenValues()
    {
        KLOutputTransformationDialog dialog;
        const Transformation given = TransformationAllChanged();
        dialog.SetTransformation(given);
        auto* reset = TransformationChild<QPushButton>(dialog, "m_pResetAll");
        QVERIFY(!reset->isEnabled());
        TransformationChild<QCheckBox>(dialog, "m_pUseTransformation")->setChecked(false);
        TransformationChild<QSpinBox>(dialog, "m_pAlignmentAngle")->setValue(90);
        TransformationChild<QComboBox>(dialog, "m_pShadowBlending")->setCurrentIndex(3);
        TransformationChild<QRadioButton>(dialog, "m_pImage")->setChecked(true);
        TransformationChild<QRadioButton>(dialog, "m_pSizeFromPicture")->setChecked(true);
        dialog.SetPattern(0, QPoint(1, 1));
        QVERIFY(TransformationDifference(dialog.GetTransformation(), given) != QString());
        // Ticked again because the button has to be enabled for the click to have an effect. The
        // given record has the transformation on as well, so this field no longer differs; the
        // others still do.
        TransformationChild<QCheckBox>(dialog, "m_pUseTransformation")->setChecked(true);
        QVERIFY(reset->isEnabled());
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        reset->click();
        // The number of announcements is left open, since one reset changes several controls.
        QVERIFY(changed.count() > 0);
        QCOMPARE(TransformationDifference(dialog.GetTransformation(), given), QString());
        // The controls match the given record again, so there is nothing left to reset.
        QVERIFY(!reset->isEnabled());
    }

    // Selecting a kind enables its own controls and disables those of the others. The
    // transformation is ticked first, because click() does nothing on a disabled button.
    void backgroundKinds()
    {
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        TransformationChild<QCheckBox>(dialog, "m_pUseTransformation")->setChecked(true);
        auto* colorButton = TransformationChild<QToolButton>(dialog, "m_pSelectBackgroundColor");
        auto* patternButton = TransformationChild<QToolButton>(dialog, "m_pSelectPattern");
        auto* fileName = TransformationChild<QLineEdit>(dialog, "m_pFileName");
        auto* imageButton = TransformationChild<QToolButton>(dialog, "m_pSelectImage");
        QVERIFY(colorButton->isEnabled());
        QVERIFY(!patternButton->isEnabled());
        QVERIFY(!imageButton->isEnabled());
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        TransformationChild<QRadioButton>(dialog, "m_pPattern")->click();
        // One click switches two radio buttons, the new one on and the old one off, but only one
        // change may be announced. The counts below run on from here, so each further click adds
        // exactly one.
        QCOMPARE(changed.count(), 1);
        QVERIFY(patternButton->isEnabled());
        QVERIFY(!colorButton->isEnabled());
        QCOMPARE(dialog.GetBackgroundType(), 1);
        QCOMPARE(dialog.GetTransformation().backgroundType, 1);
        TransformationChild<QRadioButton>(dialog, "m_pImage")->click();
        QCOMPARE(changed.count(), 2);
        QVERIFY(fileName->isEnabled());
        // The path can be seen and copied but not typed; the button beside it is the way to change
        // it.
        QVERIFY(fileName->isReadOnly());
        QVERIFY(imageButton->isEnabled());
        QVERIFY(!patternButton->isEnabled());
        QCOMPARE(dialog.GetBackgroundType(), 2);
        TransformationChild<QRadioButton>(dialog, "m_pSizeCustom")->click();
        QCOMPARE(changed.count(), 3);
        QVERIFY(TransformationChild<QSpinBox>(dialog, "m_pCustomWidth")->isEnabled());
        QVERIFY(TransformationChild<QSpinBox>(dialog, "m_pCustomHeight")->isEnabled());
        QVERIFY(dialog.GetTransformation().backgroundCustomOutput);
    }

    // Each control announces its change and makes Reset All available.
    void everyEditAnnounced_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* spin : {"m_pAlignmentAngle", "m_pLeftMargin", "m_pRightMargin", "m_pTopMargin",
                                 "m_pBottomMargin", "m_pOpacitySpn", "m_pShadowAngleSpn", "m_pShadowDistance",
                                 "m_pShadowOpacity", "m_pShadowSize", "m_pBackgroundOpacity", "m_pCustomWidth",
                                 "m_pCustomHeight"})
            QTest::newRow(spin) << spin;
        QTest::newRow("m_pBlendCombo") << "m_pBlendCombo";
        QTest::newRow("m_pShadowBlending") << "m_pShadowBlending";
        QTest::newRow("m_pShadowGroup") << "m_pShadowGroup";
    }

    // Works on a default record, whose groups are disabled, so edits made from code have to be
    // announced there too.
    void everyEditAnnounced()
    {
        QFETCH(QString, control);
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        // The rows name spin boxes, lists and a group box, so the control is found as a plain
        // QObject and the edit is chosen by its actual class.
        QObject* shown = dialog.findChild<QObject*>(control);
        QVERIFY(shown);
        // Setting a value that is already there emits nothing. The minimum is therefore used, or
        // minimum + 1 where the box already stands at its minimum, so the value is sure to change.
        // The index 4 and the cleared tick likewise differ from the defaults.
        if (auto* spin = qobject_cast<QSpinBox*>(shown))
            spin->setValue(spin->value() == spin->minimum() ? spin->minimum() + 1 : spin->minimum());
        else if (auto* list = qobject_cast<QComboBox*>(shown))
            list->setCurrentIndex(4);
        else
            qobject_cast<QGroupBox*>(shown)->setChecked(false);
        // Several of the spin boxes are tied to a slider that moves along with them. The pair
        // still has to announce one change, not one for each control.
        QCOMPARE(changed.count(), 1);
        QVERIFY(TransformationChild<QPushButton>(dialog, "m_pResetAll")->isEnabled());
    }

    // Some sliders reach one step further than their spin boxes: the angles down to -180 where the
    // box stops at -179, the distance up to 10000 where the box stops at 9999.
    void slidersFollowSpinBoxes_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<int>("slid");
        QTest::addColumn<int>("shown");
        QTest::newRow("alignment angle at -180") << "m_pAlignmentAngleSldr" << "m_pAlignmentAngle" << -180 << -179;
        QTest::newRow("shadow angle at -180") << "m_pShadowAngleSldr" << "m_pShadowAngleSpn" << -180 << -179;
        QTest::newRow("shadow angle at 90") << "m_pShadowAngleSldr" << "m_pShadowAngleSpn" << 90 << 90;
        QTest::newRow("distance at its end") << "m_pShadowDistanceSldr" << "m_pShadowDistance" << 10000 << 9999;
        QTest::newRow("size") << "m_pShadowSizeSldr" << "m_pShadowSize" << 250 << 250;
        QTest::newRow("opacity") << "m_pOpacitySlider" << "m_pOpacitySpn" << 33 << 33;
        QTest::newRow("shadow opacity") << "m_pShadowOpacitySldr" << "m_pShadowOpacity" << 0 << 0;
        QTest::newRow("background opacity") << "m_pBackgroundOpacitySldr" << "m_pBackgroundOpacity" << 12 << 12;
    }

    void slidersFollowSpinBoxes()
    {
        QFETCH(QString, slider);
        QFETCH(QString, spin);
        QFETCH(int, slid);
        QFETCH(int, shown);
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        // Searched by the common base class, because the angle controls are dials and the others
        // ordinary sliders.
        auto* dial = dialog.findChild<QAbstractSlider*>(slider);
        auto* box = dialog.findChild<QSpinBox*>(spin);
        QVERIFY(dial && box);
        dial->setValue(slid);
        QCOMPARE(box->value(), shown);
        // The slider itself has to move back to the value the spin box accepted. Otherwise the two
        // would show different numbers, such as -180 beside -179.
        QCOMPARE(dial->value(), shown);
        // The opposite direction: a value set in the spin box moves the slider, for the angles to
        // -178.
        box->setValue(box->minimum() + 1);
        QCOMPARE(dial->value(), box->minimum() + 1);
    }

    // Equal minimum and maximum sizes fix the dials at 36 by 36 pixels, so the layout cannot
    // stretch them.
    void angleSlidersAreDials()
    {
        KLOutputTransformationDialog dialog;
        for (const char* name : {"m_pAlignmentAngleSldr", "m_pShadowAngleSldr"})
        {
            auto* dial = TransformationChild<KLAngleSlider>(dialog, name);
            QCOMPARE(dial->minimumSize(), QSize(36, 36));
            QCOMPARE(dial->maximumSize(), QSize(36, 36));
        }
    }

    void chooseColors_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accept");
        QTest::newRow("background, OK") << "m_pSelectBackgroundColor" << "Select a background color" << true;
        QTest::newRow("background, Cancel") << "m_pSelectBackgroundColor" << "Select a background color" << false;
        QTest::newRow("shadow, OK") << "m_pSelectShadowColor" << "Select a shadow color" << true;
        QTest::newRow("shadow, Cancel") << "m_pSelectShadowColor" << "Select a shadow color" << false;
    }

    // One function covers both colour buttons. The two start colours differ, so a button that
    // opened on the wrong colour or stored into the wrong field would be noticed.
    void chooseColors()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(bool, accept);
        KLOutputTransformationDialog dialog;
        Transformation given;
        given.state = true;
        given.shadowColor = QColor(1, 2, 3);
        given.backgroundColor = QColor(4, 5, 6);
        dialog.SetTransformation(given);
        const bool shadow = button == QLatin1String("m_pSelectShadowColor");
        const QColor start = shadow ? given.shadowColor : given.backgroundColor;
        const QColor chosen(250, 128, 7);
        QString shownTitle;
        QColor shownStart;
        // Waits for the common base class and casts inside the lambda. A failed check in there
        // leaves only the lambda and not the test function around it.
        BatchDialogTest::ModalAnswer<KLDialog> answer([&](KLDialog* modal) {
            auto* colors = dynamic_cast<KLColorDlg*>(modal);
            QVERIFY(colors);
            shownTitle = colors->windowTitle();
            shownStart = colors->CurrentColor();
            // The new colour is set in the Cancel rows too, which proves that a colour picked and
            // then cancelled is dropped.
            colors->SetCurrentColor(chosen);
            if (accept)
                colors->GetColorDlg()->accept();
            else
                colors->GetColorDlg()->reject();
        });
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        dialog.findChild<QToolButton*>(button)->click();
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownStart, start);
        const Transformation read = dialog.GetTransformation();
        QCOMPARE(shadow ? read.shadowColor : read.backgroundColor, accept ? chosen : start);
        // The colour that was not being chosen has to keep its given value, whichever button was
        // pressed.
        QCOMPARE(shadow ? read.backgroundColor : read.shadowColor, shadow ? given.backgroundColor : given.shadowColor);
        QCOMPARE(changed.count(), accept ? 1 : 0);
        if (accept)
        {
            // The button shows the chosen colour as its icon; a pixel in the middle is read so
            // that a border would not matter.
            const QImage icon = dialog.findChild<QToolButton*>(button)->icon().pixmap(8, 8).toImage();
            QCOMPARE(icon.pixelColor(4, 4), chosen);
        }
    }

    // Without a readable format the image button does nothing.
    void chooseImageWithoutFormats()
    {
        KLOutputTransformationDialog dialog;
        Transformation given;
        given.backgroundType = 2;
        given.backgroundImage = QStringLiteral("/kept.png");
        dialog.SetTransformation(given);
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        // The slot is called by name through the meta-object, so the call does not depend on the
        // button being enabled. Renaming the slot has to be followed here, as the compiler does
        // not check the text.
        QMetaObject::invokeMethod(&dialog, "OnSelectImage");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(dialog.GetTransformation().backgroundImage, QStringLiteral("/kept.png"));
    }

    // The cancelled row has a path on purpose: with an empty one, a path that was kept could not
    // be told from a path that was cleared.
    void chooseImage_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<bool>("accept");
        QTest::newRow("from the open folder, chosen") << false << true;
        QTest::newRow("from the image's folder, chosen") << true << true;
        QTest::newRow("cancelled keeps the path") << true << false;
    }

    // Registers a format plug-in for png first, since without a readable format the chooser does
    // not open at all. The plug-in is declared before its registration and so outlives it when the
    // function ends.
    void chooseImage()
    {
        QFETCH(bool, withPath);
        QFETCH(bool, accept);
        BatchDialogTest::QualityFormatPlugin plugin({"png"});
        const BatchDialogTest::RegisteredFormats formats(&plugin);
        QTemporaryDir open;
        QTemporaryDir pictures;
        VNApplication::SetPathOpen(open.path());
        // This file is never written. Only its folder matters, as the place where the chooser has
        // to open.
        const QString old = pictures.filePath(QStringLiteral("old.png"));
        const QString picked = pictures.filePath(QStringLiteral("new.png"));
        // The picked file is written to disk, so the chooser is given a file that exists.
        QImage(4, 4, QImage::Format_ARGB32).save(picked);
        KLOutputTransformationDialog dialog;
        Transformation given;
        given.backgroundType = 2;
        given.backgroundImage = withPath ? old : QString();
        dialog.SetTransformation(given);
        QString title;
        QString folder;
        QStringList filters;
        BatchDialogTest::ModalAnswer<QFileDialog> answer([&](QFileDialog* chooser) {
            title = chooser->windowTitle();
            folder = chooser->directory().absolutePath();
            filters = chooser->nameFilters();
            if (!accept)
            {
                chooser->reject();
                return;
            }
            chooser->selectFile(picked);
            // QFileDialog makes accept() protected, while it is public in QDialog. The cast allows
            // the call, and as the function is virtual the file dialog's own version still runs.
            static_cast<QDialog*>(chooser)->accept();
        });
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        QMetaObject::invokeMethod(&dialog, "OnSelectImage");
        QCOMPARE(answer.Answered(), 1);
        QCOMPARE(title, QStringLiteral("Select an image"));
        // The chooser opens in the folder of the current image and falls back to the application's
        // open folder when there is no path.
        QCOMPARE(folder, withPath ? pictures.path() : open.path());
        QVERIFY2(filters.join(QLatin1Char(';')).contains(QLatin1String("*.png")), qPrintable(filters.join(';')));
        QCOMPARE(dialog.GetTransformation().backgroundImage, accept ? picked : old);
        QCOMPARE(changed.count(), accept ? 1 : 0);
    }

    // The list is a child of the dialog but a window of its own, hidden until it is asked for.
    // Selecting an item in it has to reach the record and the button's icon without further calls.
    void patternChoice()
    {
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        auto* list = dialog.findChild<PatternSelectWidget*>();
        QVERIFY(list);
        QVERIFY(list->isWindow());
        QVERIFY(list->isHidden());
        QCOMPARE(list->ItemsCount(), 3u);
        QSignalSpy changed(&dialog, &KLOutputTransformationDialog::DataChanged);
        list->SelectItem(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dialog.GetTransformation().backgroundPattern, 1);
        QVERIFY(!TransformationChild<QToolButton>(dialog, "m_pSelectPattern")->icon().isNull());
        // The offset alone is read, not announced.
        list->SetPatternOffset(QPoint(2, 5));
        // Still the one announcement from SelectItem, although the new offset is already in the
        // record.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dialog.GetTransformation().backgroundPatternOffset, QPoint(2, 5));
        dialog.SetPattern(2, QPoint(1, 0));
        QCOMPARE(dialog.GetTransformation().backgroundPattern, 2);
        QCOMPARE(dialog.GetTransformation().backgroundPatternOffset, QPoint(1, 0));
    }

    // The record turns the transformation on and selects the pattern background, because both are
    // needed for the button to be enabled. The button is a toggle whose state has to match the
    // visibility of the list in both directions.
    void patternListPopsUp()
    {
        KLOutputTransformationDialog dialog;
        Transformation given;
        given.state = true;
        given.backgroundType = 1;
        dialog.SetTransformation(given);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<PatternSelectWidget*>();
        auto* button = TransformationChild<QToolButton>(dialog, "m_pSelectPattern");
        QVERIFY(button->isEnabled());
        button->setChecked(true);
        QVERIFY(list->isVisible());
        // The list is a window, so its position is in screen coordinates: at the button's left
        // edge and one pixel clear of its bottom. For a button 20 pixels high the list starts at y
        // = 21 counted from the button's top.
        QCOMPARE(list->pos(), button->mapToGlobal(QPoint(0, button->height() + 1)));
        button->setChecked(false);
        QVERIFY(list->isHidden());
        button->setChecked(true);
        list->hide();
        // If the list closes by itself the button has to spring back, or the next press would only
        // release it instead of opening the list.
        QVERIFY(!button->isChecked());
        dialog.hide();
    }

    void okAndCancel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "m_pOk" << 1;
        QTest::newRow("Cancel") << "m_pCancel" << 0;
    }

    // The answer is prepared before Exec, which does not return until the dialog is closed. It
    // changes a value and then presses the button of the row.
    void okAndCancel()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        KLOutputTransformationDialog dialog;
        dialog.SetTransformation(Transformation());
        BatchDialogTest::ModalAnswer<KLOutputTransformationDialog> answer([button](KLOutputTransformationDialog* shown) {
            shown->findChild<QSpinBox*>(QStringLiteral("m_pShadowSize"))->setValue(40);
            shown->findChild<QPushButton*>(button)->click();
        });
        QCOMPARE(dialog.Exec(), result);
        QCOMPARE(answer.Answered(), 1);
        // The edited 40 can be read after Cancel as well, since closing does not put the controls
        // back. A caller has to look at the result of Exec before it takes over the record.
        QCOMPARE(dialog.GetTransformation().shadowSize, 40);
        QVERIFY(TransformationChild<QPushButton>(dialog, "m_pOk")->isDefault());
    }

private:
    // Lives as long as the test object and removes the folder with its images when it is
    // destroyed, so the files remain available to each test.
    QTemporaryDir patterns;
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_OutputTransformationDialog, BatchDialogTest::UseEditorApplication)
#include "tst_outputtransformationdialog.moc"
