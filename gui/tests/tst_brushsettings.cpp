// The brush settings panel: size steps, loading without writing back, each
// control writing once into the brush, allowing and forbidding the dynamic
// properties, the no-brush state, import and clipboard, and the panel wired
// to a brush picker the way the painting tools wire them.

#include "BrushRoundnessControl.h"
#include "BrushTestSupport.h"
#include "BrushView.h"
#include "KLBrushSettings.h"
#include "SelectBrushWidget.h"

#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <limits>

namespace
{
// The name must be the widget's object name. findChild gives null for an unknown name or another
// widget type, and the tests use the result without a check.
QSpinBox* SettingsSpin(KLBrushSettings& panel, const char* name)
{
    return panel.findChild<QSpinBox*>(QLatin1String(name));
}

QGroupBox* SettingsGroup(KLBrushSettings& panel, const char* name)
{
    return panel.findChild<QGroupBox*>(QLatin1String(name));
}

// Sets a control by its object name: spin boxes, sliders and the roundness
// control take the value, check boxes and group boxes are checked when it is
// not 0.
void SettingsApply(KLBrushSettings& panel, const QString& name, int value)
{
    // Looking for a plain QObject lets one table column name widgets of different types; the casts
    // below then pick the setter.
    QObject* control = panel.findChild<QObject*>(name);
    // A failed check records the failure but returns from this helper alone, so the calling test
    // runs on to its own comparisons.
    QVERIFY2(control, qPrintable(name));
    // These Qt setters emit a change signal only when the value really changes. A caller that
    // expects a write must therefore pass a value other than the one the panel has loaded.
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value);
    else if (auto* slider = qobject_cast<QSlider*>(control))
        slider->setValue(value);
    else if (auto* check = qobject_cast<QCheckBox*>(control))
        check->setChecked(value != 0);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setChecked(value != 0);
    else if (auto* roundness = qobject_cast<BrushRoundnessControl*>(control))
        roundness->SetAngle(value);
}
} // namespace

// Each test builds its own panel and recording brushes. Setter calls on a brush show up as text in
// its calls list, while the tests assign its fields directly to prepare a state without leaving an
// entry. An empty list therefore means that the panel wrote nothing, and a repeated entry means
// that it wrote twice.
class tst_BrushSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeSteps_data();
    void sizeSteps();
    void loadingWritesNothing();
    void eachControlWritesOnce_data();
    void eachControlWritesOnce();
    void dynamicProperties();
    void airbrushToggleShowsTheIntensity();
    void noBrushState();
    void buttonsImportAndClipboard();
    void wiredToThePicker();
};

void tst_BrushSettings::initTestCase()
{
    // The spies keep signal arguments as QVariant and the tests read brush pointers back with
    // value(), so both pointer types are registered before the first test runs.
    qRegisterMetaType<IBrush*>();
    qRegisterMetaType<const IBrush*>();
}

void tst_BrushSettings::sizeSteps_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The step depends on the size and on the direction. Growing adds 1 below 10, 5 from 10, 10
    // from 100, 50 by 450 and 100 from 500, with 2500 as the top. At a boundary shrinking takes
    // the step of the range below: 100 grows to 110 but shrinks to 95. The 25 rows change by a
    // quarter: 3 gives 3.75 and becomes 4, or 2.25 and becomes 2, and 1 stays 1.
    const QList<std::tuple<const char*, int, int>> rows{
        {"IncreaseBrush", 9, 10},    {"IncreaseBrush", 10, 15},   {"IncreaseBrush", 95, 100},
        {"IncreaseBrush", 100, 110}, {"IncreaseBrush", 450, 500}, {"IncreaseBrush", 500, 600},
        {"IncreaseBrush", 2450, 2500}, {"ShrinkBrush", 600, 500}, {"ShrinkBrush", 500, 450},
        {"ShrinkBrush", 110, 100},   {"ShrinkBrush", 100, 95},    {"ShrinkBrush", 10, 9},
        {"ShrinkBrush", 1, 1},       {"Increase25Brush", 3, 4},   {"Increase25Brush", 100, 125},
        {"Shrink25Brush", 3, 2},     {"Shrink25Brush", 100, 75},  {"Shrink25Brush", 1, 1}};
    for (const auto& row : rows)
    {
        // The step and the start size together make each row name unique, for example
        // "IncreaseBrush from 9".
        QTest::addRow("%s from %d", std::get<0>(row), std::get<1>(row))
            << QString::fromLatin1(std::get<0>(row)) << std::get<1>(row) << std::get<2>(row);
    }
}

