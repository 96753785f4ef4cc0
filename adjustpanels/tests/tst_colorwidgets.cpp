// The seven colour settings widgets as their users drive them: a table of
// user actions on the controls (found by object name) per widget, checked
// against the order of the change signals and the record GetValue gives;
// records shown silently within the controls' ranges; the forms' names and
// texts; the colour dialogs of the four colour buttons with live changes,
// cancel and accept; the photo filter's named colours.
#include "ColorWidgetHandles.h"
#include "KLColorDlg.h"
#include "KeloCustomSlider.h"
#include "ModalWidgetSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <climits>

namespace
{
using namespace ColorAdjustmentTest;

// Gives the bytes of a default record with the caller's edits. Expected results are built this way
// so that an unwanted change in a field the row does not mention also fails the comparison.
template <class Params>
QByteArray Edited(const std::function<void(Params&)>& edit)
{
    Params params;
    edit(params);
    return BytesOf(params);
}

// One action: "spin NAME V", "dspin NAME V", "slider NAME V", "combo NAME I",
// "radio NAME", "marker V", "reset", "set" (the row's record).
void ColorAct(KLAdjustmentWidget* widget, const QString& action, const QByteArray& record,
              const std::function<void(const QByteArray&)>& set)
{
    // "reset" and "set" have no name, so value(1) is used for it and gives an empty string where
    // an index would be out of range. An unknown verb marks the test as failed, but QFAIL returns
    // from this helper alone and the caller carries on.
    const QStringList parts = action.split(QLatin1Char(' '));
    const QByteArray name = parts.value(1).toLatin1();
    if (parts[0] == QLatin1String("spin"))
        Control<QSpinBox>(widget, name)->setValue(parts[2].toInt());
    else if (parts[0] == QLatin1String("dspin"))
        Control<QDoubleSpinBox>(widget, name)->setValue(parts[2].toDouble());
    else if (parts[0] == QLatin1String("slider"))
        Control<QSlider>(widget, name)->setValue(parts[2].toInt());
    else if (parts[0] == QLatin1String("combo"))
        Control<QComboBox>(widget, name)->setCurrentIndex(parts[2].toInt());
    else if (parts[0] == QLatin1String("radio"))
        Control<QRadioButton>(widget, name)->click();
    else if (parts[0] == QLatin1String("marker"))
        Control<KeloCustomSlider>(widget, "m_pSlider")->ChangeValue(0, parts[1].toInt());
    else if (parts[0] == QLatin1String("reset"))
        widget->OnReset();
    else if (parts[0] == QLatin1String("set"))
        set(record);
    else
        QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
}

// One look at a control: "spin NAME V", "dspin NAME V" (three decimals),
// "slider NAME V", "combo NAME I", "checked NAME 0|1", "enabled NAME 0|1",
// "marker V".
bool ColorShows(KLAdjustmentWidget* widget, const QString& look, QString& got)
{
    // The last part is the expected text and the middle one, where present, the control's name.
    // For "marker 255" the two fall together in parts[1].
    const QStringList parts = look.split(QLatin1Char(' '));
    const QByteArray name = parts.value(1).toLatin1();
    if (parts[0] == QLatin1String("spin"))
        got = QString::number(Control<QSpinBox>(widget, name)->value());
    else if (parts[0] == QLatin1String("dspin"))
        got = QString::number(Control<QDoubleSpinBox>(widget, name)->value(), 'f', 3);
    else if (parts[0] == QLatin1String("slider"))
        got = QString::number(Control<QSlider>(widget, name)->value());
    else if (parts[0] == QLatin1String("combo"))
        got = QString::number(Control<QComboBox>(widget, name)->currentIndex());
    else if (parts[0] == QLatin1String("checked"))
        got = Control<QRadioButton>(widget, name)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    else if (parts[0] == QLatin1String("enabled"))
        got = Control<QWidget>(widget, name)->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    else if (parts[0] == QLatin1String("marker"))
    {
        // Moving the marker to where it is emits nothing.
        auto* slider = Control<KeloCustomSlider>(widget, "m_pSlider");
        // The position is not read but tried: the slider is told to go to the expected value, and
        // silence means it was there already. A wrong guess really moves the marker, so the record
        // has to be checked before the looks.
        QSignalSpy moved(slider, &KeloCustomSlider::ValueChanged);
        slider->ChangeValue(0, parts[1].toInt());
        got = moved.isEmpty() ? parts[1] : QStringLiteral("elsewhere");
    }
    // Compared as text, so a "dspin" look needs its three decimals, "0.300" and not "0.3". An
    // unknown verb leaves got empty and therefore fails.
    return got == parts.last();
}

using TintP = KLTintWidget::Params;
using PhotoP = KLPhotoFilterWidget::Params;
using ColorizeP = KLColorizeWidget::Params;
using BwP = KLBlackAndWhiteWidget::Params;
using ThresholdP = KLThresholdWidget::Params;
using EnhancerP = KLColorEnhancerWidget::Params;
using TemperatureP = KLTemperatureWidget::Params;

// Which colour button: the widget, its object name, the dialog's title, the
// record field as a function of the record bytes.
struct ColorButtonRow
{
    QString kind;
    const char* button;
    QString title;
    // Works on the record's bytes because the handle gives no typed record. It lets one test body
    // read blackTone, whiteTone or color without knowing the widget.
    std::function<QColor(const QByteArray&)> colour;
};

// The two tint buttons share a widget, so the row is found by its own name and not by the kind. A
// name that matches nothing gives the colorize row.
ColorButtonRow ColorButtonOf(const QString& name)
{
    if (name == QLatin1String("tint black"))
        return {"tint", "m_pBlackTone", "Select a black tone",
                [](const QByteArray& b) { return RecordOf<TintP>(b).blackTone; }};
    if (name == QLatin1String("tint white"))
        return {"tint", "m_pWhiteTone", "Select a white tone",
                [](const QByteArray& b) { return RecordOf<TintP>(b).whiteTone; }};
    if (name == QLatin1String("photo filter"))
        return {"photo filter", "m_pColor", "Select a filter color",
                [](const QByteArray& b) { return RecordOf<PhotoP>(b).color; }};
    return {"colorize", "m_pColor", "Select a color", [](const QByteArray& b) { return RecordOf<ColorizeP>(b).color; }};
}

QImage ColorIconOf(QPushButton* button)
{
    // Rendered at the button's icon size, then brought to one known pixel format so that the
    // colour read back does not depend on the platform's pixmap format.
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestColorWidgets : public QObject
{
    Q_OBJECT
private slots:
    // A new fixture for each row, so a widget or setting left by one row cannot reach the next.
    void init() { m_fixture.reset(new AdjustmentWidgetFixture); }
    void cleanup() { m_fixture.reset(); }

    void userActions_data()
    {
        // Actions are separated by semicolons, record is what "set" uses and stays empty in rows
        // without it, and notifies counts the change signals over the whole row.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("notifies");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("tint amount") << "tint" << "spin m_pAmount 40" << QByteArray() << 1
                                     << Edited<TintP>([](TintP& p) { p.amount = 40; });
        // The slider and the spin box follow each other, which could easily give two signals for
        // one move. The row demands one.
        QTest::newRow("tint amount slider through the spin box")
            << "tint" << "slider horizontalSlider 30" << QByteArray() << 1
            << Edited<TintP>([](TintP& p) { p.amount = 30; });
        QTest::newRow("tint type LUMA") << "tint" << "combo m_pType 2" << QByteArray() << 1
                                        << Edited<TintP>([](TintP& p) { p.type = KLTintWidget::LUMA; });
        // Reset announces itself here even though nothing differs. The temperature widget behaves
        // otherwise, see its row below.
        QTest::newRow("tint Reset at defaults notifies") << "tint" << "reset" << QByteArray() << 1
                                                         << BytesOf(TintP());
        // Neither value can be reached through the controls: the list has four types, 0 to 3, and
        // the spin box ends at 100. It stands for a record stored elsewhere.
        const QByteArray tint9 = Edited<TintP>([](TintP& p) {
            p.type = KLTintWidget::Type(9);
            p.amount = 150;
        });
        QTest::newRow("tint type 9 and amount 150 kept, silent") << "tint" << "set" << tint9 << 0 << tint9;
        // Choosing a type replaces the unknown 9 and nothing else. The amount stays at 150
        // although the spin box shows 100, so the widget must not gather the record anew from its
        // controls.
        QTest::newRow("tint type 9, then a type chosen")
            << "tint" << "set;combo m_pType 1" << tint9 << 1 << Edited<TintP>([](TintP& p) {
                   p.type = KLTintWidget::NTSC;
                   p.amount = 150;
               });
        // 99 and not 100, because the box already shows 150 as 100, and setting a spin box to its
        // present value emits nothing.
        QTest::newRow("tint amount 150 kept until the spin box moves")
            << "tint" << "set;spin m_pAmount 99" << tint9 << 1 << Edited<TintP>([](TintP& p) {
                   p.type = KLTintWidget::Type(9);
                   p.amount = 99;
               });

        QTest::newRow("photo filter density") << "photo filter" << "spin m_pDensity 20" << QByteArray() << 1
                                              << Edited<PhotoP>([](PhotoP& p) { p.density = 20; });
        QTest::newRow("photo filter preset Cyan")
            << "photo filter" << "combo m_pPresetList 11" << QByteArray() << 1
            << Edited<PhotoP>([](PhotoP& p) { p.color = QColor("#1DCBEA"); });
        // The Custom entry stands for any colour outside the list and has none of its own to
        // apply, so picking it leaves the record alone and stays silent.
        QTest::newRow("photo filter Custom changes nothing")
            << "photo filter" << "combo m_pPresetList 0" << QByteArray() << 0 << BytesOf(PhotoP());
        // The default colour is that of entry 3. Going to Custom and back selects a colour that is
        // already stored, so neither step counts as a change.
        QTest::newRow("photo filter preset of the stored colour after Custom")
            << "photo filter" << "combo m_pPresetList 0;combo m_pPresetList 3" << QByteArray() << 0
            << BytesOf(PhotoP());
        // Entry 16 changes the colour to #FF0000 and notifies once, and the reset brings back the
        // default with the second signal.
        QTest::newRow("photo filter Reset") << "photo filter" << "combo m_pPresetList 16;reset" << QByteArray() << 2
                                            << BytesOf(PhotoP());

        QTest::newRow("colorize amount") << "colorize" << "spin m_pAmount 60" << QByteArray() << 1
                                         << Edited<ColorizeP>([](ColorizeP& p) { p.amount = 60; });
        // Above the control's range, so the row would come out as 100 if showing a record wrote
        // the clamped value back.
        const QByteArray colorize150 = Edited<ColorizeP>([](ColorizeP& p) { p.amount = 150; });
        QTest::newRow("colorize 150 kept, silent") << "colorize" << "set" << colorize150 << 0 << colorize150;
        QTest::newRow("colorize Reset at defaults") << "colorize" << "reset" << QByteArray() << 1 << BytesOf(ColorizeP());

        QTest::newRow("black and white NTSC") << "black and white" << "radio m_pNTSC" << QByteArray() << 1
                                              << Edited<BwP>([](BwP& p) { p.mode = 3; });
        // Two signals for two clicks: the radio button that goes off must not report a change of
        // its own.
        QTest::newRow("black and white luminance then D65")
            << "black and white" << "radio m_pLuminance;radio m_pD65" << QByteArray() << 2
            << Edited<BwP>([](BwP& p) { p.mode = 2; });
        // The custom mode has to come first, since it is what makes the red box count. Each of the
        // two steps notifies.
        QTest::newRow("black and white custom red")
            << "black and white" << "radio m_pCustom;dspin m_pRed 0.5" << QByteArray() << 2 << Edited<BwP>([](BwP& p) {
                   p.mode = 5;
                   p.red = 0.5f;
               });
        // setValue works on a disabled box too, so the widget itself has to disregard the change
        // while a preset mode is active.
        QTest::newRow("black and white weights ignored outside custom")
            << "black and white" << "dspin m_pGreen 0.9" << QByteArray() << 0 << BytesOf(BwP());
        // No radio button stands for mode 7. The weights are not exact in binary, so a trip
        // through the three-decimal boxes as doubles is a risk the byte comparison guards against.
        const QByteArray bw7 = Edited<BwP>([](BwP& p) {
            p.mode = 7;
            p.red = 0.1f;
            p.green = 0.2f;
            p.blue = 0.3f;
        });
        QTest::newRow("black and white mode 7 silent") << "black and white" << "set" << bw7 << 0 << bw7;
        // Average puts its own weights in the boxes, yet 0.75 must return with the custom mode.
        // Four actions give four signals, so refilling the boxes on a change of mode may not
        // notify on its own.
        QTest::newRow("black and white custom weights kept through a preset")
            << "black and white" << "radio m_pCustom;dspin m_pBlue 0.75;radio m_pAverage;radio m_pCustom" << QByteArray()
            << 4 << Edited<BwP>([](BwP& p) {
                   p.mode = 5;
                   p.blue = 0.75f;
               });
        QTest::newRow("black and white Reset") << "black and white" << "radio m_pCIE;reset" << QByteArray() << 2
                                               << BytesOf(BwP());

        QTest::newRow("threshold typed level") << "threshold" << "spin m_pThresholdLevel 77" << QByteArray() << 1
                                               << Edited<ThresholdP>([](ThresholdP& p) { p.level = 77; });
        // Two steps as in a drag, each reported once. The spin box follows the marker and must not
        // add a signal for the same level.
        QTest::newRow("threshold marker drag") << "threshold" << "marker 200;marker 201" << QByteArray() << 2
                                               << Edited<ThresholdP>([](ThresholdP& p) { p.level = 201; });
        // The marker starts at the default level of 128, so this moves nothing. The "marker" look
        // in ColorShows relies on the same silence.
        QTest::newRow("threshold marker to its own level") << "threshold" << "marker 128" << QByteArray() << 0
                                                           << BytesOf(ThresholdP());
        // The marker can stand at 0 but the spin box begins at 1. If the box's correction were
        // taken for a user change, the record would turn into 1 and a signal would appear.
        const QByteArray threshold0 = Edited<ThresholdP>([](ThresholdP& p) { p.level = 0; });
        QTest::newRow("threshold 0 silent") << "threshold" << "set" << threshold0 << 0 << threshold0;
        QTest::newRow("threshold Reset at 128") << "threshold" << "reset" << QByteArray() << 1 << BytesOf(ThresholdP());

        QTest::newRow("colour enhancer amount") << "colour enhancer" << "spin m_pAmount 40" << QByteArray() << 1
                                                << Edited<EnhancerP>([](EnhancerP& p) { p.amount = 40; });
        // The second slider belongs to the affected value, so this also checks that the two slider
        // and spin box pairs are not crossed.
        QTest::newRow("colour enhancer affected by slider")
            << "colour enhancer" << "slider horizontalSlider_2 10" << QByteArray() << 1
            << Edited<EnhancerP>([](EnhancerP& p) { p.affected = 10; });
        QTest::newRow("colour enhancer Reset at defaults") << "colour enhancer" << "reset" << QByteArray() << 1
                                                           << BytesOf(EnhancerP());

        QTest::newRow("temperature kelvin") << "temperature" << "spin m_pTemperature 3000" << QByteArray() << 1
                                            << Edited<TemperatureP>([](TemperatureP& p) { p.temperature = 3000; });
        // The tint range runs to both sides of 0, unlike the percentages, so a negative value is
        // used.
        QTest::newRow("temperature tint slider") << "temperature" << "slider m_pTintSldr -40" << QByteArray() << 1
                                                 << Edited<TemperatureP>([](TemperatureP& p) { p.tint = -40; });
        // This reset works through the controls, and controls that already show the defaults emit
        // nothing.
        QTest::newRow("temperature Reset at defaults silent") << "temperature" << "reset" << QByteArray() << 0
                                                              << BytesOf(TemperatureP());
        // One signal for 50 to 70 and one for the way back. Temperature and tint stand at their
        // defaults, so the reset adds nothing for them.
        QTest::newRow("temperature Reset after the strength") << "temperature" << "spin m_pStrength 70;reset"
                                                              << QByteArray() << 2 << BytesOf(TemperatureP());
        // Both lie outside the controls: the strength box ends at 100 and the temperature box
        // begins at 1000.
        const QByteArray temperature150 = Edited<TemperatureP>([](TemperatureP& p) {
            p.strength = 150;
            p.temperature = 500;
        });
        QTest::newRow("temperature 150 and 500 kept, silent") << "temperature" << "set" << temperature150 << 0
                                                              << temperature150;
        // The controls show 100 and 1000, and the reset moves them to 50 and 6500, one signal
        // each. Tint is already 0 and stays silent, which makes two.
        QTest::newRow("temperature Reset from 150 and 500 through the controls")
            << "temperature" << "set;reset" << temperature150 << 2 << BytesOf(TemperatureP());
    }

    void userActions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, actions);
        QFETCH(QByteArray, record);
        QFETCH(int, notifies);
        QFETCH(QByteArray, expected);
        WidgetHandle handle = HandleOf(kind);
        // Discards whatever was noted while the widget was being built, so that the count covers
        // the row's actions alone.
        handle.take();
        // The same record goes along with every action, but just "set" reads it.
        for (const QString& action : actions.split(QLatin1Char(';')))
            ColorAct(handle.widget.get(), action, record, handle.set);
        // The whole list of signals is compared and not merely its length, so one of another kind
        // or in the wrong order fails too.
        QCOMPARE(handle.take(), Notified(notifies));
        QCOMPARE(handle.value(), expected);
    }

