// The hue and saturation widget: user actions against the order of its
// signals, silent setters showing values within the controls' ranges, the
// controls idle until the first SetValue, reset, and the two colour bars.
#include "KLColorWidget.h"
#include "KLHueSaturationWidget.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace ToneWidgetTest;

namespace
{
using HSParams = KLHueSaturationWidget::Params;

// Nothing is limited here, so a test can hand the widget values no control could hold, such as a
// hue of 400 or INT_MIN.
HSParams HSMake(int hue, int saturation, int lightness, bool colorize)
{
    HSParams params;
    params.hue = hue;
    params.saturation = saturation;
    params.lightness = lightness;
    params.colorize = colorize;
    return params;
}

// A single ValueChanged stands for all four fields, so the journal cannot tell which one changed;
// tests read GetValue for that.
void HSWatch(Journal& journal, KLHueSaturationWidget& widget)
{
    journal.Watch(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, QStringLiteral("about"));
    journal.Watch(&widget, &KLHueSaturationWidget::ValueChanged, QStringLiteral("value"));
    journal.Watch(&widget, &KLAdjustmentWidget::DataChanged, QStringLiteral("data"));
}

// The control type has to be named by the caller, since T cannot be deduced from the arguments.
// The result is null if the type or the object name does not fit, and callers use it without a
// check.
template <class T>
T* HSChild(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

// A user action by name on the widget's controls.
void HSAct(KLHueSaturationWidget& widget, const QString& action, int value)
{
    // A name that matches no branch does nothing at all, which a test expecting silence could not
    // tell from an idle control. Names in the tables must therefore match these strings exactly.
    // For colorize any value but 0 ticks the box.
    if (action == QLatin1String("hue spin"))
        HSChild<QSpinBox>(widget, "m_pHueSpin")->setValue(value);
    else if (action == QLatin1String("hue slider"))
        HSChild<QSlider>(widget, "m_pHueSlider")->setValue(value);
    else if (action == QLatin1String("saturation slider"))
        HSChild<QSlider>(widget, "m_pSaturationSlider")->setValue(value);
    else if (action == QLatin1String("saturation spin"))
        HSChild<QSpinBox>(widget, "m_pSaturationSpin")->setValue(value);
    else if (action == QLatin1String("lightness spin"))
        HSChild<QSpinBox>(widget, "m_pLightnessSpin")->setValue(value);
    else if (action == QLatin1String("colorize"))
        HSChild<QCheckBox>(widget, "m_pColorizeCheckBox")->setChecked(value != 0);
}

// Builds the expected brush independently of the widget. With reference set, the hue, s, l and
// colorize arguments are ignored and the plain spectrum results. The gradient runs from 0 to 1 and
// is stretched to the device, so one brush fits a bar of any width.
QBrush HSBar(int hue, int s, int l, bool colorize, bool reference)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    for (int i = 0; i <= 6; ++i)
    {
        // Seven stops 60 degrees apart close the colour circle, and the remainder keeps each hue
        // below 360. A hue of 90 gives 90, 150, 210, 270, 330, 30 and 90 again; with colorize all
        // seven stops are the same hue, which makes the bar flat.
        QColor colour = reference ? QColor::fromHsl(i * 60 % 360, 255, 127)
                                  : QColor::fromHsl(colorize ? hue : (hue + i * 60) % 360, s, l);
        gradient.setColorAt(qreal(i) / 6, colour);
    }
    return QBrush(gradient);
}
} // namespace

class TestHueSaturationWidget : public QObject
{
    Q_OBJECT
private slots:
    // Until the first SetValue the widget has nothing to edit: moving its controls may neither
    // send signals, nor change what GetValue returns, nor repaint the bar. The first SetValue
    // brings the controls to life and is itself silent.
    void controlsIdleUntilSetValue()
    {
        AdjustmentWidgetFixture fixture;
        KLHueSaturationWidget widget(false);
        widget.resize(300, 200);
        Journal journal;
        HSWatch(journal, widget);
        auto* bar = HSChild<KLColorWidget>(widget, "m_pColorizeLabel");
        // The picture has to be taken before any control is touched, as it is the standard for the
        // comparison further down.
        const QImage before = Grabbed(bar);
        HSAct(widget, QStringLiteral("hue spin"), 30);
        HSAct(widget, QStringLiteral("saturation slider"), 50);
        HSAct(widget, QStringLiteral("colorize"), 1);
        QCOMPARE(journal.Take(), QStringList());
        const HSParams params = widget.GetValue();
        QCOMPARE(params.hue, 0);
        QCOMPARE(params.saturation, 0);
        QVERIFY(!params.colorize);
        QCOMPARE(Grabbed(bar), before);

        widget.SetValue(HSParams());
        QCOMPARE(journal.Take(), QStringList());
        // 40 differs both from the 30 tried while the controls were idle and from the hue 0, so
        // the spin box changes whichever of them it holds.
        HSAct(widget, QStringLiteral("hue spin"), 40);
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data"}));
        QCOMPARE(widget.GetValue().hue, 40);
    }