void tst_BrushSettings::sizeSteps()
{
    QFETCH(QString, step);
    QFETCH(int, from);
    KLBrushSettings panel;
    RecordingBrush brush;
    panel.AddBrush(&brush);
    panel.SetCurrentBrush(&brush);
    panel.SetSize(from);
    QSignalSpy sizes(&panel, &KLBrushSettings::SizeChanged);
    // The step is called by its name through the meta-object, so it has to stay a slot or an
    // invokable method. An unknown name makes invokeMethod return false and fails the test here.
    QVERIFY(QMetaObject::invokeMethod(&panel, qPrintable(step)));
    QTEST(SettingsSpin(panel, "m_pSizeSpn")->value(), "to");
    QTEST(brush.size, "to");
}

void tst_BrushSettings::loadingWritesNothing()
{
    KLBrushSettings panel;
    RecordingBrush brush;
    brush.size = 120;
    // The fractions tell truncation from rounding: 37.9 has to show as 37, and 55.7 as 55. They
    // also make a write-back harmful, since it would replace the brush's exact value with the
    // shown whole number.
    brush.spacing = 37.9;
    brush.hardness = 55.7;
    brush.angle = 33.8;
    brush.roundness = 64.2;
    brush.flipX = true;
    brush.useRoundness = true;
    brush.useAirbrush = true;
    brush.intensity = 0.29;
    brush.useSizeDynamics = true;
    brush.sizeSteps = 12;
    brush.minSize = 40.5;
    brush.useColorDynamics = true;
    brush.colorSteps = 321;
    panel.AddBrush(&brush);
    QSignalSpy changed(&panel, &KLBrushSettings::BrushParameterChanged);
    QSignalSpy current(&panel, &KLBrushSettings::CurrentBrushChanged);
    QVERIFY(panel.SetCurrentBrush(&brush));
    // Filling the widgets changes their values, which would normally run the same slots as a
    // user's edit. The empty list shows that loading keeps those slots from reaching the brush.
    QCOMPARE(brush.calls, QStringList());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(current.count(), 1);
    QCOMPARE(SettingsSpin(panel, "m_pSizeSpn")->value(), 120);
    QCOMPARE(panel.findChild<QSlider*>(QStringLiteral("m_pSizeSldr"))->value(), 120);
    QCOMPARE(SettingsSpin(panel, "m_pSpacingSpn")->value(), 37);
    QCOMPARE(SettingsSpin(panel, "m_pHardnessSpn")->value(), 55);
    QCOMPARE(SettingsSpin(panel, "m_pAngleSpn")->value(), 33);
    QCOMPARE(SettingsSpin(panel, "m_pRoundnessSpn")->value(), 64);
    QCOMPARE(panel.findChild<BrushRoundnessControl*>()->GetAngle(), 33);
    QVERIFY(panel.findChild<QCheckBox*>(QStringLiteral("m_pFlipXChb"))->isChecked());
    QVERIFY(panel.findChild<QCheckBox*>(QStringLiteral("m_pUseRoundness"))->isChecked());
    // 0.29 x 100 is truncated.
    QCOMPARE(SettingsSpin(panel, "m_pIntensitySpn")->value(), 28);
    QVERIFY(SettingsGroup(panel, "m_pAirbrushGroup")->isChecked());
    QCOMPARE(SettingsSpin(panel, "m_pSizeStepsSpn")->value(), 12);
    QCOMPARE(SettingsSpin(panel, "m_pMinSizeSpn")->value(), 40);
    QCOMPARE(SettingsSpin(panel, "m_pColorStepsSpn")->value(), 321);
    QVERIFY(panel.findChild<QToolButton*>(QStringLiteral("m_pDeletePreset"))->isEnabled());

    // A damaged preset: values beyond int and NaN take the controls' bounds.
    RecordingBrush damaged;
    damaged.spacing = 1e10;
    damaged.angle = std::numeric_limits<double>::quiet_NaN();
    damaged.hardness = -1e12;
    damaged.supportsHardness = true;
    panel.AddBrush(&damaged);
    panel.SetCurrentBrush(&damaged);
    // Converting a double outside int's range, or NaN, to int is undefined in C++, so the value
    // has to be bounded before the cast. Here 1e10 ends at the upper bound 1000, NaN at the lower
    // bound -180 and -1e12 at 0.
    QCOMPARE(SettingsSpin(panel, "m_pSpacingSpn")->value(), 1000);
    QCOMPARE(SettingsSpin(panel, "m_pAngleSpn")->value(), -180);
    QCOMPARE(SettingsSpin(panel, "m_pHardnessSpn")->value(), 0);
    QCOMPARE(damaged.calls, QStringList());

    // Reloading after an outside change writes nothing either.
    brush.size = 80;
    // The damaged brush is current at this point, so news about another brush must leave the shown
    // values alone. Once the first brush is current again, the same call reloads the panel.
    panel.BrushParamsChanged(&brush);
    QCOMPARE(SettingsSpin(panel, "m_pSizeSpn")->value(), damaged.size);
    panel.SetCurrentBrush(&brush);
    brush.size = 81;
    brush.colorSteps = 5;
    panel.BrushParamsChanged(&brush);
    QCOMPARE(SettingsSpin(panel, "m_pSizeSpn")->value(), 81);
    QCOMPARE(SettingsSpin(panel, "m_pColorStepsSpn")->value(), 5);
    QCOMPARE(brush.calls, QStringList());
    QCOMPARE(changed.count(), 0);
    // A brush without hardness shows 100 in disabled controls.
    brush.supportsHardness = false;
    panel.BrushParamsChanged(&brush);
    QCOMPARE(SettingsSpin(panel, "m_pHardnessSpn")->value(), 100);
    QVERIFY(!SettingsSpin(panel, "m_pHardnessSpn")->isEnabled());
    QCOMPARE(brush.calls, QStringList());
}