    void shows_data()
    {
        // An empty record means that none is set and the widget is looked at as it was built.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("looks");

        QTest::newRow("tint defaults") << "tint" << QByteArray()
                                       << "spin m_pAmount 75;slider horizontalSlider 75;combo m_pType 0";
        // Type 9 has no entry, so the list shows no selection, index -1, and the amount of 150 is
        // displayed as 100. shows() checks beside this that the record keeps 9 and 150.
        QTest::newRow("tint type 9, amount 150")
            << "tint" << Edited<TintP>([](TintP& p) {
                   p.type = KLTintWidget::Type(9);
                   p.amount = 150;
               })
            << "spin m_pAmount 100;slider horizontalSlider 100;combo m_pType -1";
        // The lowest int checks that the value is clamped and not changed by arithmetic that could
        // overflow.
        QTest::newRow("tint amount INT_MIN") << "tint" << Edited<TintP>([](TintP& p) { p.amount = INT_MIN; })
                                             << "spin m_pAmount 0;slider horizontalSlider 0";
        QTest::newRow("photo filter defaults: Warming Filter (81)")
            << "photo filter" << QByteArray() << "spin m_pDensity 50;combo m_pPresetList 3";
        QTest::newRow("photo filter #1DCBEA is Cyan")
            << "photo filter" << Edited<PhotoP>([](PhotoP& p) { p.color = QColor("#1DCBEA"); })
            << "combo m_pPresetList 11";
        // One step of blue away from Cyan. The match has to be exact, with no nearest colour
        // taken.
        QTest::newRow("photo filter other colour is Custom")
            << "photo filter" << Edited<PhotoP>([](PhotoP& p) { p.color = QColor("#1DCBEB"); })
            << "combo m_pPresetList 0";
        // QColor compares the colour model as well as the components, so the same colour held as
        // HSL is not equal to the RGB one in the list.
        QTest::newRow("photo filter HSL colour is Custom")
            << "photo filter" << Edited<PhotoP>([](PhotoP& p) { p.color = QColor("#1DCBEA").toHsl(); })
            << "combo m_pPresetList 0";
        QTest::newRow("colorize 150") << "colorize" << Edited<ColorizeP>([](ColorizeP& p) { p.amount = 150; })
                                      << "spin m_pAmount 100;slider horizontalSlider 100";
        // The default mode shows its weights of about a third each, but the boxes are disabled
        // because they take input just in the custom mode.
        QTest::newRow("black and white defaults")
            << "black and white" << QByteArray()
            << "checked m_pAverage 1;dspin m_pRed 0.333;enabled m_pRed 0;enabled m_pBlue 0";
        // The record's own weights are untouched here. The boxes show those of the mode, 0.300,
        // 0.590 and 0.110, which add up to 1.
        QTest::newRow("black and white NTSC shown disabled")
            << "black and white" << Edited<BwP>([](BwP& p) { p.mode = 3; })
            << "checked m_pNTSC 1;dspin m_pRed 0.300;dspin m_pGreen 0.590;dspin m_pBlue 0.110;enabled m_pGreen 0";
        // The box rounds 0.12345 to three decimals for display, while shows() expects the
        // unrounded float back from GetValue.
        QTest::newRow("black and white custom enabled")
            << "black and white" << Edited<BwP>([](BwP& p) {
                   p.mode = 5;
                   p.red = 0.12345f;
               })
            << "checked m_pCustom 1;dspin m_pRed 0.123;enabled m_pRed 1";
        // No button matches mode 7, so the one checked before, Average, stays on. The boxes
        // already show the record's weights and not those of Average.
        QTest::newRow("black and white mode 7 keeps the radio, shows the custom weights")
            << "black and white" << Edited<BwP>([](BwP& p) {
                   p.mode = 7;
                   p.red = 0.1f;
                   p.green = 0.2f;
                   p.blue = 0.3f;
               })
            << "checked m_pAverage 1;dspin m_pRed 0.100;dspin m_pGreen 0.200;dspin m_pBlue 0.300";
        // NaN is shown as 0, infinity as 1 and the large negative value as 0. The record must
        // still come back unchanged, which can be tested for NaN because bytes are compared and
        // not floats.
        QTest::newRow("black and white NaN, Inf, 1e30 shown within 0..1")
            << "black and white" << Edited<BwP>([](BwP& p) {
                   p.mode = 5;
                   p.red = std::numeric_limits<float>::quiet_NaN();
                   p.green = std::numeric_limits<float>::infinity();
                   p.blue = -1e30f;
               })
            << "dspin m_pRed 0.000;dspin m_pGreen 1.000;dspin m_pBlue 0.000";
        // One record, two displays: the marker reaches 0 while the spin box stops at its minimum
        // of 1. Neither may correct the other or the record.
        QTest::newRow("threshold 0: marker 0, spin box 1")
            << "threshold" << Edited<ThresholdP>([](ThresholdP& p) { p.level = 0; })
            << "marker 0;spin m_pThresholdLevel 1";
        QTest::newRow("threshold 300: marker 255") << "threshold"
                                                   << Edited<ThresholdP>([](ThresholdP& p) { p.level = 300; })
                                                   << "marker 255;spin m_pThresholdLevel 255";
        // Both ends of int at once, one in each pair of controls, so a clamp applied to the wrong
        // pair would show.
        QTest::newRow("colour enhancer INT_MAX, INT_MIN")
            << "colour enhancer" << Edited<EnhancerP>([](EnhancerP& p) {
                   p.amount = INT_MAX;
                   p.affected = INT_MIN;
               })
            << "spin m_pAmount 100;slider horizontalSlider 100;spin m_pAffected 0;slider horizontalSlider_2 0";
        QTest::newRow("temperature defaults") << "temperature" << QByteArray()
                                              << "spin m_pTemperature 6500;spin m_pTint 0;spin m_pStrength 50";
        // The sliders are looked at along with the spin boxes, since both have to stop at the same
        // limits: 500 becomes 1000 and 150 becomes 100.
        QTest::newRow("temperature 500 and 150")
            << "temperature" << Edited<TemperatureP>([](TemperatureP& p) {
                   p.temperature = 500;
                   p.strength = 150;
               })
            << "spin m_pTemperature 1000;slider m_pTemperatureSldr 1000;spin m_pStrength 100;slider m_pStrengthSldr 100";
    }