    // The rows assume a start of hue 7, saturation 5, lightness 6 and no colorize. Each row lists
    // all four fields afterwards, so a change that reaches the wrong field fails as well.
    void userActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<int>("emissions");
        QTest::newRow("hue spin") << "hue spin" << 30 << 30 << 5 << 6 << false << 1;
        // The hue range ends at 359, since 360 would be the same colour as 0.
        QTest::newRow("hue slider to 360 stops at 359") << "hue slider" << 360 << 359 << 5 << 6 << false << 1;
        QTest::newRow("saturation slider") << "saturation slider" << -40 << 7 << -40 << 6 << false << 1;
        QTest::newRow("saturation spin beyond its range") << "saturation spin" << 250 << 7 << 100 << 6 << false << 1;
        QTest::newRow("lightness spin") << "lightness spin" << 75 << 7 << 5 << 75 << false << 1;
        QTest::newRow("colorize") << "colorize" << 1 << 7 << 5 << 6 << true << 1;
        // The spin box already holds 7, so it sends no change and no round is expected.
        QTest::newRow("hue spin to the same value") << "hue spin" << 7 << 7 << 5 << 6 << false << 0;
    }

    void userActions()
    {
        QFETCH(QString, action);
        QFETCH(int, value);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        QFETCH(bool, colorize);
        QFETCH(int, emissions);
        AdjustmentWidgetFixture fixture;
        KLHueSaturationWidget widget(false);
        // Set before the journal starts watching. The three numbers differ from each other, so
        // swapped fields would be noticed.
        widget.SetValue(HSMake(7, 5, 6, false));
        Journal journal;
        HSWatch(journal, widget);
        HSAct(widget, action, value);
        QStringList expected;
        for (int i = 0; i < emissions; ++i)
            expected << "about" << "value" << "data";
        QCOMPARE(journal.Take(), expected);
        const HSParams params = widget.GetValue();
        QCOMPARE(params.hue, hue);
        QCOMPARE(params.saturation, saturation);
        QCOMPARE(params.lightness, lightness);
        QCOMPARE(params.colorize, colorize);
        // For the slider row this shows the spin box following the slider; in the other rows it
        // shows that the two still agree with the record.
        QCOMPARE(HSChild<QSpinBox>(widget, "m_pHueSpin")->value(), hue);
    }

    // The first three columns are what GetValue must return unchanged, the last three what the
    // spin boxes can show of it. A hue of 400 is kept as 400 while the spin box stands at 359.
    void silentSetValue_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<int>("shownHue");
        QTest::addColumn<int>("shownSaturation");
        QTest::addColumn<int>("shownLightness");
        QTest::newRow("within the ranges") << 200 << -30 << 60 << 200 << -30 << 60;
        QTest::newRow("beyond the ranges") << 400 << 300 << -300 << 359 << 100 << -100;
        QTest::newRow("hue INT_MIN") << INT_MIN << INT_MAX << INT_MIN << 0 << 100 << -100;
    }

    void silentSetValue()
    {
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        QFETCH(int, shownHue);
        QFETCH(int, shownSaturation);
        QFETCH(int, shownLightness);
        AdjustmentWidgetFixture fixture;
        KLHueSaturationWidget widget(false);
        Journal journal;
        HSWatch(journal, widget);
        // The second, identical call is deliberate: it must be as silent as the first and must not
        // connect the controls again.
        widget.SetValue(HSMake(hue, saturation, lightness, true));
        widget.SetValue(HSMake(hue, saturation, lightness, true));
        QCOMPARE(journal.Take(), QStringList());
        const HSParams params = widget.GetValue();
        QCOMPARE(params.hue, hue);
        QCOMPARE(params.saturation, saturation);
        QCOMPARE(params.lightness, lightness);
        QVERIFY(params.colorize);
        QCOMPARE(HSChild<QSpinBox>(widget, "m_pHueSpin")->value(), shownHue);
        QCOMPARE(HSChild<QSpinBox>(widget, "m_pSaturationSpin")->value(), shownSaturation);
        QCOMPARE(HSChild<QSpinBox>(widget, "m_pLightnessSpin")->value(), shownLightness);
        QVERIFY(HSChild<QCheckBox>(widget, "m_pColorizeCheckBox")->isChecked());
        // Connected once, not twice: one user change, one round of signals.
        HSAct(widget, QStringLiteral("lightness spin"), 1);
        // Lightness 1 is not the shown lightness of any row, so the spin box really changes and
        // has to send its signal.
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data"}));
    }

    // Each field that Reset changes brings its own round of signals, and a field already at its
    // default brings none; a widget at its defaults is therefore reset in silence.
    void reset()
    {
        AdjustmentWidgetFixture fixture;
        KLHueSaturationWidget widget(false);
        widget.SetValue(HSParams());
        Journal journal;
        HSWatch(journal, widget);
        widget.Reset();
        QCOMPARE(journal.Take(), QStringList());
        widget.SetValue(HSMake(30, 20, 0, true));
        widget.Reset();
        // Hue, saturation and colorize change; lightness was 0 already.
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data", "about", "value", "data", "about", "value",
                                              "data"}));
        const HSParams params = widget.GetValue();
        QCOMPARE(params.hue, 0);
        QCOMPARE(params.saturation, 0);
        QVERIFY(!params.colorize);
    }

    // The s and l columns are the expected colour components for saturations and lightnesses from
    // -100 to 100, with 0 in the middle at 127 and 100 at 254.
    void colourBars_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("l");
        QTest::newRow("defaults") << 0 << 0 << 0 << false << 127 << 127;
        QTest::newRow("saturation 100, lightness -100") << 90 << 100 << -100 << false << 254 << 0;
        QTest::newRow("lightness 100") << 300 << -100 << 100 << false << 0 << 254;
        // The values match (v + 100) * 127 / 100 with the fraction cut off: saturation 50 gives
        // 190.5, so 190, and lightness 20 gives 152.4, so 152.
        QTest::newRow("colorize: one flat colour") << 200 << 50 << 20 << true << 190 << 152;
    }

    void colourBars()
    {
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        QFETCH(bool, colorize);
        QFETCH(int, s);
        QFETCH(int, l);
        AdjustmentWidgetFixture fixture;
        KLHueSaturationWidget widget(false);
        widget.resize(300, 200);
        widget.SetValue(HSMake(hue, saturation, lightness, colorize));
        auto* reference = HSChild<KLColorWidget>(widget, "m_pPaletteLabel");
        auto* adjusted = HSChild<KLColorWidget>(widget, "m_pColorizeLabel");
        QCOMPARE(reference->height(), 16);
        const QImage shownReference = Grabbed(reference);
        // The record set above is not neutral in most rows, yet this bar must still show the plain
        // spectrum: it is the fixed scale beside the adjusted bar.
        QCOMPARE(shownReference, Painted(shownReference.size(), HSBar(0, 0, 0, false, true)));
        const QImage shownAdjusted = Grabbed(adjusted);
        // The expected picture is painted at the size of the grabbed one, so that the two can be
        // compared pixel by pixel. With s at 0 the bar is grey and with l at 0 black whatever the
        // hue, which is why the next check leaves such rows out.
        QCOMPARE(shownAdjusted, Painted(shownAdjusted.size(), HSBar(hue, s, l, colorize, false)));
        // Where the bar has colour at all, a flat bar and a spectrum differ.
        if (s > 0 && l > 0 && l < 254)
            QVERIFY(shownAdjusted != Painted(shownAdjusted.size(), HSBar(hue, s, l, !colorize, false)));
        if (colorize)
        {
            // Clearing the box restores the shifted spectrum.
            HSAct(widget, QStringLiteral("colorize"), 0);
            // With hue 200 the restored bar runs 200, 260, 320, 20, 80, 140, 200 instead of
            // holding 200 throughout.
            QCOMPARE(Grabbed(adjusted), Painted(shownAdjusted.size(), HSBar(hue, s, l, false, false)));
        }
    }
};

VARNEX_TEST_MAIN(TestHueSaturationWidget)
#include "tst_huesaturationwidget.moc"
