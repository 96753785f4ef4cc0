// The gamma correction and exposure widgets: spin boxes holding the values
// and sliders following them in hundredths or ten-thousandths, user changes
// against the order of the signals, silent setters that show any stored
// double (NaN, infinities, 1e300) within the controls' ranges, and reset.
#include "KLExposureWidget.h"
#include "KLGammaCorrectionWidget.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSlider>

#include <limits>

using namespace ToneWidgetTest;

namespace
{
// The two constants appear only in the tables for the silent setters; the tables of user changes
// use finite values.
const double GENaN = std::numeric_limits<double>::quiet_NaN();
const double GEInf = std::numeric_limits<double>::infinity();

// Searches all descendants for a spin box with this object name and returns null when there is
// none. The tests dereference the result at once, so a child renamed in the widget must be renamed
// in them too.
QDoubleSpinBox* GESpin(QWidget& widget, const char* name)
{
    return widget.findChild<QDoubleSpinBox*>(QLatin1String(name));
}

// Slider positions are whole steps: for gamma 37 means 0.37, for exposure and offset 5000 means
// 0.5.
QSlider* GESlider(QWidget& widget, const char* name)
{
    return widget.findChild<QSlider*>(QLatin1String(name));
}

// Gives the three signals short names in the journal, so that a test checks their number and their
// order with one list: a change must read about, gamma, data. Signals sent before this call are
// not recorded, so it has to come before the action under test.
void GEWatch(Journal& journal, KLGammaCorrectionWidget& widget)
{
    journal.Watch(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, QStringLiteral("about"));
    journal.Watch(&widget, &KLGammaCorrectionWidget::GammaChanged, QStringLiteral("gamma"));
    journal.Watch(&widget, &KLAdjustmentWidget::DataChanged, QStringLiteral("data"));
}

// Exposure and offset share about and data but have a name each in between, so a recorded round
// also tells which of the two values was announced.
void GEWatch(Journal& journal, KLExposureWidget& widget)
{
    journal.Watch(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, QStringLiteral("about"));
    journal.Watch(&widget, &KLExposureWidget::ExposureChanged, QStringLiteral("exposure"));
    journal.Watch(&widget, &KLExposureWidget::OffsetChanged, QStringLiteral("offset"));
    journal.Watch(&widget, &KLAdjustmentWidget::DataChanged, QStringLiteral("data"));
}
} // namespace

// Every test, and so every table row, builds its own fixture, widget and journal; nothing carries
// over. The fixture is declared first and is therefore destroyed after the widget. A slot ending
// in _data supplies the rows for the slot of the same name without that ending.
class TestGammaExposureWidgets : public QObject
{
    Q_OBJECT
private slots:
    // One table serves both controls: value is a gamma for the spin box, but a slider position
    // when slider is true. The emissions column counts whole rounds of three signals, not single
    // signals.
    void gammaUser_data()
    {
        QTest::addColumn<bool>("slider");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("emissions");
        // In binary floating point 2.3 * 100 comes out just below 230, so merely cutting it to an
        // integer would give 229. The row requires the nearest step.
        QTest::newRow("typed 2.3: slider at 230, not 229") << false << 2.3 << 2.3 << 230 << 1;
        QTest::newRow("typed 0.01") << false << 0.01 << 0.01 << 1 << 1;
        QTest::newRow("typed beyond 5") << false << 9.0 << 5.0 << 500 << 1;
        QTest::newRow("slider to 37") << true << 37.0 << 0.37 << 37 << 1;
        QTest::newRow("slider to 500") << true << 500.0 << 5.0 << 500 << 1;
        // A spin box sends no change signal when it is set to the value it already holds, so
        // typing the initial 1.00 again must leave the journal empty.
        QTest::newRow("typed the same 1.00") << false << 1.0 << 1.0 << 100 << 0;
    }

    // Whichever control is moved, the other has to follow it, and the two movements together may
    // cause only one round of signals. That is why the journal, the getter and the slider position
    // are all compared.
    void gammaUser()
    {
        QFETCH(bool, slider);
        QFETCH(double, value);
        QFETCH(double, gamma);
        QFETCH(int, position);
        QFETCH(int, emissions);
        AdjustmentWidgetFixture fixture;
        KLGammaCorrectionWidget widget(false);
        // The starting state matters to the table: the row that expects no emissions relies on
        // gamma being 1.0 here.
        QCOMPARE(widget.GetGamma(), 1.0);
        QCOMPARE(GESlider(widget, "m_pGammaSlider")->value(), 100);
        Journal journal;
        GEWatch(journal, widget);
        if (slider)
            GESlider(widget, "m_pGammaSlider")->setValue(int(value));
        else
            GESpin(widget, "m_pGammaSpin")->setValue(value);
        QStringList expected;
        for (int i = 0; i < emissions; ++i)
            expected << "about" << "gamma" << "data";
        QCOMPARE(journal.Take(), expected);
        QCOMPARE(widget.GetGamma(), gamma);
        QCOMPARE(GESlider(widget, "m_pGammaSlider")->value(), position);
    }