void tst_BrushSettings::eachControlWritesOnce_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    // The exact text expected in the brush's call list. An empty text marks a control that does
    // not write to the brush at all.
    QTest::addColumn<QString>("call");
    QTest::newRow("size spin") << "m_pSizeSpn" << 33 << "SetSize(33)";
    // Slider and spin box show the same size, so moving one also updates the other. The single
    // expected call shows that the mirrored change does not write a second time.
    QTest::newRow("size slider") << "m_pSizeSldr" << 34 << "SetSize(34)";
    QTest::newRow("spacing slider") << "m_pSpacingSldr" << 40 << "SetSpacing(40)";
    QTest::newRow("hardness") << "m_pHardnessSpn" << 30 << "SetHardness(30)";
    QTest::newRow("angle") << "m_pAngleSpn" << 45 << "SetAngle(45)";
    // SettingsApply turns the roundness control by its angle, so this row reaches the brush's
    // SetAngle just as the spin box row does.
    QTest::newRow("angle through the control") << "m_pRoundnessControl" << -60 << "SetAngle(-60)";
    QTest::newRow("roundness") << "m_pRoundnessSpn" << 20 << "SetRoundness(20)";
    QTest::newRow("flip x") << "m_pFlipXChb" << 1 << "SetFlipX(1)";
    QTest::newRow("flip y") << "m_pFlipYChb" << 1 << "SetFlipY(1)";
    QTest::newRow("use roundness") << "m_pUseRoundness" << 1 << "SetUseRoundness(1)";
    QTest::newRow("airbrush") << "m_pAirbrushGroup" << 1 << "SetUseAirbrush(1)";
    // The controls count in percent while the brush stores a fraction, so 29 is written as 0.29.
    QTest::newRow("intensity") << "m_pIntensitySldr" << 29 << "SetAirbrushIntensity(0.29)";
    QTest::newRow("size dynamics") << "m_pSizeDynamicsGroup" << 1 << "SetUseSizeDynamics(1)";
    QTest::newRow("size steps") << "m_pSizeStepsSpn" << 7 << "SetSizeDynamicsSteps(7)";
    QTest::newRow("minimum size") << "m_pMinSizeSldr" << 12 << "SetSizeDynamicsMinSize(12)";
    QTest::newRow("colour dynamics") << "m_pColorDynamicsGroup" << 1 << "SetUseColorDynamics(1)";
    QTest::newRow("colour steps") << "m_pColorStepsSldr" << 9 << "SetColorDynamicsSteps(9)";
    // Opacity is reported through the panel's OpacityChanged signal and leaves the brush
    // untouched.
    QTest::newRow("opacity") << "m_pOpacitySpn" << 50 << "";
}

