// The levels widget: its form, records pushed in silently and brought into
// range, the change signals of every edit, the input levels kept 2 apart by
// spin edits and handle drags, the middle handle's gamma, the channel shown
// with its histogram, the reset, automatic levels from the histogram, the
// preview from the stored record, and a widget destroyed while its count
// waits for the pool.
#include "HistogramWidget.h"
#include "HistogramWidgetFixture.h"
#include "KLLevelsTransformations.h"
#include "KLLevelsWidget.h"
#include "KeloCustomSlider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <climits>
#include <limits>

using namespace HistogramWidgetTest;

namespace
{
using LevelsParams = KLLevelsWidget::Params;

// Finds a control anywhere below the widget by its object name, which must equal the given string
// exactly. The result is null when the name or the type T does not match, and most callers use it
// without a check, so a renamed control crashes the tests unless form() reports it first.
template <class T>
T* LevelsChild(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

QSpinBox* LevelsSpin(QWidget& widget, const char* name)
{
    return LevelsChild<QSpinBox>(widget, name);
}

// The middle input is the one spin box with fractions; it shows the gamma, while the position of
// the middle handle is a separate field of the record.
QDoubleSpinBox* LevelsMiddle(QWidget& widget)
{
    return LevelsChild<QDoubleSpinBox>(widget, "m_pMiddleInput");
}

KeloCustomSlider* LevelsSlider(QWidget& widget, const char* name)
{
    return LevelsChild<KeloCustomSlider>(widget, name);
}

// One edit of a control, written as "<control> <value>": the spin boxes
// low, high, middle, outlow, outhigh; the handles in0, in1, in2, out0, out1
// (dragged: moved as the slider moves them and reported); channel.
void LevelsEdit(KLLevelsWidget& widget, const QString& edit)
{
    // The text must hold a control and a number parted by one blank, since both parts are read
    // without a check. A name that matches no branch does nothing.
    const QStringList parts = edit.split(QLatin1Char(' '));
    const QString control = parts.at(0);
    // Read as a double so that "middle 1.7" keeps its fraction; the other branches cut the number
    // to an int.
    const double value = parts.at(1).toDouble();
    // The full names are compared before the prefixes "in" and "out". Otherwise "outlow 9" would
    // reach the "out" branch, where "low" converts to 0, and would move handle 0 of the output
    // slider. For a handle the digits after the prefix are its index, so "in2 180" moves handle 2
    // to 180.
    if (control == QLatin1String("low"))
        LevelsSpin(widget, "m_pLowInput")->setValue(int(value));
    else if (control == QLatin1String("high"))
        LevelsSpin(widget, "m_pHighInput")->setValue(int(value));
    else if (control == QLatin1String("middle"))
        LevelsMiddle(widget)->setValue(value);
    else if (control == QLatin1String("outlow"))
        LevelsSpin(widget, "m_pLowOutput")->setValue(int(value));
    else if (control == QLatin1String("outhigh"))
        LevelsSpin(widget, "m_pHighOutput")->setValue(int(value));
    else if (control.startsWith(QLatin1String("in")))
        LevelsSlider(widget, "m_pInputSlider")->ChangeValue(control.mid(2).toUInt(), int(value));
    else if (control.startsWith(QLatin1String("out")))
        LevelsSlider(widget, "m_pOutputSlider")->ChangeValue(control.mid(3).toUInt(), int(value));
    else if (control == QLatin1String("channel"))
        LevelsChild<QComboBox>(widget, "m_pChannel")->setCurrentIndex(int(value));
}

// Low and high as the spin boxes show them, paired so that one comparison covers both ends. The
// stored record is compared separately through GetValue.
QPair<int, int> LevelsShownInput(KLLevelsWidget& widget)
{
    return qMakePair(LevelsSpin(widget, "m_pLowInput")->value(), LevelsSpin(widget, "m_pHighInput")->value());
}

// The expected preview pixel, made by running the transformation on a single word. It takes input,
// output and gamma but not the middle, so the middle handle's position can affect a picture only
// through the gamma.
quint32 LevelsByHand(const LevelsParams& params, quint32 word)
{
    KLRGBA32i pixel(word);
    KLLevelsTransformation(params.input, params.output, params.gamma)(pixel);
    return pixel.argb;
}

// Shows the widget with the picture's histogram counted.
bool LevelsCounted(KLLevelsWidget& widget, const Image& picture)
{
    // The spy is connected before the picture is set, and its count is looked at before waiting:
    // wait() reacts only to a further signal and would time out if the count had already
    // completed.
    QSignalSpy complete(LevelsChild<HistogramWidget>(widget, "m_pHistogramm"), &HistogramWidget::HistogrammComplete);
    widget.show();
    widget.SetImage(picture, Image(), QPoint(), QRect());
    return complete.count() > 0 || complete.wait();
}
} // namespace

// Each test builds its fixture before its widget, so the widget is gone before the fixture is torn
// down. Edits go through the real child controls, and results are read both from the controls and
// from GetValue, which shows whether the two have drifted apart.
class tst_LevelsWidget : public QObject
{
    Q_OBJECT
private slots:
    // Checks the object names that the helpers above rely on, together with the defaults and
    // limits of the controls.
    void form()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        QCOMPARE(widget.GetWidgetName(), QStringLiteral("Levels"));
        auto* channel = LevelsChild<QComboBox>(widget, "m_pChannel");
        QVERIFY(channel);
        QCOMPARE(channel->count(), 4);
        QCOMPARE(channel->itemText(0), QStringLiteral("RGB"));
        QCOMPARE(channel->itemText(3), QStringLiteral("Blue"));
        QCOMPARE(channel->toolTip(), QStringLiteral("Channel for input signal"));
        // The automatic button stays disabled until a histogram has been counted, and no picture
        // has been set here.
        QVERIFY(!LevelsChild<QPushButton>(widget, "m_pAutoBtn")->isEnabled());
        QCOMPARE(LevelsChild<QPushButton>(widget, "m_pAutoBtn")->text(), QStringLiteral("Auto"));
        QVERIFY(LevelsChild<HistogramWidget>(widget, "m_pHistogramm"));
        QVERIFY(LevelsSlider(widget, "m_pInputSlider"));
        QVERIFY(LevelsSlider(widget, "m_pOutputSlider"));
        QVERIFY(LevelsChild<QWidget>(widget, "m_pInputLabel"));
        QVERIFY(LevelsChild<QWidget>(widget, "m_pOutputLabel"));
        QCOMPARE(LevelsShownInput(widget), qMakePair(0, 255));
        // The spin box limits carry the gap of 2: with the input at 0..255 the low end may go up
        // to 255 - 2 = 253 and the high end down to 0 + 2 = 2.
        QCOMPARE(LevelsSpin(widget, "m_pLowInput")->maximum(), 253);
        QCOMPARE(LevelsSpin(widget, "m_pHighInput")->minimum(), 2);
        QCOMPARE(LevelsMiddle(widget)->value(), 1.0);
        QCOMPARE(LevelsMiddle(widget)->minimum(), 0.01);
        QCOMPARE(LevelsMiddle(widget)->maximum(), 9.99);
        QCOMPARE(LevelsSpin(widget, "m_pLowOutput")->value(), 0);
        QCOMPARE(LevelsSpin(widget, "m_pHighOutput")->value(), 255);
        QCOMPARE(LevelsSpin(widget, "m_pHighOutput")->toolTip(), QStringLiteral("Highest output value"));