    void shows()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        QFETCH(QString, looks);
        WidgetHandle handle = HandleOf(kind);
        handle.take();
        // Skipped for the rows about defaults, so those test the state after construction and not
        // the result of a set.
        if (!record.isEmpty())
            handle.set(record);
        // Showing a record is not a user change, whatever clamping the controls do on the way.
        QVERIFY(handle.take().isEmpty());
        // Done before the looks, as a failing "marker" look moves the slider and could change the
        // record.
        QCOMPARE(handle.value(), record.isEmpty() ? handle.defaults() : record);
        for (const QString& look : looks.split(QLatin1Char(';')))
        {
            QString got;
            QVERIFY2(ColorShows(handle.widget.get(), look, got), qPrintable(look + QStringLiteral(": ") + got));
        }
    }

    void forms_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("title");
        // Object names the form must contain. The other tests find their controls by these names,
        // so a renamed control shows up here by name.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("tint") << "tint" << "TintWidget" << "Tint"
                              << QStringList{"label_2", "m_pBlackTone", "label_3", "m_pWhiteTone", "label",
                                             "horizontalSlider", "m_pAmount", "label_4", "m_pType"};
        QTest::newRow("photo filter") << "photo filter" << "PhotoFilterWidget" << "Photo filter"
                                      << QStringList{"label_2", "m_pColor", "label", "horizontalSlider", "m_pDensity",
                                                     "label_3", "m_pPresetList"};
        QTest::newRow("colorize") << "colorize" << "ColorizeWidget" << "Colorize"
                                  << QStringList{"label_2", "m_pColor", "label", "horizontalSlider", "m_pAmount"};
        QTest::newRow("black and white")
            << "black and white" << "BlackAndWhiteWidget" << "Black & White..."
            << QStringList{"m_pAverage", "m_pLuminance", "m_pD65", "m_pNTSC", "m_pCIE", "m_pCustom",
                           "label",      "m_pRed",       "label_2", "m_pGreen", "label_3", "m_pBlue"};
        QTest::newRow("threshold") << "threshold" << "Threshold" << "Threshold"
                                   << QStringList{"label", "m_pThresholdLevel", "m_pHistogramm", "m_pSlider"};
        QTest::newRow("colour enhancer") << "colour enhancer" << "ColorEnhancer" << "Color enhancer"
                                         << QStringList{"label", "horizontalSlider", "m_pAmount", "label_2",
                                                        "horizontalSlider_2", "m_pAffected"};
        QTest::newRow("temperature")
            << "temperature" << "TemperatureWidget" << "Temperature correction"
            << QStringList{"labelBrightness", "m_pTemperatureSldr", "m_pTemperature", "label", "m_pStrengthSldr",
                           "m_pStrength", "labelContrast", "m_pTintSldr", "m_pTint"};
    }

    // The form sits in the dialog's content area, named and titled; bare, it
    // is built on the widget itself.
    void forms()
    {
        // The same form is examined twice, once wrapped in the dialog and once on its own, because
        // its name and title end up in different places.
        QFETCH(QString, kind);
        QFETCH(QString, form);
        QFETCH(QString, title);
        QFETCH(QStringList, names);
        WidgetHandle dialog = HandleOf(kind, true);
        QCOMPARE(dialog.widget->GetWidgetName(), title);
        // Checked before use, since the search for the controls starts from this object and not
        // from the dialog. A control placed outside the content area would not be found.
        auto* content = Control<QWidget>(dialog.widget.get(), "m_pContent");
        QVERIFY(content);
        QCOMPARE(content->windowTitle(), title);
        for (const QString& name : names)
            QVERIFY2(content->findChild<QWidget*>(name), qPrintable(name));
        // Without the dialog there is no content object, so the widget itself carries the form's
        // name and the title.
        WidgetHandle bare = HandleOf(kind, false);
        QCOMPARE(bare.widget->objectName(), form);
        QCOMPARE(bare.widget->windowTitle(), title);
        QCOMPARE(bare.widget->GetWidgetName(), title);
    }

    void texts()
    {
        WidgetHandle tint = HandleOf("tint");
        auto* types = Control<QComboBox>(tint.widget.get(), "m_pType");
        QCOMPARE(types->count(), 4);
        const QStringList typeTexts{"Average", "NTSC", "LUMA", "RGB"};
        // The item's data and its position must both equal the type's number, and the conversion
        // to a type and back must return the same index. A reordered list would store wrong types.
        for (int i = 0; i < 4; ++i)
        {
            QCOMPARE(types->itemText(i), typeTexts[i]);
            QCOMPARE(types->itemData(i).toInt(), i);
            QCOMPARE(KLTintWidget::IndexByType(KLTintWidget::TypeByIndex(i)), i);
        }
        QCOMPARE(Control<QPushButton>(tint.widget.get(), "m_pBlackTone")->toolTip(),
                 QStringLiteral("Set the color you want to replace the black tone with"));
        QCOMPARE(Control<QSpinBox>(tint.widget.get(), "m_pAmount")->suffix(), QStringLiteral("%"));

        WidgetHandle photo = HandleOf("photo filter");
        auto* presets = Control<QComboBox>(photo.widget.get(), "m_pPresetList");
        // Compared letter for letter with what the list displays, so the spelling here has to
        // match the widget's.
        const QStringList presetTexts{"Custom", "Warming Filter (85)", "Warming Filter (LBA)", "Warming Filter (81)",
                                      "Coolling Filter (80)", "Cooling Filter (LBB)", "Cooling Filter (82)", "Red",
                                      "Orange", "Yellow", "Green", "Cyan", "Blue", "Violet", "Magenta", "Sepia",
                                      "Deep Red", "Deep Blue", "Deep Emerald", "Deep Yellow", "Underwater"};
        // Twenty colours for twenty-one entries: Custom has none, so the entry at index i takes
        // the colour at i - 1. Entry 11, Cyan, finds #1DCBEA at position 10.
        const QStringList presetColours{"#EC8A00", "#FA9600", "#EBB113", "#006DFF", "#005DFF", "#00B5FF", "#EA1A1A",
                                        "#F38417", "#F9E31C", "#19C919", "#1DCBEA", "#1D35EA", "#9B1DEA", "#E318E3",
                                        "#AC7A33", "#FF0000", "#0022CD", "#008C00", "#FFD500", "#00C1B1"};
        // The count comes first because the loops below run to the widget's count and index these
        // lists with it.
        QCOMPARE(presets->count(), presetTexts.size());
        for (int i = 0; i < presets->count(); ++i)
            QCOMPARE(presets->itemText(i), presetTexts[i]);
        // Custom carries a transparent colour as its mark, which keeps it from being taken for one
        // of the opaque presets.
        QCOMPARE(presets->itemData(0).value<QColor>(), QColor(Qt::transparent));
        for (int i = 1; i < presets->count(); ++i)
            QCOMPARE(presets->itemData(i).value<QColor>(), QColor(presetColours[i - 1]));

        WidgetHandle temperature = HandleOf("temperature");
        QCOMPARE(Control<QSpinBox>(temperature.widget.get(), "m_pTemperature")->suffix(), QStringLiteral("K"));
        WidgetHandle threshold = HandleOf("threshold");
        auto* level = Control<QSpinBox>(threshold.widget.get(), "m_pThresholdLevel");
        // The box cannot show level 0, though a record may hold it and the marker can stand there.
        QCOMPARE(level->minimum(), 1);
        QCOMPARE(level->maximum(), 255);
    }

    // Choosing a preset shows it and its colour on the button; SetValue of a
    // preset's colour selects it without a signal.
    void photoFilterPresetShown()
    {
        WidgetHandle handle = HandleOf("photo filter");
        // Holds because the handle was made for "photo filter". The typed pointer is needed for
        // SetValue with a record and for the address of the signal.
        auto* widget = static_cast<KLPhotoFilterWidget*>(handle.widget.get());
        auto* button = Control<QPushButton>(widget, "m_pColor");
        // Placed before SetValue so that the total at the end covers both the silent set and the
        // choice from the list.
        QSignalSpy spy(widget, &KLPhotoFilterWidget::ValueChanged);
        PhotoP params;
        params.color = QColor("#1DCBEA");
        widget->SetValue(params);
        QCOMPARE(Control<QComboBox>(widget, "m_pPresetList")->currentText(), QStringLiteral("Cyan"));
        // A little inside the icon, so that a frame drawn along its edge would not be what is
        // read.
        QCOMPARE(ColorIconOf(button).pixelColor(2, 2), QColor("#1DCBEA"));
        // Entry 7 is Red, #EA1A1A. It is the one step here that counts as a user change and gives
        // the single signal checked last.
        Control<QComboBox>(widget, "m_pPresetList")->setCurrentIndex(7);
        QCOMPARE(ColorIconOf(button).pixelColor(2, 2), QColor("#EA1A1A"));
        QCOMPARE(spy.count(), 1);
    }

    void colourDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("notifies");
        QTest::addColumn<bool>("changed");
        const QStringList buttons{"tint black", "tint white", "photo filter", "colorize"};
        for (const QString& button : buttons)
        {
            // One signal for the live colour and one for putting the old colour back.
            QTest::addRow("%s: live, then cancel restores", qPrintable(button)) << button << "live cancel" << 2 << false;
            // Three signals: two live colours and a single restoration. Cancelling has to return
            // to the colour from before the dialog and not to the previous live one.
            QTest::addRow("%s: two live changes, then cancel", qPrintable(button))
                << button << "live live cancel" << 3 << false;
            // Nothing was changed, so there is nothing to restore and closing stays silent.
            QTest::addRow("%s: cancel untouched", qPrintable(button)) << button << "cancel" << 0 << false;
            QTest::addRow("%s: accept what live stored", qPrintable(button)) << button << "live accept" << 1 << true;
            // The dialog holds a new colour that was never announced live, so accepting is the
            // first time the widget hears of it and the one signal comes from there.
            QTest::addRow("%s: accept a colour set quietly", qPrintable(button))
                << button << "quiet accept" << 1 << true;
            // Accepting alone is no change: the colour returned equals the stored one.
            QTest::addRow("%s: accept the stored colour", qPrintable(button)) << button << "accept" << 0 << false;
        }
    }

    // Live colours notify as they come; closing settles: cancel after live
    // changes restores the earlier colour with one notify, an accepted colour
    // that live already stored notifies nothing further.
    void colourDialog()
    {
        QFETCH(QString, button);
        QFETCH(QString, how);
        QFETCH(int, notifies);
        QFETCH(bool, changed);
        const ColorButtonRow row = ColorButtonOf(button);
        WidgetHandle handle = HandleOf(row.kind);
        auto* push = Control<QPushButton>(handle.widget.get(), row.button);
        // Taken from the record before the click, as the reference for the dialog's starting
        // colour and for what a cancel must bring back.
        const QColor before = row.colour(handle.value());
        // Has to differ from the default of every button tested here, or the first live step would
        // change nothing and the counts would be too low.
        const QColor chosen(12, 34, 56);
        handle.take();
        QString title;
        QColor shownAtStart;
        // The click opens the modal dialog and does not return until it closes, so the steps run
        // in the second function while the click is still under way. Each script therefore ends
        // with an accept or a cancel.
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([push] { push->click(); }, [&](KLColorDlg* dialog) {
            title = dialog->windowTitle();
            shownAtStart = dialog->CurrentColor();
            // Picks a different colour for the second live step, because setting the same one
            // again would not be a change and would emit nothing.
            int lives = 0;
            for (const QString& step : how.split(QLatin1Char(' ')))
            {
                if (step == QLatin1String("live"))
                    dialog->GetColorDlg()->setCurrentColor(lives++ == 0 ? chosen : QColor(200, 100, 0));
                else if (step == QLatin1String("quiet"))
                {
                    // Silences the inner colour dialog for this one step, so the colour changes
                    // without a live signal. The blocker ends with the braces, before the accept
                    // that follows.
                    const QSignalBlocker blocker(dialog->GetColorDlg());
                    dialog->SetCurrentColor(chosen);
                }
                else if (step == QLatin1String("accept"))
                    dialog->Accept();
                else
                    dialog->Reject();
            }
        }));
        QCOMPARE(title, row.title);
        QCOMPARE(shownAtStart, before);
        // Checked after the dialog has closed, so live signals and those from settling are counted
        // together.
        QCOMPARE(handle.take(), Notified(notifies));
        const QColor after = row.colour(handle.value());
        // Covers the record, and the line below covers the button. After a cancel both must be
        // back at the old colour, not just one of them.
        QCOMPARE(after, changed ? chosen : before);
        QCOMPARE(ColorIconOf(push).pixelColor(1, 1), after);
    }

    // The photo filter's list follows the live colour and returns with it.
    void photoFilterLivePreset()
    {
        WidgetHandle handle = HandleOf("photo filter");
        auto* presets = Control<QComboBox>(handle.widget.get(), "m_pPresetList");
        auto* push = Control<QPushButton>(handle.widget.get(), "m_pColor");
        int during = -1;
        // The index is read inside the function, before the reject, because the list returns to
        // the stored colour once the dialog is cancelled.
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([push] { push->click(); }, [&](KLColorDlg* dialog) {
            dialog->GetColorDlg()->setCurrentColor(QColor("#19C919"));
            during = presets->currentIndex();
            dialog->Reject();
        }));
        // #19C919 is Green, entry 10, selected by the live colour alone. After the cancel the
        // default colour is back, and with it entry 3.
        QCOMPARE(during, 10);
        QCOMPARE(presets->currentIndex(), 3);
    }

private:
    std::unique_ptr<AdjustmentWidgetFixture> m_fixture;
};

VARNEX_TEST_MAIN(TestColorWidgets)
#include "tst_colorwidgets.moc"