void tst_BrushSettings::eachControlWritesOnce()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, call);
    KLBrushSettings panel;
    RecordingBrush brush;
    panel.AddBrush(&brush);
    panel.SetCurrentBrush(&brush);
    // The spies start after the brush has been made current, so signals from loading it are not
    // counted.
    QSignalSpy changed(&panel, &KLBrushSettings::BrushParameterChanged);
    QSignalSpy sizes(&panel, &KLBrushSettings::SizeChanged);
    QSignalSpy opacities(&panel, &KLBrushSettings::OpacityChanged);
    SettingsApply(panel, control, value);
    // Comparing the whole list catches a second write of the same value as well as a write to some
    // other property.
    QCOMPARE(brush.calls, call.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(changed.count(), call.isEmpty() ? 0 : 1);
    // The opening bracket matters: without it "SetSizeDynamicsSteps(7)" would match too and
    // wrongly demand a SizeChanged signal.
    QCOMPARE(sizes.count(), call.startsWith(QLatin1String("SetSize(")) ? 1 : 0);
    QCOMPARE(opacities.count(), call.isEmpty() ? 1 : 0);
}

void tst_BrushSettings::dynamicProperties()
{
    KLBrushSettings panel;
    RecordingBrush full;
    PlainRecordingBrush plain;
    panel.AddBrush(&full);
    panel.AddBrush(&plain);
    panel.SetCurrentBrush(&full);
    QGroupBox* colour = SettingsGroup(panel, "m_pColorDynamicsGroup");
    QGroupBox* airbrush = SettingsGroup(panel, "m_pAirbrushGroup");

    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::ColorDynamics, false));
    // The panel is never shown, so isVisible() would be false for its children in every case.
    // isHidden() tells whether the group itself was hidden.
    QVERIFY(colour->isHidden() && !colour->isEnabled());
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::ColorDynamics, true));
    QVERIFY(!colour->isHidden() && colour->isEnabled());
    // Allowing a property that is already allowed must not connect its slots again. A second
    // connection would appear below as a doubled entry in the brush's calls.
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::ColorDynamics, true));
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::Airbrush, false));
    QVERIFY(airbrush->isHidden() && !airbrush->isEnabled());
    // A forbidden airbrush shows an intensity of 100, and the empty call list further down proves
    // that this value is display only.
    QCOMPARE(SettingsSpin(panel, "m_pIntensitySpn")->value(), 100);
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::Airbrush, true));
    QVERIFY(!airbrush->isHidden() && airbrush->isEnabled());
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::SizeDynamics, true));
    QCOMPARE(full.calls, QStringList());

    // Still one write per change.
    SettingsApply(panel, QStringLiteral("m_pColorStepsSpn"), 17);
    SettingsApply(panel, QStringLiteral("m_pIntensitySpn"), 50);
    SettingsApply(panel, QStringLiteral("m_pSizeStepsSpn"), 3);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(full.calls,
             (QStringList{"SetColorDynamicsSteps(17)", "SetAirbrushIntensity(0.5)", "SetSizeDynamicsSteps(3)"}));

    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::Opacity, false));
    QVERIFY(panel.findChild<QLabel*>(QStringLiteral("m_pOpacityLbl"))->isHidden());
    QVERIFY(SettingsSpin(panel, "m_pOpacitySpn")->isHidden());
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::Opacity, true));
    QVERIFY(!SettingsSpin(panel, "m_pOpacitySpn")->isHidden());
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::Hardness, false));
    QVERIFY(panel.findChild<QSlider*>(QStringLiteral("m_pHardnessSldr"))->isHidden());
    // The value 6 is cast on purpose to get a property the panel does not know, which has to be
    // refused with false.
    QVERIFY(!panel.EnableDynamicProperty(KLBrushSettings::DynamicProperty(6), true));

    // A brush without colour dynamics: the allowed group shows disabled.
    panel.SetCurrentBrush(&plain);
    QVERIFY(!colour->isEnabled());
    QVERIFY(panel.EnableDynamicProperty(KLBrushSettings::ColorDynamics, false));
    // The result tells whether the property can be used now, not merely whether it is allowed.
    // This brush lacks it, so the answer is false although the group becomes visible again.
    QVERIFY(!panel.EnableDynamicProperty(KLBrushSettings::ColorDynamics, true));
    QVERIFY(!colour->isHidden() && !colour->isEnabled());
    SettingsApply(panel, QStringLiteral("m_pColorStepsSpn"), 4);
    SettingsApply(panel, QStringLiteral("m_pSizeDynamicsGroup"), 1);
    QCOMPARE(plain.calls, QStringList());

    // Back to the full brush: the groups come back on, their slots once.
    panel.SetCurrentBrush(&full);
    QVERIFY(colour->isEnabled());
    // Dropping the earlier entries lets the comparison below cover just the two changes after the
    // switch back.
    full.calls.clear();
    SettingsApply(panel, QStringLiteral("m_pColorStepsSpn"), 8);
    SettingsApply(panel, QStringLiteral("m_pMinSizeSpn"), 9);
    QCOMPARE(full.calls, (QStringList{"SetColorDynamicsSteps(8)", "SetSizeDynamicsMinSize(9)"}));
}

