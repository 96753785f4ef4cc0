// The colour balance widget: value changes written into the chosen tone
// range only, tone-range choices without a preview, no tone range, silent
// SetValue, reset, and the hidden luminosity box.
#include "KLColorBalanceWidget.h"
#include "ToneWidgetSupport.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace ToneWidgetTest;

namespace
{
using CBParams = KLColorBalanceWidget::Params;

// Shadows 1, 2, 3; midtones 11, 12, 13; highlights 21, 22, 23 (cyan-red,
// magenta-green, yellow-blue).
CBParams CBSample(int toneRange)
{
    // Each value tells where it belongs: the tens give the tone range and the units the channel,
    // so a shift written into the wrong slot shows up in a comparison. toneRange is taken as
    // given, also outside 0 to 3, and preserveLuminosity stays as Params constructs it.
    CBParams params;
    for (int i = 0; i < 3; ++i)
    {
        params.cyanRed[i] = 10 * i + 1;
        params.magentaGreen[i] = 10 * i + 2;
        params.yellowBlue[i] = 10 * i + 3;
    }
    params.toneRange = toneRange;
    return params;
}

// Flattens the nine shifts by tone range first, channel second, so a shift sits at 3 * range +
// channel. The expected lists in the data tables and the index computed in setValue() depend on
// this order.
QVector<int> CBShifts(const CBParams& params)
{
    QVector<int> shifts;
    for (int i = 0; i < 3; ++i)
        shifts << params.cyanRed[i] << params.magentaGreen[i] << params.yellowBlue[i];
    return shifts;
}

// Looks a control up by its object name. Name and type must both match, because findChild returns
// null otherwise and the helpers here use the result directly.
template <class T>
T* CBChild(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

// Reads the spin boxes, which show the shifts of the chosen tone range only; CBShifts gives all
// nine from the value.
QVector<int> CBShown(QWidget& widget)
{
    return {CBChild<QSpinBox>(widget, "m_pCRSpin")->value(), CBChild<QSpinBox>(widget, "m_pMGSpin")->value(),
            CBChild<QSpinBox>(widget, "m_pYBSpin")->value()};
}

// Records the three signals under short labels, in the order they arrive. The tests attach it
// after their first SetValue, so the journal holds only what the tested step emits.
void CBWatch(Journal& journal, KLColorBalanceWidget& widget)
{
    journal.Watch(&widget, &VNAdjustmentWidget::AboutUserParamsChanged, QStringLiteral("about"));
    journal.Watch(&widget, &KLColorBalanceWidget::ValueChanged, QStringLiteral("value"));
    journal.Watch(&widget, &KLAdjustmentWidget::DataChanged, QStringLiteral("data"));
}

// Plays one named user action. The radio buttons ignore the value, the luminosity box takes it as
// off or on, and a name not listed here does nothing, so a misspelt action in a table shows only
// as missing signals.
void CBAct(KLColorBalanceWidget& widget, const QString& action, int value)
{
    if (action == QLatin1String("cr spin"))
        CBChild<QSpinBox>(widget, "m_pCRSpin")->setValue(value);
    else if (action == QLatin1String("mg slider"))
        CBChild<QSlider>(widget, "m_pMGSlider")->setValue(value);
    else if (action == QLatin1String("yb spin"))
        CBChild<QSpinBox>(widget, "m_pYBSpin")->setValue(value);
    else if (action == QLatin1String("shadows"))
        CBChild<QRadioButton>(widget, "m_pShadows")->click();
    else if (action == QLatin1String("midtones"))
        CBChild<QRadioButton>(widget, "m_pMidtones")->click();
    else if (action == QLatin1String("highlights"))
        CBChild<QRadioButton>(widget, "m_pHighlights")->click();
    else if (action == QLatin1String("luminosity"))
        CBChild<QCheckBox>(widget, "m_pLuminosity")->setChecked(value != 0);
}
} // namespace

// Each test builds its own fixture before the widget, so the widget is destroyed first, and drives
// the child controls by object name through CBAct.
class TestColorBalanceWidget : public QObject
{
    Q_OBJECT
private slots:
    void construction()
    {
        AdjustmentWidgetFixture fixture;
        KLColorBalanceWidget widget(false);
        // A child of a window that is not shown is never visible, so without this call the check
        // on the luminosity box would pass even if the box were not hidden.
        widget.show();
        QVERIFY(!CBChild<QRadioButton>(widget, "m_pShadows")->isChecked());
        QVERIFY(!CBChild<QRadioButton>(widget, "m_pMidtones")->isChecked());
        QVERIFY(!CBChild<QRadioButton>(widget, "m_pHighlights")->isChecked());
        QVERIFY(!CBChild<QCheckBox>(widget, "m_pLuminosity")->isVisible());
        // A new widget reports the midtones (2) although none of the three buttons is checked yet;
        // reset() below shows the state in which the button is checked too.
        const CBParams params = widget.GetValue();
        QCOMPARE(params.toneRange, 2);
        QVERIFY(params.preserveLuminosity);
        QCOMPARE(CBShifts(params), QVector<int>(9, 0));
    }

