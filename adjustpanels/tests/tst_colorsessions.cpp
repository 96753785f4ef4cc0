// The seven colour widgets served as their adjustments will serve them, through
// a session double: the widget made for a session shows the stored record, a
// user change stores the widget's record as role 1 once and byte for byte, a
// record set from outside shows without coming back, a damaged one gives the
// defaults; the threshold session attaches pictures of both kinds to the
// histogram, counts again after a change made under the picture's write lock,
// and detaches with null.
#include "ColorWidgetHandles.h"
#include "HistogramWidget.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

namespace
{
using namespace ColorAdjustmentTest;

// A user action on the named control: "spin NAME V", "dspin NAME V",
// "combo NAME I", "radio NAME".
void SessionAct(QWidget* widget, const QString& action)
{
    // Splits on single spaces, so a control's name may hold none. The verb and the name are read
    // unchecked, and the value as well for the three verbs that take one. With "combo m_pType 3"
    // the parts are the verb, the object name and index 3. A verb other than spin, dspin or combo
    // ends in the radio branch.
    const QStringList parts = action.split(QLatin1Char(' '));
    const QByteArray name = parts[1].toLatin1();
    if (parts[0] == QLatin1String("spin"))
        Control<QSpinBox>(widget, name)->setValue(parts[2].toInt());
    else if (parts[0] == QLatin1String("dspin"))
        Control<QDoubleSpinBox>(widget, name)->setValue(parts[2].toDouble());
    else if (parts[0] == QLatin1String("combo"))
        Control<QComboBox>(widget, name)->setCurrentIndex(parts[2].toInt());
    else
        Control<QRadioButton>(widget, name)->click();
}

// What one run through a session saw, step by step. Records are kept as bytes instead of as
// Params, so one struct serves seven widgets with different record types and the checks can stay
// outside the template.
struct SessionOutcome
{
    QByteArray storedAfterUser;
    QByteArray widgetAfterUser;
    // Counted from the making of the session, so a write caused by showing the stored record would
    // push it above 1.
    int writesAfterUser = 0;
    QByteArray widgetAfterOutside;
    // The same running total read later. It equals writesAfterUser when the outside record is
    // shown without being stored again.
    int writesAfterOutside = 0;
    QByteArray widgetAfterBad;
    QByteArray defaults;
    QStringList badLog;
    QByteArray shownWhenMade;
};

// Plays the whole life of one session in a fixed order: show the stored record, act as the user,
// set a good record from outside, then a damaged one. Each step starts from the state the previous
// one left, so the order may not change without changing the expectations in session().
template <class Widget>
SessionOutcome SessionRun(const QString& action, const QByteArray& outside, const QByteArray& stored, bool dialog)
{
    SessionOutcome outcome;
    SessionDouble<Widget> session;
    // Must be in place before the widget is made, because the first check expects the new widget
    // to show it.
    session.values[1] = stored;
    Widget* widget = session.CreateSessionWidget(dialog);
    outcome.shownWhenMade = BytesOf(widget->GetValue());
    SessionAct(widget, action);
    // The store and the widget are read separately, so a widget that changes without storing, or
    // stores something other than it shows, is caught. A missing role 1 would give an empty array
    // here.
    outcome.storedAfterUser = session.values.value(1).toByteArray();
    outcome.widgetAfterUser = BytesOf(widget->GetValue());
    outcome.writesAfterUser = session.writes;
    session.SetSessionValue(outside);
    outcome.widgetAfterOutside = BytesOf(widget->GetValue());
    outcome.writesAfterOutside = session.writes;
    {
        // Opened just for the damaged record, so that the single line expected later belongs to
        // that step and not to the earlier ones.
        LogLines log;
        // One byte short of a full record. It is cut from the record the widget is showing, so a
        // widget that ignored the damage would still hold outside and fail the comparison with the
        // defaults.
        session.SetSessionValue(outside.left(outside.size() - 1));
        outcome.badLog = log.Take();
    }
    outcome.widgetAfterBad = BytesOf(widget->GetValue());
    // Taken from a default-constructed record, not from the widget, so the expectation does not
    // depend on the code under test.
    outcome.defaults = BytesOf(typename Widget::Params());
    return outcome;
}

// Turns the row's text into a widget type, since a data table cannot carry template arguments. A
// kind that matches no comparison runs as temperature.
SessionOutcome SessionRunOf(const QString& kind, const QString& action, const QByteArray& outside,
                            const QByteArray& stored, bool dialog)
{
    if (kind == "tint")
        return SessionRun<KLTintWidget>(action, outside, stored, dialog);
    if (kind == "photo filter")
        return SessionRun<KLPhotoFilterWidget>(action, outside, stored, dialog);
    if (kind == "colorize")
        return SessionRun<KLColorizeWidget>(action, outside, stored, dialog);
    if (kind == "black and white")
        return SessionRun<KLBlackAndWhiteWidget>(action, outside, stored, dialog);
    if (kind == "threshold")
        return SessionRun<KLThresholdWidget>(action, outside, stored, dialog);
    if (kind == "colour enhancer")
        return SessionRun<KLColorEnhancerWidget>(action, outside, stored, dialog);
    return SessionRun<KLTemperatureWidget>(action, outside, stored, dialog);
}

// Starts from the defaults and changes just the fields the caller touches. Params has to be named
// at the call, because it cannot be deduced from a lambda passed for a std::function.
template <class Params>
QByteArray SessionRecord(const std::function<void(Params&)>& edit)
{
    Params params;
    edit(params);
    return BytesOf(params);
}

quint32 SessionRgb(int r, int g, int b)
{
    // Opaque pixel with red in the high colour byte: 10, 10, 10 gives 0xFF0A0A0A. Components must
    // lie in 0 to 255, or their bits spill into the neighbouring channel.
    return 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}
} // namespace