void tst_BrushSettings::airbrushToggleShowsTheIntensity()
{
    KLBrushSettings panel;
    RecordingBrush brush;
    brush.intensity = 0.29;
    panel.AddBrush(&brush);
    panel.SetCurrentBrush(&brush);
    // With the airbrush off the panel shows 100, not the 0.29 held by the brush. Switching it on
    // brings up the stored value as 28.
    QCOMPARE(SettingsSpin(panel, "m_pIntensitySpn")->value(), 100);
    SettingsGroup(panel, "m_pAirbrushGroup")->setChecked(true);
    QCOMPARE(SettingsSpin(panel, "m_pIntensitySpn")->value(), 28);
    SettingsGroup(panel, "m_pAirbrushGroup")->setChecked(false);
    QCOMPARE(SettingsSpin(panel, "m_pIntensitySpn")->value(), 100);
    // Only the on and off flags were written. Had a shown 100 or 28 been written as well, the
    // brush would have lost its 0.29.
    QCOMPARE(brush.calls, (QStringList{"SetUseAirbrush(1)", "SetUseAirbrush(0)"}));
}

void tst_BrushSettings::noBrushState()
{
    KLBrushSettings panel;
    // Before any brush every control is enabled with the form's defaults.
    QVERIFY(SettingsSpin(panel, "m_pSizeSpn")->isEnabled());
    QCOMPARE(SettingsSpin(panel, "m_pOpacitySpn")->value(), 100);
    QCOMPARE(SettingsSpin(panel, "m_pRoundnessSpn")->value(), 100);
    // The suffix is the character U+00BA, which looks like the degree sign U+00B0 but does not
    // compare equal to it.
    QCOMPARE(SettingsSpin(panel, "m_pAngleSpn")->suffix(), QString(QChar(0x00BA)));
    QVERIFY(!panel.findChild<QToolButton*>(QStringLiteral("m_pDeletePreset"))->isEnabled());

    RecordingBrush first, second;
    first.size = 70;
    panel.AddBrush(&first);
    panel.AddBrush(&second);
    panel.SetCurrentBrush(&first);
    QSignalSpy current(&panel, &KLBrushSettings::CurrentBrushChanged);
    // Selecting the brush that is already current succeeds but stays silent. Panels wired in a
    // circle rely on this to come to rest.
    QVERIFY(panel.SetCurrentBrush(&first));
    QCOMPARE(current.count(), 0);

    QVERIFY(panel.SetCurrentBrush(nullptr));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).value<IBrush*>(), static_cast<IBrush*>(nullptr));
    QCOMPARE(first.calls, QStringList());
    QCOMPARE(first.size, 70);
    // Without a brush the controls fall back to 16, 100 and 10. The brush that was just left keeps
    // its size of 70, so these values are not written to it.
    QCOMPARE(SettingsSpin(panel, "m_pSizeSpn")->value(), 16);
    QCOMPARE(SettingsSpin(panel, "m_pHardnessSpn")->value(), 100);
    QCOMPARE(SettingsSpin(panel, "m_pSpacingSpn")->value(), 10);
    QVERIFY(!SettingsSpin(panel, "m_pSizeSpn")->isEnabled());
    QVERIFY(!panel.findChild<QSlider*>(QStringLiteral("m_pSpacingSldr"))->isEnabled());
    QVERIFY(!SettingsGroup(panel, "m_pSizeDynamicsGroup")->isEnabled());
    QVERIFY(!panel.findChild<QToolButton*>(QStringLiteral("m_pDeletePreset"))->isEnabled());
    // Changes without a brush write nowhere.
    SettingsApply(panel, QStringLiteral("m_pAngleSpn"), 10);
    QCOMPARE(first.calls, QStringList());

    // Removing the current brush makes none current before its thumbnail goes.
    panel.SetCurrentBrush(&second);
    auto* view = panel.findChild<BrushView*>();
    // No item count can be -1, so the value would reveal that the signal never came.
    int itemsWhenChanged = -1;
    connect(&panel, &KLBrushSettings::CurrentBrushChanged, this,
            [&itemsWhenChanged, view] { itemsWhenChanged = view->scene()->items().size(); });
    panel.RemoveBrush(&second);
    QCOMPARE(itemsWhenChanged, 2);
    QCOMPARE(view->scene()->items().size(), 1);
    QCOMPARE(panel.GetCurrentBrush(), static_cast<IBrush*>(nullptr));

    // Navigation selects through the view.
    panel.NextBrush();
    QCOMPARE(panel.GetCurrentBrush(), static_cast<IBrush*>(&first));
    // Clear empties the view but does not change the current brush, so GetCurrentBrush still
    // returns the first one afterwards.
    panel.Clear();
    QCOMPARE(panel.GetCurrentBrush(), static_cast<IBrush*>(&first));
    QCOMPARE(view->scene()->items().size(), 0);
}