    // One value serves all actions of a row, and those that choose a tone range ignore it. The
    // shifts are listed in the order of CBShifts, and the shown values are the three spin boxes
    // after the last action.
    void userActions_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("value");
        QTest::addColumn<QVector<int>>("shifts");
        QTest::addColumn<int>("toneRange");
        QTest::addColumn<QVector<int>>("shown");
        QTest::addColumn<QStringList>("emitted");
        // A changed shift also emits DataChanged; choosing a tone range stops at ValueChanged,
        // since it only picks which shifts the controls edit.
        const QStringList change{"about", "value", "data"};
        const QStringList choice{"about", "value"};
        QTest::newRow("cyan-red in the midtones only")
            << QStringList{"cr spin"} << 40 << QVector<int>{1, 2, 3, 40, 12, 13, 21, 22, 23} << 2
            << QVector<int>{40, 12, 13} << change;
        QTest::newRow("magenta-green slider") << QStringList{"mg slider"} << -30
                                              << QVector<int>{1, 2, 3, 11, -30, 13, 21, 22, 23} << 2
                                              << QVector<int>{11, -30, 13} << change;
        QTest::newRow("shadows chosen: no preview")
            << QStringList{"shadows"} << 0 << QVector<int>{1, 2, 3, 11, 12, 13, 21, 22, 23} << 1
            << QVector<int>{1, 2, 3} << choice;
        // The choice comes first, so -99 lands in the highlights' yellow-blue, the last of the
        // nine shifts, and the midtones' 13 stays.
        QTest::newRow("highlights chosen, then yellow-blue")
            << QStringList{"highlights", "yb spin"} << -99 << QVector<int>{1, 2, 3, 11, 12, 13, 21, 22, -99} << 3
            << QVector<int>{21, 22, -99} << choice + change;
        // 70 goes into the shadows' cyan-red, index 0. Going back must show 11, 12, 13 again, so a
        // switch may not carry the shown values into the newly chosen range.
        QTest::newRow("shadows changed, midtones come back as they were")
            << QStringList{"shadows", "cr spin", "midtones"} << 70 << QVector<int>{70, 2, 3, 11, 12, 13, 21, 22, 23}
            << 2 << QVector<int>{11, 12, 13} << choice + change + choice;
        QTest::newRow("the chosen tone range again: nothing") << QStringList{"midtones"} << 0
                                                              << QVector<int>{1, 2, 3, 11, 12, 13, 21, 22, 23} << 2
                                                              << QVector<int>{11, 12, 13} << QStringList();
    }