    // The shown column is what GetGamma must return, which can differ from the value passed in:
    // 1.239 is rounded to two decimals, 1.24, and the slider stands at 124; 7.0 is held at 5.0,
    // position 500.
    void gammaSilent_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("position");
        QTest::newRow("2.0") << 2.0 << 2.0 << 200;
        QTest::newRow("2.3") << 2.3 << 2.3 << 230;
        QTest::newRow("7.0 shows 5.00") << 7.0 << 5.0 << 500;
        QTest::newRow("0.0 shows 0.01") << 0.0 << 0.01 << 1;
        QTest::newRow("-3 shows 0.01") << -3.0 << 0.01 << 1;
        QTest::newRow("1.239 rounds to 1.24") << 1.239 << 1.24 << 124;
        // NaN compares false with both limits, so its place has to be fixed by a row of its own:
        // the lowest gamma, 0.01. Infinities and 1e300 end at the limit on their own side.
        QTest::newRow("NaN as the transformation takes it") << GENaN << 0.01 << 1;
        QTest::newRow("infinity") << GEInf << 5.0 << 500;
        QTest::newRow("-infinity") << -GEInf << 0.01 << 1;
        QTest::newRow("1e300") << 1e300 << 5.0 << 500;
    }

    void gammaSilent()
    {
        QFETCH(double, value);
        QFETCH(double, shown);
        QFETCH(int, position);
        AdjustmentWidgetFixture fixture;
        KLGammaCorrectionWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        widget.SetGamma(value);
        // The setter moves both controls, yet none of it may be reported as a user change.
        QCOMPARE(journal.Take(), QStringList());
        QCOMPARE(widget.GetGamma(), shown);
        QCOMPARE(GESlider(widget, "m_pGammaSlider")->value(), position);
        // Still connected once: one user change, one round of signals.
        GESlider(widget, "m_pGammaSlider")->setValue(position == 250 ? 251 : 250);
        // The position set above has to be a real change, because a slider sends nothing when set
        // to where it already stands; hence 251 for a row already at 250. A second connection left
        // behind by the setter would show here as a repeated name.
        QCOMPARE(journal.Take(), (QStringList{"about", "gamma", "data"}));
    }

    // Reset reports its change as a user action does, but only if there is one: at the initial 1.0
    // it stays quiet.
    void gammaReset()
    {
        AdjustmentWidgetFixture fixture;
        KLGammaCorrectionWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        widget.Reset();
        QCOMPARE(journal.Take(), QStringList());
        widget.SetGamma(3.0);
        widget.Reset();
        // The silent SetGamma(3.0) adds nothing to this list; the single round comes from going
        // back from 3.0 to 1.0.
        QCOMPARE(journal.Take(), (QStringList{"about", "gamma", "data"}));
        QCOMPARE(widget.GetGamma(), 1.0);
        QCOMPARE(GESlider(widget, "m_pGammaSlider")->value(), 100);
    }

    void exposureUser_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("exposure");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("exposurePosition");
        QTest::addColumn<int>("offsetPosition");
        QTest::addColumn<QStringList>("emitted");
        // Each list names one value signal only, so a change of exposure that also announced the
        // offset would fail, and the other way round.
        const QStringList exposure{"about", "exposure", "data"};
        const QStringList offset{"about", "offset", "data"};
        QTest::newRow("exposure typed 1.5") << "exposure spin" << 1.5 << 1.5 << 0.0 << 15000 << 0 << exposure;
        // -0.25 is -2500 steps, but the slider is expected at -2499, the result of adding a half
        // and cutting toward zero. The typed -0.25 must survive this, so the slider's own move may
        // not be written back to the spin box.
        QTest::newRow("offset typed -0.25 stays, slider -2499")
            << "offset spin" << -0.25 << 0.0 << -0.25 << 0 << -2499 << offset;
        QTest::newRow("offset typed 0.123") << "offset spin" << 0.123 << 0.0 << 0.123 << 0 << 1230 << offset;
        // The slider follows the spin box's -1.2345 at its own position of
        // it, one step nearer zero.
        QTest::newRow("exposure slider to -12345") << "exposure slider" << -12345.0 << -1.2345 << 0.0 << -12344 << 0
                                                   << exposure;
        QTest::newRow("offset slider to 5000") << "offset slider" << 5000.0 << 0.0 << 0.5 << 0 << 5000 << offset;
        // The spin box limits 25 to 20 first, and the slider follows the limited value: 20 * 10000
        // is 200000.
        QTest::newRow("exposure typed 25 stops at 20") << "exposure spin" << 25.0 << 20.0 << 0.0 << 200000 << 0
                                                       << exposure;
    }

    void exposureUser()
    {
        QFETCH(QString, control);
        QFETCH(double, value);
        QFETCH(double, exposure);
        QFETCH(double, offset);
        QFETCH(int, exposurePosition);
        QFETCH(int, offsetPosition);
        QFETCH(QStringList, emitted);
        AdjustmentWidgetFixture fixture;
        KLExposureWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        // Any name other than the first three ends at the offset slider, so a new kind of control
        // needs its own branch.
        if (control == QLatin1String("exposure spin"))
            GESpin(widget, "m_pExposureSpin")->setValue(value);
        else if (control == QLatin1String("offset spin"))
            GESpin(widget, "m_pOffsetSpin")->setValue(value);
        else if (control == QLatin1String("exposure slider"))
            GESlider(widget, "m_pExposureSlider")->setValue(int(value));
        else
            GESlider(widget, "m_pOffsetSlider")->setValue(int(value));
        QCOMPARE(journal.Take(), emitted);
        QCOMPARE(widget.GetExposure(), exposure);
        QCOMPARE(widget.GetOffset(), offset);
        QCOMPARE(GESlider(widget, "m_pExposureSlider")->value(), exposurePosition);
        QCOMPARE(GESlider(widget, "m_pOffsetSlider")->value(), offsetPosition);
    }

    // Here the getter returns the value of the slider's step, unlike after typing: -0.25 set
    // silently reads back as -0.2499, while -0.25 typed stays -0.25.
    void exposureSilent_data()
    {
        QTest::addColumn<bool>("isOffset");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("position");
        QTest::newRow("exposure 1.5") << false << 1.5 << 1.5 << 15000;
        QTest::newRow("exposure 30 shows 20") << false << 30.0 << 20.0 << 200000;
        // The limit comes first and the step after it: -30 becomes -20, the slider stands at
        // -199999 instead of -200000, and the value shown is -19.9999.
        QTest::newRow("exposure -30 shows -20 one step nearer zero") << false << -30.0 << -19.9999 << -199999;
        QTest::newRow("offset -0.25 shows -0.2499") << true << -0.25 << -0.2499 << -2499;
        QTest::newRow("offset 0.25") << true << 0.25 << 0.25 << 2500;
        // For both of these values NaN means 0, the neutral setting, whereas the gamma widget puts
        // it at its lowest value.
        QTest::newRow("exposure NaN as 0") << false << GENaN << 0.0 << 0;
        QTest::newRow("offset NaN as 0") << true << GENaN << 0.0 << 0;
        QTest::newRow("exposure 1e300") << false << 1e300 << 20.0 << 200000;
        QTest::newRow("offset infinity") << true << GEInf << 0.5 << 5000;
        QTest::newRow("offset -infinity") << true << -GEInf << -0.4999 << -4999;
    }

    void exposureSilent()
    {
        QFETCH(bool, isOffset);
        QFETCH(double, value);
        QFETCH(double, shown);
        QFETCH(int, position);
        AdjustmentWidgetFixture fixture;
        KLExposureWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        if (isOffset)
            widget.SetOffset(value);
        else
            widget.SetExposure(value);
        QCOMPARE(journal.Take(), QStringList());
        QCOMPARE(isOffset ? widget.GetOffset() : widget.GetExposure(), shown);
        QCOMPARE(GESlider(widget, isOffset ? "m_pOffsetSlider" : "m_pExposureSlider")->value(), position);
        // The value that was not set must still be zero. QCOMPARE allows doubles a small relative
        // difference, which against 0.0 leaves no slack at all.
        QCOMPARE(isOffset ? widget.GetExposure() : widget.GetOffset(), 0.0);
    }

    // Two setter calls in a row would pile up connections if each one added its own, and the typed
    // 3.0 would then be reported more than once.
    void exposureSettersThenUser()
    {
        AdjustmentWidgetFixture fixture;
        KLExposureWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        widget.SetExposure(1.5);
        widget.SetExposure(2.0);
        QCOMPARE(journal.Take(), QStringList());
        GESpin(widget, "m_pExposureSpin")->setValue(3.0);
        QCOMPARE(journal.Take(), (QStringList{"about", "exposure", "data"}));
    }

    void exposureReset()
    {
        AdjustmentWidgetFixture fixture;
        KLExposureWidget widget(false);
        Journal journal;
        GEWatch(journal, widget);
        widget.Reset();
        QCOMPARE(journal.Take(), QStringList());
        widget.SetExposure(4.0);
        widget.SetOffset(0.3);
        widget.Reset();
        // Reset handles the exposure first and the offset second, with a full round for each, so
        // listeners get data twice.
        QCOMPARE(journal.Take(), (QStringList{"about", "exposure", "data", "about", "offset", "data"}));
        QCOMPARE(widget.GetExposure(), 0.0);
        QCOMPARE(widget.GetOffset(), 0.0);
        QCOMPARE(GESlider(widget, "m_pExposureSlider")->value(), 0);
        QCOMPARE(GESlider(widget, "m_pOffsetSlider")->value(), 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included here,
// after the class definition it refers to.
VARNEX_TEST_MAIN(TestGammaExposureWidgets)
#include "tst_gammaexposurewidgets.moc"