void tst_BrushSettings::buttonsImportAndClipboard()
{
    KLBrushSettings panel;
    RecordingBrush brush;
    panel.AddBrush(&brush);
    panel.SetCurrentBrush(&brush);
    QSignalSpy newBrush(&panel, &KLBrushSettings::NewBrush);
    QSignalSpy save(&panel, &KLBrushSettings::SavePreset);
    QSignalSpy remove(&panel, &KLBrushSettings::DeletePreset);
    QSignalSpy fromDocument(&panel, &KLBrushSettings::ImportFromDocument);
    QSignalSpy fromClipboard(&panel, &KLBrushSettings::ImportFromClipboard);
    panel.findChild<QToolButton*>(QStringLiteral("m_pNewBrushBtn"))->click();
    panel.findChild<QToolButton*>(QStringLiteral("m_pSavePresetBtn"))->click();
    panel.findChild<QToolButton*>(QStringLiteral("m_pDeletePreset"))->click();
    QCOMPARE(newBrush.count(), 1);
    QCOMPARE(newBrush.last().at(0).value<const IBrush*>(), static_cast<const IBrush*>(&brush));
    QCOMPARE(save.count(), 1);
    QCOMPARE(remove.count(), 1);
    // Property names are case-sensitive, so this is not the autoRaise property that QToolButton
    // itself defines.
    QVERIFY(panel.findChild<QToolButton*>(QStringLiteral("m_pImportBtn"))->property("AutoRaise").toBool());

    auto* menu = panel.findChild<QMenu*>();
    QVERIFY(menu);
    // The checks below go by position: document first, clipboard second, file third. A new menu
    // entry in between would shift them.
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Import from document"));
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Import from file"));
    actions.at(0)->trigger();
    actions.at(1)->trigger();
    QCOMPARE(fromDocument.count(), 1);
    QCOMPARE(fromClipboard.count(), 1);
    panel.EnableImportFromDocument(false);
    panel.EnableImportFromFile(false);
    QVERIFY(!actions.at(0)->isEnabled() && !actions.at(2)->isEnabled());
    panel.EnableSave(false);
    QVERIFY(!panel.findChild<QToolButton*>(QStringLiteral("m_pSavePresetBtn"))->isEnabled());
    // Adding a brush turns saving back on, even for one the panel already has. A caller that wants
    // saving off must call EnableSave(false) after adding its brushes.
    panel.AddBrush(&brush);
    QVERIFY(panel.findChild<QToolButton*>(QStringLiteral("m_pSavePresetBtn"))->isEnabled());

    QClipboard* clipboard = QApplication::clipboard();
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    // The clipboard may report a change only once the event loop runs, so the test polls for the
    // action's state instead of reading it at once.
    QTRY_VERIFY(actions.at(1)->isEnabled());
    clipboard->setText(QStringLiteral("no image"));
    QTRY_VERIFY(!actions.at(1)->isEnabled());
}