    void userActions()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, value);
        QFETCH(QVector<int>, shifts);
        QFETCH(int, toneRange);
        QFETCH(QVector<int>, shown);
        QFETCH(QStringList, emitted);
        AdjustmentWidgetFixture fixture;
        KLColorBalanceWidget widget(false);
        // Starts every row in the midtones with nine different shifts; the journal is attached
        // afterwards.
        widget.SetValue(CBSample(2));
        Journal journal;
        CBWatch(journal, widget);
        for (const QString& action : actions)
            CBAct(widget, action, value);
        QCOMPARE(journal.Take(), emitted);
        const CBParams params = widget.GetValue();
        QCOMPARE(CBShifts(params), shifts);
        QCOMPARE(params.toneRange, toneRange);
        QCOMPARE(CBShown(widget), shown);
    }

    // The tone range is what SetValue receives, kept is what GetValue gives back: numbers outside
    // 0 to 3 come back as 0, which means no tone range.
    void setValue_data()
    {
        QTest::addColumn<int>("toneRange");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QVector<int>>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("shadows") << 1 << 1 << "m_pShadows" << QVector<int>{1, 2, 3} << true;
        QTest::newRow("highlights") << 3 << 3 << "m_pHighlights" << QVector<int>{21, 22, 23} << true;
        QTest::newRow("none") << 0 << 0 << "" << QVector<int>{0, 0, 0} << false;
        QTest::newRow("7 as none") << 7 << 0 << "" << QVector<int>{0, 0, 0} << false;
        QTest::newRow("-1 as none") << -1 << 0 << "" << QVector<int>{0, 0, 0} << false;
    }

    void setValue()
    {
        QFETCH(int, toneRange);
        QFETCH(int, kept);
        QFETCH(QString, checked);
        QFETCH(QVector<int>, shown);
        QFETCH(bool, enabled);
        AdjustmentWidgetFixture fixture;
        KLColorBalanceWidget widget(false);
        // Puts the widget into the midtones first, so the silent SetValue below has buttons, shown
        // values and the luminosity box to change.
        widget.SetValue(CBSample(2));
        Journal journal;
        CBWatch(journal, widget);
        CBParams params = CBSample(toneRange);
        // The opposite of what the sample carries, so the unchecked box further down proves that
        // the flag is taken over even when the box is disabled.
        params.preserveLuminosity = false;
        widget.SetValue(params);
        QCOMPARE(journal.Take(), QStringList());
        for (const char* name : {"m_pShadows", "m_pMidtones", "m_pHighlights"})
            QCOMPARE(CBChild<QRadioButton>(widget, name)->isChecked(), checked == QLatin1String(name));
        QCOMPARE(CBShown(widget), shown);
        QCOMPARE(CBChild<QSpinBox>(widget, "m_pCRSpin")->isEnabled(), enabled);
        QCOMPARE(CBChild<QSpinBox>(widget, "m_pYBSpin")->isEnabled(), enabled);
        QCOMPARE(CBChild<QCheckBox>(widget, "m_pLuminosity")->isEnabled(), enabled);
        QVERIFY(!CBChild<QCheckBox>(widget, "m_pLuminosity")->isChecked());
        QCOMPARE(widget.GetValue().toneRange, kept);
        // The shifts survive without a tone range: the spin boxes show 0, but the value still
        // holds all nine as they arrived.
        QCOMPARE(CBShifts(widget.GetValue()), CBShifts(params));

        // A value arriving without a tone range changes nothing, but the
        // signals still go out.
        CBAct(widget, QStringLiteral("cr spin"), 55);
        // setValue works on a disabled spin box as well, which is how the rows without a tone
        // range reach this point.
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data"}));
        QVector<int> expected = CBShifts(params);
        // Index of the cyan-red shift of the kept range: highlights, 3, give 3 * 2 = 6, where 21
        // becomes 55. With 0 the index would be -3, so nothing is replaced.
        if (kept != 0)
            expected[3 * (kept - 1)] = 55;
        QCOMPARE(CBShifts(widget.GetValue()), expected);
    }

    // setChecked emits only on a real change, so this relies on the sample leaving the box
    // checked.
    void luminosity()
    {
        AdjustmentWidgetFixture fixture;
        KLColorBalanceWidget widget(false);
        widget.SetValue(CBSample(2));
        Journal journal;
        CBWatch(journal, widget);
        CBAct(widget, QStringLiteral("luminosity"), 0);
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data"}));
        QVERIFY(!widget.GetValue().preserveLuminosity);
    }

    // Starts from the highlights with all shifts set, so each part of the reset is visible. Unlike
    // SetValue, Reset emits, and one round of signals covers all the controls it changes.
    void reset()
    {
        AdjustmentWidgetFixture fixture;
        KLColorBalanceWidget widget(false);
        widget.SetValue(CBSample(3));
        Journal journal;
        CBWatch(journal, widget);
        widget.Reset();
        QCOMPARE(journal.Take(), (QStringList{"about", "value", "data"}));
        const CBParams params = widget.GetValue();
        QCOMPARE(CBShifts(params), QVector<int>(9, 0));
        QCOMPARE(params.toneRange, 2);
        // After a reset the midtones button is checked, whereas a newly built widget reports the
        // midtones with no button checked.
        QVERIFY(CBChild<QRadioButton>(widget, "m_pMidtones")->isChecked());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
VARNEX_TEST_MAIN(TestColorBalanceWidget)
#include "tst_colorbalancewidget.moc"