class TestColorSessions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row. As cleanup has emptied the pointer by then, no two
    // fixtures overlap, although reset builds the new object before it drops the old.
    void init() { m_fixture.reset(new AdjustmentWidgetFixture); }
    void cleanup() { m_fixture.reset(); }

    void session_data()
    {
        // The rows stream their values in this order, with the expected record ahead of the stored
        // and outside ones. The three records share a type, so swapping two of them would compile
        // and run.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("afterUser");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("outside");
        using TintP = KLTintWidget::Params;
        using PhotoP = KLPhotoFilterWidget::Params;
        using ColorizeP = KLColorizeWidget::Params;
        using BwP = KLBlackAndWhiteWidget::Params;
        using ThresholdP = KLThresholdWidget::Params;
        using EnhancerP = KLColorEnhancerWidget::Params;
        using TemperatureP = KLTemperatureWidget::Params;

        // Differs from the defaults in a field the user action does not touch, which shows that
        // the widget keeps the rest of the record when one control changes.
        const QByteArray tintStored = SessionRecord<TintP>([](TintP& p) { p.whiteTone = Qt::yellow; });
        QTest::newRow("tint") << "tint" << "combo m_pType 3" << SessionRecord<TintP>([](TintP& p) {
            p.whiteTone = Qt::yellow;
            p.type = KLTintWidget::RGB;
        }) << tintStored << SessionRecord<TintP>([](TintP& p) { p.amount = 12; });
        const QByteArray photoStored = SessionRecord<PhotoP>([](PhotoP& p) { p.density = 70; });
        // Entry 11 of the list carries #1DCBEA. The stored density of 70 has to survive the change
        // of colour.
        QTest::newRow("photo filter") << "photo filter" << "combo m_pPresetList 11" << SessionRecord<PhotoP>([](PhotoP& p) {
            p.density = 70;
            p.color = QColor("#1DCBEA");
        }) << photoStored << SessionRecord<PhotoP>([](PhotoP& p) { p.color = QColor(1, 2, 3); });
        // Beyond the spin box's top of 100, so the widget must hand back 150 when made and not the
        // clamped figure it displays.
        const QByteArray colorizeStored = SessionRecord<ColorizeP>([](ColorizeP& p) { p.amount = 150; });
        QTest::newRow("colorize") << "colorize" << "spin m_pAmount 40"
                                  << SessionRecord<ColorizeP>([](ColorizeP& p) { p.amount = 40; }) << colorizeStored
                                  << SessionRecord<ColorizeP>([](ColorizeP& p) { p.color = Qt::green; });
        // Mode 5 is the custom mode, in which the weight boxes count. With another mode the action
        // on m_pGreen would store nothing.
        const QByteArray bwStored = SessionRecord<BwP>([](BwP& p) {
            p.mode = 5;
            p.red = 0.5f;
        });
        QTest::newRow("black and white") << "black and white" << "dspin m_pGreen 0.25" << SessionRecord<BwP>([](BwP& p) {
            p.mode = 5;
            p.red = 0.5f;
            // 0.5 and 0.25 are exact in binary, so the double from the spin box becomes the same
            // float and the bytes can be compared.
            p.green = 0.25f;
        }) << bwStored << SessionRecord<BwP>([](BwP& p) { p.mode = 4; });
        // Level 0 lies below the spin box's minimum of 1, yet the stored record must come back as
        // 0 until the user types 9.
        QTest::newRow("threshold") << "threshold" << "spin m_pThresholdLevel 9"
                                   << SessionRecord<ThresholdP>([](ThresholdP& p) { p.level = 9; })
                                   << SessionRecord<ThresholdP>([](ThresholdP& p) { p.level = 0; })
                                   << SessionRecord<ThresholdP>([](ThresholdP& p) { p.level = 200; });
        QTest::newRow("colour enhancer") << "colour enhancer" << "spin m_pAffected 30"
                                         << SessionRecord<EnhancerP>([](EnhancerP& p) {
                                                p.amount = 60;
                                                p.affected = 30;
                                            })
                                         << SessionRecord<EnhancerP>([](EnhancerP& p) { p.amount = 60; })
                                         << SessionRecord<EnhancerP>([](EnhancerP& p) { p.amount = 5; });
        QTest::newRow("temperature") << "temperature" << "spin m_pTint 25"
                                     << SessionRecord<TemperatureP>([](TemperatureP& p) {
                                            p.temperature = 9000;
                                            p.tint = 25;
                                        })
                                     << SessionRecord<TemperatureP>([](TemperatureP& p) { p.temperature = 9000; })
                                     << SessionRecord<TemperatureP>([](TemperatureP& p) { p.strength = 5; });
    }

    void session()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QByteArray, afterUser);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, outside);
        // The session can build the widget with or without the dialog around it, and the same
        // record traffic is expected from both.
        for (bool dialog : {false, true})
        {
            const SessionOutcome outcome = SessionRunOf(kind, action, outside, stored, dialog);
            QCOMPARE(outcome.shownWhenMade, stored);
            // One action, one write: neither a second notification from a paired control nor one
            // from showing the stored record may reach the session.
            QCOMPARE(outcome.writesAfterUser, 1);
            QCOMPARE(outcome.storedAfterUser, afterUser);
            QCOMPARE(outcome.widgetAfterUser, afterUser);
            QCOMPARE(outcome.widgetAfterOutside, outside);
            // Still the 1 from the user's action. A 2 would mean that a record set from outside
            // was echoed back to its source.
            QCOMPARE(outcome.writesAfterOutside, 1);
            QCOMPARE(outcome.widgetAfterBad, outcome.defaults);
            QCOMPARE(outcome.badLog.size(), 1);
            QVERIFY2(outcome.badLog.first().contains(QLatin1String("data error.")), qPrintable(outcome.badLog.first()));
        }
    }

    // The threshold adjustment hands its session's picture to the widget's
    // histogram: a picture of either kind, counted again after a change made
    // under its write lock, and null to take it away.
    void thresholdAttaches()
    {
        SessionDouble<KLThresholdWidget> session;
        KLThresholdWidget* widget = session.CreateSessionWidget(false);
        widget->resize(400, 200);
        widget->show();
        auto* histogram = Control<HistogramWidget>(widget, "m_pHistogramm");
        QVERIFY(histogram);

        // 40 by 30 gives the 1200 pixels expected below, in two grey bands at 10 and 200, which
        // become the ends of the luminance range.
        KLSharedImage<KLAdjustmentWidget::Image> tiled(
            HistogramWidgetTest::Bands(40, 30, {SessionRgb(10, 10, 10), SessionRgb(200, 200, 200)}));
        // Created before the attach, so a count that finishes at once is not missed.
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        widget->AttachRGB32iImage(&tiled);
        // The wait allows for a count that finishes later, and at least one signal is accepted
        // because the number of passes is not part of the check.
        QTRY_VERIFY(complete.count() >= 1);
        QTRY_COMPARE(histogram->GetPixelsCount(), 1200);
        // No level is negative, so a GetRange that left its arguments alone would fail the
        // comparisons.
        int low = -1;
        int high = -1;
        histogram->GetRange(HistogramWidget::Luminance, low, high);
        QCOMPARE(low, 10);
        QCOMPARE(high, 200);

        {
            // The inner block ends the write lock before the histogram is asked to count again, so
            // the reader does not meet a lock still held here.
            KLSharedImageLockerForWrite<KLAdjustmentWidget::Image> locker(&tiled);
            // Replaces the pixels inside the shared object. The address given to the widget stays
            // the same, so no new attach is needed, just a request to recount.
            static_cast<KLAdjustmentWidget::Image&>(tiled) =
                HistogramWidgetTest::Bands(20, 10, {SessionRgb(50, 50, 50)});
        }
        // Drops the signals of the first count, which would otherwise satisfy the next wait
        // immediately.
        complete.clear();
        widget->UpdateHistogramm();
        QTRY_VERIFY(complete.count() >= 1);
        QTRY_COMPARE(histogram->GetPixelsCount(), 200);
        histogram->GetRange(HistogramWidget::Luminance, low, high);
        QCOMPARE(low, 50);
        QCOMPARE(high, 50);

        QImage picture(16, 4, QImage::Format_ARGB32);
        picture.fill(QColor(90, 90, 90));
        KLSharedImage<QImage> shared(picture);
        complete.clear();
        // Attached while the first picture is still in place. The count has to become 16 times 4,
        // that is 64, and not 264, so the new kind replaces the old one.
        widget->AttachQImage(&shared);
        QTRY_VERIFY(complete.count() >= 1);
        QTRY_COMPARE(histogram->GetPixelsCount(), 64);

        widget->AttachQImage(nullptr);
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
        // The picture still holds the 20 by 10 pixels written under the lock, hence 200 and not
        // 1200. It also shows that detaching leaves the widget able to attach again.
        widget->AttachRGB32iImage(&tiled);
        QTRY_COMPARE(histogram->GetPixelsCount(), 200);
        widget->AttachRGB32iImage(nullptr);
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
        // Nothing of this is a user change.
        QCOMPARE(session.writes, 0);
    }

private:
    std::unique_ptr<AdjustmentWidgetFixture> m_fixture;
};

VARNEX_TEST_MAIN(TestColorSessions)
#include "tst_colorsessions.moc"