void tst_BrushSettings::wiredToThePicker()
{
    KLBrushSettings panel;
    SelectBrushWidget picker(nullptr);
    // The four connections form two circles, one for the current brush and one for its parameters.
    // The first ends because selecting the current brush again emits nothing, the second because
    // reloading the panel writes nothing and emits no BrushParameterChanged.
    connect(&panel, &KLBrushSettings::CurrentBrushChanged, &picker, &SelectBrushWidget::SetCurrentBrush);
    connect(&picker, &SelectBrushWidget::BrushChanged, &panel, &KLBrushSettings::SetCurrentBrush);
    connect(&picker, &SelectBrushWidget::BrushChangeParams, &panel, &KLBrushSettings::BrushParamsChanged);
    connect(&panel, &KLBrushSettings::BrushParameterChanged, &picker, &SelectBrushWidget::UpdateCurrentBrush);
    RecordingBrush first, second;
    first.size = 20;
    second.size = 40;
    for (RecordingBrush* brush : {&first, &second})
    {
        panel.AddBrush(brush);
        picker.AddBrush(brush);
    }
    QSignalSpy panelChanges(&panel, &KLBrushSettings::CurrentBrushChanged);
    QSignalSpy pickerChanges(&picker, &SelectBrushWidget::BrushChanged);
    panel.SetCurrentBrush(&second);
    QCOMPARE(picker.CurrentBrush(), static_cast<IBrush*>(&second));
    // One signal from each side shows that the selection went across once and was not echoed back.
    QCOMPARE(panelChanges.count(), 1);
    QCOMPARE(pickerChanges.count(), 1);
    picker.SetCurrentBrush(&first);
    QCOMPARE(panel.GetCurrentBrush(), static_cast<IBrush*>(&first));
    QCOMPARE(panelChanges.count(), 2);
    QCOMPARE(pickerChanges.count(), 2);

    // A size from the picker shows in the panel, and the other way round.
    first.calls.clear();
    QSignalSpy parameters(&panel, &KLBrushSettings::BrushParameterChanged);
    // The picker writes the size itself and the panel merely reloads it, hence one SetSize call
    // and no BrushParameterChanged from the panel.
    picker.findChild<QSlider*>(QStringLiteral("m_pSizeSlider"))->setValue(300);
    QCOMPARE(SettingsSpin(panel, "m_pSizeSpn")->value(), 300);
    QCOMPARE(first.calls, QStringList{"SetSize(300)"});
    QCOMPARE(parameters.count(), 0);
    SettingsSpin(panel, "m_pSizeSpn")->setValue(120);
    QCOMPARE(picker.findChild<QSpinBox*>(QStringLiteral("m_pSizeSpin"))->value(), 120);
    // The picker writes the reloaded value back once; nothing goes round.
    QCOMPARE(first.calls, (QStringList{"SetSize(300)", "SetSize(120)", "SetSize(120)"}));
    QCOMPARE(parameters.count(), 1);
    QCOMPARE(first.size, 120);
}

VARNEX_TEST_MAIN(tst_BrushSettings)
#include "tst_brushsettings.moc"