        // The channel box and the name are there for either value of the constructor's flag.
        KLLevelsWidget bare(false);
        QVERIFY(LevelsChild<QComboBox>(bare, "m_pChannel"));
        QCOMPARE(bare.GetWidgetName(), QStringLiteral("Levels"));
    }

    void setValueIsSilent()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        // Recording starts after construction, so what the constructor may emit is not counted.
        Order<KLLevelsWidget> order(widget);
        LevelsParams params;
        params.channel = 2;
        params.input[2][0] = 30;
        params.input[2][1] = 220;
        // This middle does not fit the gamma: for 30..220 and gamma 1.5 the formula in
        // editsReachTheRecord would give 125 + 500 * (30 - 125) / 8990 = 120. SetValue must keep
        // the stored 100 and not compute it anew.
        params.middle[2] = 100;
        params.gamma[2] = 1.5;
        // The output ends may stand in reverse order, here 40 down to 10. The gap of 2 applies to
        // the input only, and reversed outputs are how a record inverts a channel.
        params.output[2][0] = 40;
        params.output[2][1] = 10;
        widget.SetValue(params);
        QVERIFY(order.order.isEmpty());
        QCOMPARE(LevelsChild<QComboBox>(widget, "m_pChannel")->currentIndex(), 2);
        QCOMPARE(LevelsShownInput(widget), qMakePair(30, 220));
        // The limits follow the record: 220 - 2 = 218 for the low end and 30 + 2 = 32 for the high
        // end.
        QCOMPARE(LevelsSpin(widget, "m_pLowInput")->maximum(), 218);
        QCOMPARE(LevelsSpin(widget, "m_pHighInput")->minimum(), 32);
        QCOMPARE(LevelsMiddle(widget)->value(), 1.5);
        QCOMPARE(LevelsSpin(widget, "m_pLowOutput")->value(), 40);
        QCOMPARE(LevelsSpin(widget, "m_pHighOutput")->value(), 10);
        const LevelsParams shown = widget.GetValue();
        QCOMPARE(shown.channel, 2);
        QCOMPARE(shown.input[2][0], 30);
        QCOMPARE(shown.middle[2], 100);
        QCOMPARE(shown.output[2][1], 10);
        // The handles stand where the record says: dragging the black one
        // past the white one stops 2 below it.
        LevelsSlider(widget, "m_pInputSlider")->ChangeValue(0, 255);
        QCOMPARE(LevelsShownInput(widget), qMakePair(218, 220));
    }

    // Each row spoils one field of a good record: channel 1, input 10..200, middle 100. The
    // expected text names the field to look at and the numbers it must hold.
    void setValueBringsIntoRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("channel -1") << "channel" << -1.0 << "channel 0";
        // A channel out of range becomes 0, not the nearest valid one, so 7 does not turn into 3.
        QTest::newRow("channel 7") << "channel" << 7.0 << "channel 0";
        QTest::newRow("INT_MIN low") << "low" << double(INT_MIN) << "input 0 200";
        QTest::newRow("huge high") << "high" << 1e9 << "input 10 255";
        // Each end is first brought into 0..255. If they are then less than 2 apart, both ends go
        // back to 0..255 instead of one being moved: 199 against 200 resets the pair, while 198
        // against 200 is kept.
        QTest::newRow("low above high") << "low" << 250.0 << "input 0 255";
        QTest::newRow("low one below high") << "low" << 199.0 << "input 0 255";
        QTest::newRow("low two below high") << "low" << 198.0 << "input 198 200";
        // NaN compares false with everything, so a plain range check could let it through; it has
        // to end at the lower limit, 0.01.
        QTest::newRow("NaN gamma") << "gamma" << std::numeric_limits<double>::quiet_NaN() << "gamma 0.01";
        QTest::newRow("1e300 gamma") << "gamma" << 1e300 << "gamma 9.99";
        QTest::newRow("negative gamma") << "gamma" << -2.0 << "gamma 0.01";
        QTest::newRow("output beyond") << "output" << -7.0 << "output 0";
        // The middle is limited by the input range of its channel, not by 0..255, so 250 stops at
        // the high end, 200.
        QTest::newRow("middle outside") << "middle" << 250.0 << "middle 200";
    }

    // Whatever a stored record holds, the widget shows and keeps a record
    // its controls can show; GetValue returns that record.
    void setValueBringsIntoRange()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, expected);
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        LevelsParams params;
        params.channel = 1;
        params.input[1][0] = 10;
        params.input[1][1] = 200;
        params.middle[1] = 100;
        // Casting a double outside the range of int is undefined, so the low and high branches
        // bound it first. INT_MIN and 1e9 both fit and arrive unchanged.
        if (field == QLatin1String("channel"))
            params.channel = int(value);
        else if (field == QLatin1String("low"))
            params.input[1][0] = value < INT_MIN ? INT_MIN : int(value);
        else if (field == QLatin1String("high"))
            params.input[1][1] = value > INT_MAX ? INT_MAX : int(value);
        else if (field == QLatin1String("gamma"))
            params.gamma[1] = value;
        else if (field == QLatin1String("output"))
            params.output[1][0] = int(value);
        else if (field == QLatin1String("middle"))
            params.middle[1] = int(value);
        widget.SetValue(params);
        const LevelsParams shown = widget.GetValue();
        const QStringList want = expected.split(QLatin1Char(' '));
        if (want[0] == QLatin1String("channel"))
        {
            // A bad channel ends the test here, because the checks below expect channel 1 to be
            // kept.
            QCOMPARE(shown.channel, 0);
            QCOMPARE(LevelsChild<QComboBox>(widget, "m_pChannel")->currentIndex(), 0);
            return;
        }
        QCOMPARE(shown.channel, 1);
        if (want[0] == QLatin1String("input"))
        {
            QCOMPARE(qMakePair(shown.input[1][0], shown.input[1][1]), qMakePair(want[1].toInt(), want[2].toInt()));
            QCOMPARE(LevelsShownInput(widget), qMakePair(want[1].toInt(), want[2].toInt()));
            // The middle has to follow when the ends move. With the low end at 198 the stored
            // middle of 100 lies outside 198..200 and must be brought in.
            QVERIFY(shown.middle[1] >= shown.input[1][0] && shown.middle[1] <= shown.input[1][1]);
        }
        else if (want[0] == QLatin1String("gamma"))
        {
            QCOMPARE(shown.gamma[1], want[1].toDouble());
            QCOMPARE(LevelsMiddle(widget)->value(), want[1].toDouble());
        }
        else if (want[0] == QLatin1String("output"))
        {
            QCOMPARE(shown.output[1][0], want[1].toInt());
        }
        else if (want[0] == QLatin1String("middle"))
        {
            QCOMPARE(shown.middle[1], want[1].toInt());
        }
    }

    // Lists the signals each edit must give, in order. Switching the channel leaves out "data",
    // since it changes what is shown but not the adjusted picture. Setting the low input to its
    // present 0 gives none.
    void userEditSignals_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("emitted");
        const QStringList three{"about", "value", "data"};
        QTest::newRow("low input") << "low 20" << three;
        QTest::newRow("high input") << "high 200" << three;
        QTest::newRow("middle input") << "middle 1.7" << three;
        QTest::newRow("low output") << "outlow 9" << three;
        QTest::newRow("high output") << "outhigh 99" << three;
        QTest::newRow("black handle") << "in0 12" << three;
        QTest::newRow("middle handle") << "in1 60" << three;
        QTest::newRow("white handle") << "in2 180" << three;
        QTest::newRow("output low handle") << "out0 30" << three;
        QTest::newRow("output high handle") << "out1 230" << three;
        QTest::newRow("channel") << "channel 3" << QStringList{"about", "value"};
        QTest::newRow("unchanged value") << "low 0" << QStringList();
    }

    void userEditSignals()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, emitted);
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        Order<KLLevelsWidget> order(widget);
        // A handle drag also changes a spin box, yet the whole edit must be reported once. A
        // linked control that signalled its own change would add a second round and fail the
        // comparison.
        LevelsEdit(widget, edit);
        QCOMPARE(order.Take(), emitted);
    }

    // Edits go to the channel shown at the time, so the channel is chosen first. Spin boxes and
    // handles are mixed to show that both write to the same record.
    void editsReachTheRecord()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        LevelsEdit(widget, "channel 1");
        LevelsEdit(widget, "low 20");
        LevelsEdit(widget, "high 220");
        LevelsEdit(widget, "middle 2");
        LevelsEdit(widget, "out1 200");
        LevelsEdit(widget, "outlow 15");
        const LevelsParams params = widget.GetValue();
        QCOMPARE(params.channel, 1);
        QCOMPARE(params.input[1][0], 20);
        QCOMPARE(params.input[1][1], 220);
        QCOMPARE(params.gamma[1], 2.0);
        // The middle starts at the centre of the input, (20 + 220) / 2 = 120, and a gamma above 1
        // moves it towards the low end. Gamma 2 is 1000 thousandths above 1 out of the 8990 up to
        // 9.99, so it moves by -100000 / 8990, cut to -11, and lands on 109.
        QCOMPARE(params.middle[1], 120 + 1000 * (20 - 120) / 8990);
        QCOMPARE(params.output[1][0], 15);
        QCOMPARE(params.output[1][1], 200);
        QCOMPARE(LevelsSpin(widget, "m_pHighOutput")->value(), 200);
        // The other channels keep their defaults.
        QCOMPARE(params.input[0][0], 0);
        QCOMPARE(params.gamma[2], 1.0);
    }

    // The edits of a row run from left to right, and the later one has to stop at the limit set by
    // the earlier one. After "high 50" the low spin box has the maximum 48, so "low 255" ends at
    // 48.
    void inputStaysOpen_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("low spin above high") << "high 50;low 255" << 48 << 50;
        QTest::newRow("high spin below low") << "low 200;high 0" << 200 << 202;
        QTest::newRow("black handle past white") << "high 100;in0 255" << 98 << 100;
        QTest::newRow("white handle past black") << "low 120;in2 0" << 120 << 122;
        // The white handle sets the high end to 10, the black one then stops at 8, and the spin
        // box, now limited to 8, cannot pass it either.
        QTest::newRow("handles then spin") << "in2 10;in0 255;low 255" << 8 << 10;
        QTest::newRow("white handle to the bottom") << "in2 0" << 0 << 2;
        QTest::newRow("black handle to the top") << "in0 255" << 253 << 255;
        // The limits belong to the channel shown. Channel 2 still has 0..255, so its low end
        // reaches 253; returning to channel 0 in the next row must bring back the limit of 48.
        QTest::newRow("other channel keeps its own") << "high 50;channel 2;low 255" << 253 << 255;
        QTest::newRow("back to the narrowed channel") << "high 50;channel 2;channel 0;low 255" << 48 << 50;
    }

    // Spin edits and handle drags never bring the input low closer than 2
    // levels to the high; the middle handle stays between them.
    void inputStaysOpen()
    {
        QFETCH(QString, edits);
        QFETCH(int, low);
        QFETCH(int, high);
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        for (const QString& edit : edits.split(QLatin1Char(';')))
            LevelsEdit(widget, edit);
        const LevelsParams params = widget.GetValue();
        const int c = params.channel;
        QCOMPARE(qMakePair(params.input[c][0], params.input[c][1]), qMakePair(low, high));
        QCOMPARE(LevelsShownInput(widget), qMakePair(low, high));
        QVERIFY(params.middle[c] >= low && params.middle[c] <= high);
        // Checked after the last edit in each row, because stale limits would let the next spin
        // edit close the gap or refuse a valid value.
        QCOMPARE(LevelsSpin(widget, "m_pLowInput")->maximum(), high - 2);
        QCOMPARE(LevelsSpin(widget, "m_pHighInput")->minimum(), low + 2);
    }

    // The input stays at 0..255, whose centre is (0 + 255) / 2 = 127. The black point gives the
    // largest gamma, the centre 1 and the white point the smallest.
    void middleHandleGamma_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("gamma");
        QTest::newRow("at the black point") << 0 << 9.99;
        QTest::newRow("in the middle") << 127 << 1.0;
        QTest::newRow("at the white point") << 255 << 0.01;
        // Position 64 is 63 levels below the centre, so 63 * 8990 / 127 is cut to 4459 thousandths
        // above 1. That makes 5.459, which the spin box shows as 5.46.
        QTest::newRow("a quarter") << 64 << (63 * 8990 / 127 + 1000) / 1000.0;
    }

    // Dragging the middle handle sets the gamma that puts the middle there.
    void middleHandleGamma()
    {
        QFETCH(int, position);
        QFETCH(double, gamma);
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        // Starts from a gamma other than 1. With the default, the row that expects 1.0 would pass
        // even if the drag did nothing.
        LevelsEdit(widget, "middle 2");
        LevelsEdit(widget, QStringLiteral("in1 %1").arg(position));
        // The spin box has two decimals, so the expected gamma is rounded the same way. The record
        // must hold this rounded number too, or the control and the preview would differ slightly.
        QCOMPARE(LevelsMiddle(widget)->value(), qRound(gamma * 100) / 100.0);
        QCOMPARE(widget.GetValue().gamma[0], LevelsMiddle(widget)->value());
    }

    void channelShowsItsHistogram()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        // A picture of one colour gives each colour channel a single occupied level, so the range
        // tells which channel's counts are shown.
        QVERIFY(LevelsCounted(widget, Bands(40, 10, {Rgb(10, 200, 100)})));
        auto* histogram = LevelsChild<HistogramWidget>(widget, "m_pHistogramm");
        LevelsParams params;
        params.channel = 2;
        // SetValue has to switch the histogram as well, even though it emits no signal; the
        // switches below go through the channel box.
        widget.SetValue(params);
        // -1 is no level, so a GetRange that left its arguments alone would be noticed.
        int low = -1;
        int high = -1;
        histogram->GetRange(low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(200, 200));
        LevelsEdit(widget, "channel 3");
        histogram->GetRange(low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(100, 100));
        LevelsEdit(widget, "channel 1");
        histogram->GetRange(low, high);
        QCOMPARE(qMakePair(low, high), qMakePair(10, 10));
        LevelsEdit(widget, "channel 0");
        histogram->GetRange(low, high);
        // Channel 0 spans the colour channels together, from red's 10 to green's 200.
        QCOMPARE(qMakePair(low, high), qMakePair(10, 200));
    }

    void reset()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        Order<KLLevelsWidget> order(widget);
        // A reset reports itself even when the record already holds the defaults.
        widget.Reset();
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        LevelsEdit(widget, "channel 2");
        LevelsEdit(widget, "high 100");
        LevelsEdit(widget, "middle 3");
        // Take also empties the list, so the signals of these edits do not mix with those of the
        // reset.
        order.Take();
        widget.OnReset();
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        const LevelsParams params = widget.GetValue();
        // The reset covers all channels and the choice of channel: channel 2 gets its defaults
        // back although channel 0 is shown afterwards.
        QCOMPARE(params.channel, 0);
        QCOMPARE(params.input[2][1], 255);
        QCOMPARE(params.gamma[2], 1.0);
        // The default middle is 128, one above the 127 that halving 0 + 255 would give, so the
        // reset restores stored defaults and does not compute the middle.
        QCOMPARE(params.middle[2], 128);
        QCOMPARE(LevelsChild<QComboBox>(widget, "m_pChannel")->currentIndex(), 0);
        QCOMPARE(LevelsSpin(widget, "m_pLowInput")->maximum(), 253);
    }

    // The expected numbers are low and high for red, then green, then blue. Ranges narrower than
    // 16 levels are widened to 16 around their middle.
    void autoLevels_data()
    {
        QTest::addColumn<QVector<quint32>>("bands");
        QTest::addColumn<QVector<int>>("expected");
        // Red 100..103 has the middle 101 and becomes 101 - 8 = 93 to 101 + 8 = 109. Green, always
        // 50, becomes 42..58. Blue holds both 0 and 255 and keeps the full range.
        QTest::newRow("red 100..103")
            << QVector<quint32>{Rgb(100, 50, 0), Rgb(101, 50, 0), Rgb(102, 50, 255), Rgb(103, 50, 255)}
            << QVector<int>{93, 109, 42, 58, 0, 255};
        // A widened range that would leave 0..255 is shifted whole, not cut. Red around 251 would
        // be 243..259 and becomes 239..255; green around 0 would be -8..8 and becomes 0..16.
        QTest::newRow("red 250..252")
            << QVector<quint32>{Rgb(250, 0, 5), Rgb(251, 0, 5), Rgb(252, 0, 6)}
            << QVector<int>{239, 255, 0, 16, 0, 16};
        // A few dark and bright pixels among many are cut off; the low end
        // is the last level under the share, occupied or not.
        QVector<quint32> spread(1000, Rgb(128, 10, 240));
        // One black and one white pixel in a thousand are the outliers; without the cut they would
        // stretch each channel to 0..255.
        spread[0] = Rgb(0, 0, 0);
        spread[1] = Rgb(255, 255, 255);
        for (int i = 2; i < 1000; ++i)
            spread[i] = Rgb(40 + i % 150, 10 + i % 30, 240);
        // Red fills 40..189, so its low end is 39, the empty level just below; green gives 9..39
        // likewise. Blue, nearly always 240, runs from 239 to 240, has the middle 239 and is
        // widened to 231..247.
        QTest::newRow("spread") << spread << QVector<int>{39, 189, 9, 39, 231, 247};
    }

    void autoLevels()
    {
        QFETCH(QVector<quint32>, bands);
        QFETCH(QVector<int>, expected);
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        auto* button = LevelsChild<QPushButton>(widget, "m_pAutoBtn");
        QVERIFY(!button->isEnabled());
        // Edits that the automatic setting puts back.
        LevelsEdit(widget, "channel 2");
        // Gamma and output of channel 2 and the input of channel 0 are changed, so that their
        // return to the defaults can be seen below. Channel 3 is left showing.
        LevelsEdit(widget, "middle 3");
        LevelsEdit(widget, "outlow 40");
        LevelsEdit(widget, "channel 0");
        LevelsEdit(widget, "low 30");
        LevelsEdit(widget, "channel 3");
        // Three equal rows multiply each count by 3 and leave the shares as they are.
        QVERIFY(LevelsCounted(widget, Bands(bands.size(), 3, bands)));
        QVERIFY(button->isEnabled());
        Order<KLLevelsWidget> order(widget);
        button->click();
        QCOMPARE(order.Take(), QStringList({"about", "value", "data"}));
        const LevelsParams params = widget.GetValue();
        // Unlike a reset, the automatic setting keeps the channel shown.
        QCOMPARE(params.channel, 3);
        for (int c = 1; c <= 3; ++c)
        {
            // The pair for channel c starts at 2 * (c - 1), so green, channel 2, reads entries 2
            // and 3.
            QCOMPARE(params.input[c][0], expected[2 * (c - 1)]);
            QCOMPARE(params.input[c][1], expected[2 * (c - 1) + 1]);
            QCOMPARE(params.middle[c], (params.input[c][0] + params.input[c][1]) / 2);
        }
        // Channel 0 returns to its full input range; the levels found are put on the colour
        // channels only.
        QCOMPARE(params.input[0][0], 0);
        QCOMPARE(params.gamma[2], 1.0);
        QCOMPARE(params.output[2][0], 0);
        QCOMPARE(LevelsShownInput(widget), qMakePair(expected[4], expected[5]));
    }

    // Without pixels no count is divided by: each colour channel gets the 16
    // levels around the middle.
    void autoLevelsWithoutPixels()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(false);
        auto* histogram = LevelsChild<HistogramWidget>(widget, "m_pHistogramm");
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        KLSharedImage<Image> empty;
        widget.show();
        widget.AttachRGB32iImage(&empty);
        QVERIFY(complete.count() > 0 || complete.wait());
        QCOMPARE(histogram->GetPixelsCount(), 0);
        auto* button = LevelsChild<QPushButton>(widget, "m_pAutoBtn");
        // A finished count enables the button even when it found no pixels, so the click must cope
        // with empty counts.
        QVERIFY(button->isEnabled());
        button->click();
        const LevelsParams params = widget.GetValue();
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(qMakePair(params.input[c][0], params.input[c][1]), qMakePair(119, 135));
        // The shared image is declared after the widget and is destroyed before it, so it is
        // detached while it still exists.
        widget.AttachRGB32iImage(nullptr);
    }

    // Each attached picture replaces the one before, and the pixel counts 7 * 3, 5 * 2 and 6 * 6
    // differ so that an old result cannot pass for a new one. The QTRY macros run the event loop
    // until the count arrives.
    void attachedPictureIsCounted()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(false);
        auto* histogram = LevelsChild<HistogramWidget>(widget, "m_pHistogramm");
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        widget.show();
        KLSharedImage<QImage> picture(QImage(7, 3, QImage::Format_ARGB32));
        picture.fill(QColor(9, 8, 7));
        widget.AttachQImage(&picture);
        QTRY_VERIFY(complete.count() > 0 && histogram->GetPixelsCount() == 21);
        KLSharedImage<Image> tiled(Bands(5, 2, {Rgb(1, 2, 3)}));
        widget.AttachRGB32iImage(&tiled);
        QTRY_COMPARE(histogram->GetPixelsCount(), 10);
        {
            // The pixels are replaced under the write lock, and the inner scope releases it before
            // the recount is asked for. Only the Image part is assigned, so the attached pointer
            // stays valid.
            KLSharedImageLockerForWrite<Image> locker(&tiled);
            static_cast<Image&>(tiled) = Bands(6, 6, {Rgb(1, 2, 3)});
        }
        widget.UpdateHistogramm();
        QTRY_COMPARE(histogram->GetPixelsCount(), 36);
        // Attaching null must also empty the histogram, not just leave the last counts standing.
        widget.AttachRGB32iImage(nullptr);
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
    }

    // The preview applies the stored record, whatever channel is shown.
    void preview()
    {
        AdjustmentWidgetFixture fixture;
        KLLevelsWidget widget(true);
        LevelsParams params;
        params.input[1][0] = 10;
        params.input[1][1] = 240;
        params.gamma[1] = 1.5;
        params.output[0][0] = 255;
        params.output[0][1] = 0;
        // Channel 3 is left at its defaults, so a preview that applied only the channel shown
        // would return the picture unchanged.
        params.channel = 3;
        widget.SetValue(params);
        const Image source = Bands(130, 129, {Rgb(0, 0, 0), Rgb(9, 128, 77), Rgb(200, 240, 255), 0x40FF8001u});
        QSignalSpy ready(&widget, &KLAdjustmentWidget::ImageReady);
        widget.SetImage(source, Image(), QPoint(), QRect());
        QVERIFY(ready.wait());
        const Image result = widget.AdjustedImage();
        for (int x = 0; x < 4; ++x)
        {
            const quint32 word = AdjustmentWidgetFixture::PixelAt(source, x, 128);
            // Columns 124 to 127 repeat the four colours of columns 0 to 3, because 124 is a
            // multiple of 4. The far side of the picture is compared so that a preview finished
            // only near the origin fails.
            QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, x + 124, 128), LevelsByHand(params, word));
        }
        // Red 9 through gamma 1.5 is 27, within 10..240 it becomes
        // 17 * 255 / 230 = 18, and the composite inverts it to 237; green 128
        // and blue 77 are only inverted. Alpha stays.
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 1, 0), Rgb(237, 127, 178));
        QCOMPARE(AdjustmentWidgetFixture::PixelAt(result, 3, 0) >> 24, 0x40u);
    }

    // The histogram, a child, outlives the widget's members: a count that
    // waits behind a busy pool runs after the widget's source is gone.
    void destroyedWhileCountWaits()
    {
        // There is nothing to compare: the test passes if the late count touches no destroyed
        // member. The widget is on the heap so that it can be deleted while the pool is still
        // busy.
        AdjustmentWidgetFixture fixture;
        auto* widget = new KLLevelsWidget(true);
        widget->show();
        {
            // The pool is held until the closing brace, so the count asked for by SetImage can
            // start only after the delete.
            BusyPool busy;
            widget->SetImage(Bands(300, 200, {Rgb(1, 2, 3)}), Image(), QPoint(), QRect());
            delete widget;
        }
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
VARNEX_TEST_MAIN(tst_LevelsWidget)
#include "tst_levelswidget.moc"
