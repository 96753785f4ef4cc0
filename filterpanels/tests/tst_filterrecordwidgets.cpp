// The settings widgets of box blur, diffuse glow, high pass, sharpen,
// smoothen, vignette and add noise, one table: the form's values before the
// filter's SetValue, SetValue silent with stored values beyond the controls
// kept in the record, one edit sending the three change signals once in
// order, and Reset to the record's defaults. Then what single widgets add:
// the noise type switched once, the high pass radius in tenths and its cached
// blur, the vignette's limits from its image, the glow and vignette colour
// dialogs, and previews equal to the filters' processing.
#include "FilterRecordWidgetSupport.h"
#include "FilterWidgetFixture.h"
#include "KLAddNoiseWidget.h"
#include "KLBoxBlurWidget.h"
#include "KLColorDlg.h"
#include "KLDiffuseGlowWidget.h"
#include "KLHighPassWidget.h"
#include "KLSharpenWidget.h"
#include "KLSmoothenWidget.h"
#include "KLVignetteWidget.h"
#include "ModalWidgetSupport.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace FilterRecordWidgetsTest
{
using RecordWidgetImage = KLFilterWidget::Image;

// One widget of the table.
struct RecordWidgetKind
{
    // Names the test row of this widget, which valuesAndSignals_data builds through qPrintable.
    QString name;
    // Hands over a new widget that the caller owns; valuesAndSignals puts it straight into a
    // unique_ptr.
    std::function<KLFilterRecordWidget*()> make;
    // The record's bytes of a widget, and of the defaults.
    std::function<QByteArray(KLFilterRecordWidget*)> record;
    // Bytes of a default-constructed record, expected twice: before SetValue and again after
    // Reset.
    QByteArray defaults;
    // A control and the value it shows before SetValue.
    QString control;
    // Read from the control, while the record is expected to hold its defaults at that same
    // moment; the two are checked apart.
    int before;
    // A stored record given to SetValue, what the control then shows, and
    // whether the record keeps a value the control cannot show.
    std::function<void(KLFilterRecordWidget*)> setStored;
    // The whole record as bytes, so a field that no control of the row shows is compared as well.
    QByteArray stored;
    // The stored value after the control's own limits: box blur stores 999 and shows 300, diffuse
    // glow stores level 0 and shows 1, sharpen stores 40 and shows 40.
    int shown;
    // The value of the user's edit on the control.
    int edited;
};

// Wraps one concrete widget class behind functions that take the common base, so widgets with
// different record types fit in one table. The static_casts hold because a row's functions are
// given the widget its own make returned; a widget of another row would be undefined behaviour.
// Params is deduced from stored, and the caller names just the Widget.
template <class Widget, class Params>
RecordWidgetKind RecordWidgetRow(const QString& name, const QString& control, int before, const Params& stored,
                                 int shown, int edited)
{
    // The values follow the member order of RecordWidgetKind. Three of them are plain ints
    // (before, shown, edited), so a swapped pair would still compile. The stored record is
    // captured by value, because the caller's Params is a local that is gone once the table is
    // built.
    return RecordWidgetKind{name,
                            [] { return new Widget(true); },
                            [](KLFilterRecordWidget* w) { return FilterRecordTest::Bytes(static_cast<Widget*>(w)->GetValue()); },
                            FilterRecordTest::Bytes(Params()),
                            control,
                            before,
                            [stored](KLFilterRecordWidget* w) { static_cast<Widget*>(w)->SetValue(stored); },
                            FilterRecordTest::Bytes(stored),
                            shown,
                            edited};
}

// Both the data function and the test index this table, so it has to give the same order on each
// call. It is built on the first call and kept until the program ends, which keeps the reference
// held by valuesAndSignals valid.
const std::vector<RecordWidgetKind>& RecordWidgetKinds()
{
    static const std::vector<RecordWidgetKind> kinds = [] {
        std::vector<RecordWidgetKind> rows;
        KLBoxBlurProcessing::Params box;
        // The control stops at 300, yet the record has to give 999 back.
        box.radius = 999;
        rows.push_back(RecordWidgetRow<KLBoxBlurWidget>(QStringLiteral("box blur"), QStringLiteral("m_pRadiusSpn"), 10,
                                                        box, 300, 12));
        KLDiffuseGlowProcessing::Params glow;
        // Level 0 lies under the least value the control shows, 1. The radius of 30 is watched by
        // no control of this row and is covered by the byte comparison.
        glow.level = 0;
        glow.radius = 30;
        rows.push_back(RecordWidgetRow<KLDiffuseGlowWidget>(QStringLiteral("diffuse glow"), QStringLiteral("m_pLevel"),
                                                            128, glow, 1, 77));
        KLHighPassProcessing::Params highPass;
        // The slider counts tenths: radius 80.0 would be 800, but the slider ends at 500, which is
        // 50.0. Likewise 50 before SetValue stands for 5.0 and the edit to 123 for 12.3.
        highPass.radius = 80.0;
        highPass.opacity = 40;
        rows.push_back(RecordWidgetRow<KLHighPassWidget>(QStringLiteral("high pass"), QStringLiteral("m_pRadiusSldr"),
                                                         50, highPass, 500, 123));
        KLSharpenProcessing::Params sharpen;
        // A value within the control's limits, the case where the control shows exactly what was
        // stored.
        sharpen.radius = 40;
        rows.push_back(RecordWidgetRow<KLSharpenWidget>(QStringLiteral("sharpen"), QStringLiteral("m_pSpin"), 0,
                                                        sharpen, 40, 55));
        KLSmoothenProcessing::Params smoothen;
        // Stored 255 against a control that ends at 100.
        smoothen.radius = 255;
        rows.push_back(RecordWidgetRow<KLSmoothenWidget>(QStringLiteral("smoothen"), QStringLiteral("m_pSpin"), 0,
                                                         smoothen, 100, 3));
        KLVignetteProcessing::Params vignette;
        // Stored 20000 against a control that ends at 10000 while no image has set a limit; the
        // colour travels in the bytes.
        vignette.radius = 20000;
        vignette.color = Qt::darkBlue;
        rows.push_back(RecordWidgetRow<KLVignetteWidget>(QStringLiteral("vignette"), QStringLiteral("m_pRadius"), 10,
                                                         vignette, 10000, 77));
        KLAddNoiseProcessing::Params noise;
        // The one negative value of the table, shown as 0. Distribution 1 is the Gaussian button,
        // as noiseTypeSwitchedOnce shows.
        noise.amount = -3;
        noise.distribution = 1;
        rows.push_back(RecordWidgetRow<KLAddNoiseWidget>(QStringLiteral("add noise"), QStringLiteral("m_pAmount"), 0,
                                                         noise, 0, 35));
        return rows;
    }();
    return kinds;
}

} // namespace FilterRecordWidgetsTest
using namespace FilterRecordWidgetsTest;

// The widgets are made anew inside the test functions and share just the fixture, so the tests do
// not depend on one another's values.
class tst_FilterRecordWidgets : public QObject
{
    Q_OBJECT
private slots:
    // The fixture has to stand before the first widget is made, and it then serves the whole
    // class.
    void initTestCase() { m_fixture = std::make_unique<FilterWidgetFixture>(); }
    void cleanupTestCase() { m_fixture.reset(); }

    // The column carries an index into the table, so the struct with its functions need not be a
    // type Qt Test can store.
    void valuesAndSignals_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(RecordWidgetKinds().size()); ++i)
            QTest::newRow(qPrintable(RecordWidgetKinds()[size_t(i)].name)) << i;
    }

    // The steps build on one another: the form's first value can be read only before SetValue, and
    // the edit starts from the stored record. SignalOrder connects through a receiver that dies
    // when it returns, so signals of one step are not counted in the next.
    void valuesAndSignals()
    {
        QFETCH(int, kind);
        const RecordWidgetKind& s = RecordWidgetKinds()[size_t(kind)];
        std::unique_ptr<KLFilterRecordWidget> widget(s.make());
        // The form's value until SetValue, the record's defaults meanwhile.
        QCOMPARE(FilterRecordTest::Shown(widget.get(), s.control), s.before);
        QCOMPARE(s.record(widget.get()), s.defaults);

        // SetValue is silent and keeps the whole record.
        QCOMPARE(FilterRecordTest::SignalOrder(*widget, [&] { s.setStored(widget.get()); }), QStringList());
        // For smoothen this is 100 while the record still holds 255.
        QCOMPARE(FilterRecordTest::Shown(widget.get(), s.control), s.shown);
        // A widget that read its controls back after SetValue would fail here: box blur would
        // return 300 in place of 999.
        QCOMPARE(s.record(widget.get()), s.stored);

        // One edit: the three signals once each, in order.
        QCOMPARE(FilterRecordTest::SignalOrder(*widget,
                                     [&] {
                                         // Setting the property works for sliders and spin boxes
                                         // alike, without knowing the class. The control exists at
                                         // this point: without it Shown would have given the least
                                         // int and the first comparison would have ended the test.
                                         widget->findChild<QWidget*>(s.control)->setProperty("value", s.edited);
                                     }),
                 FilterRecordTest::EditOrder);
        // The bytes show that the edit reached the record, the next line that the control kept the
        // edited value.
        QVERIFY(s.record(widget.get()) != s.stored);
        QCOMPARE(FilterRecordTest::Shown(widget.get(), s.control), s.edited);

        // Reset: the record's defaults, announced as an edit.
        QCOMPARE(FilterRecordTest::SignalOrder(*widget, [&] { widget->Reset(); }), FilterRecordTest::EditOrder);
        QCOMPARE(s.record(widget.get()), s.defaults);
    }

    // One click changes two radio buttons, one going on and the other off. A widget that treated
    // both changes as edits would list the three signals twice, and the comparison with EditOrder
    // would fail.
    void noiseTypeSwitchedOnce()
    {
        KLAddNoiseWidget widget(true);
        // Brings the form to the record's defaults first; until SetValue the controls may show
        // values of their own.
        widget.SetValue(KLAddNoiseProcessing::Params());
        auto* gaussian = widget.findChild<QRadioButton*>(QStringLiteral("m_pGaussian"));
        QCOMPARE(FilterRecordTest::SignalOrder(widget, [gaussian] { gaussian->click(); }), FilterRecordTest::EditOrder);
        QCOMPARE(widget.GetValue().distribution, 1);
        auto* uniform = widget.findChild<QRadioButton*>(QStringLiteral("m_pUniform"));
        QCOMPARE(FilterRecordTest::SignalOrder(widget, [uniform] { uniform->click(); }), FilterRecordTest::EditOrder);
        QCOMPARE(widget.GetValue().distribution, 0);
        auto* keep = widget.findChild<QWidget*>(QStringLiteral("m_pKeepAlpha"));
        // Counts as an edit because the box is checked by default, which the last check of this
        // test confirms.
        QCOMPARE(FilterRecordTest::SignalOrder(widget, [keep] { keep->setProperty("checked", false); }), FilterRecordTest::EditOrder);
        QCOMPARE(widget.GetValue().keepAlpha, false);
        // keepAlpha is false here, so Reset has to check the box again.
        widget.Reset();
        QVERIFY(uniform->isChecked());
        QVERIFY(widget.findChild<QAbstractButton*>(QStringLiteral("m_pKeepAlpha"))->isChecked());
    }

    // Spin box, slider and record hold one radius, the slider in whole tenths. A change in one
    // control moves the other, and that must neither echo as a second edit nor leave the two
    // apart.
    void highPassTenths()
    {
        KLHighPassWidget widget(true);
        widget.SetValue(KLHighPassProcessing::Params());
        auto* spin = widget.findChild<QDoubleSpinBox*>(QStringLiteral("m_pRadiusSpn"));
        auto* slider = widget.findChild<QSlider*>(QStringLiteral("m_pRadiusSldr"));
        // 2.34 ends as 23 on the slider and as 2.3 in both the record and the spin box, which
        // corrects its own text. Two controls move, but one edit is announced.
        QCOMPARE(FilterRecordTest::SignalOrder(widget, [spin] { spin->setValue(2.34); }), FilterRecordTest::EditOrder);
        QCOMPARE(widget.GetValue().radius, 2.3);
        QCOMPARE(slider->value(), 23);
        QCOMPARE(spin->value(), 2.3);
        // The spin box at 0 takes the slider to its minimum, radius 0.1.
        spin->setValue(0.0);
        QCOMPARE(slider->value(), 1);
        QCOMPARE(widget.GetValue().radius, 0.1);
        auto* mode = widget.findChild<QComboBox*>(QStringLiteral("m_pBlendCombo"));
        // Four entries, so index 3 below is the last one; the record's mode takes the index.
        QCOMPARE(mode->count(), 4);
        QCOMPARE(FilterRecordTest::SignalOrder(widget, [mode] { mode->setCurrentIndex(3); }), FilterRecordTest::EditOrder);
        QCOMPARE(widget.GetValue().mode, 3);
    }

    // The blurred image is computed once per radius: a mode change only
    // composes (the short progress range), ClearData forgets it.
    void highPassCache()
    {
        KLHighPassWidget widget(true);
        widget.SetValue(KLHighPassProcessing::Params());
        QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
        // The range a run reports tells which path it took, since the image itself would not show
        // whether the blur was reused.
        QSignalSpy ranges(&widget, &KLFilterWidgetBase::ProgressRangeChanged);
        // Looks through the ranges collected so far for one whose second argument, the maximum, is
        // 2: the sign of a run that composed without blurring.
        const auto composedOnly = [&ranges] {
            for (const QList<QVariant>& range : ranges)
                if (range.at(1).toInt() == 2)
                    return true;
            return false;
        };
        const RecordWidgetImage source = FilterWidgetFixture::Filled(40, 30, 0xFF405060u);
        widget.SetImage(source, RecordWidgetImage(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        // ImageReady may come before the range, because progress reaches the widget through queued
        // connections; hence a retrying check and not a plain one.
        QTRY_VERIFY(!ranges.isEmpty());
        // Nothing is cached yet, so this run has to blur. It also proves that a blurring run of
        // this image does not itself report a maximum of 2, on which the next check relies.
        QVERIFY(!composedOnly());
        // Changes the mode and leaves the radius, so the cached blur still fits. The spy need not
        // be emptied first: the ranges it holds were just shown to contain no maximum of 2.
        widget.findChild<QComboBox*>(QStringLiteral("m_pBlendCombo"))->setCurrentIndex(0);
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY(composedOnly());
        widget.ClearData();
        // Drops the short range of the mode change, which composedOnly would otherwise still find.
        ranges.clear();
        // Same source and same radius as at the start: a blur that had survived ClearData would be
        // reused and show the short range.
        widget.SetImage(source, RecordWidgetImage(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        QTRY_VERIFY(!ranges.isEmpty());
        QVERIFY(!composedOnly());
    }

    // The maxima are twice the image's diagonal as a whole number, the radii a twentieth of width
    // plus height. For 3000 x 2000 the diagonal is 3605.55, giving 7211, and 5000 / 20 gives 250.
    // For 10 x 10 the diagonal is 14.14, giving 28, and 20 / 20 gives 1.
    void vignetteLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("radius");
        QTest::newRow("3000 x 2000") << QSize(3000, 2000) << 7211 << 250;
        QTest::newRow("10 x 10") << QSize(10, 10) << 28 << 1;
        // Twice the diagonal would be about 40000, so the upper limit of 10000 applies; 20100 / 20
        // gives a radius of 1005, well under it.
        QTest::newRow("20000 x 100") << QSize(20000, 100) << 10000 << 1005;
    }

    // A new source limits the radius and, while the reset flag is set, puts
    // the image's defaults back as a user's edit; with the flag cleared the
    // values stay.
    void vignetteLimits()
    {
        QFETCH(QSize, size);
        QFETCH(int, maximum);
        QFETCH(int, radius);
        KLVignetteWidget widget(true);
        KLVignetteProcessing::Params stored;
        // Radius 7 and amount 30 differ from the defaults expected in all three rows, so values
        // that were kept and values that were reset cannot be mistaken for each other.
        stored.radius = 7;
        stored.amount = 30;
        widget.SetValue(stored);
        // No computation: the limits come before it.
        widget.CancelProcessing();
        // Created after SetValue and before the image, so it counts what SetImage announces.
        QSignalSpy value(&widget, &KLFilterRecordWidget::ValueChanged);
        const RecordWidgetImage source = FilterWidgetFixture::Filled(size.width(), size.height(), 0xFF808080u);
        widget.SetImage(source, RecordWidgetImage(), QPoint(), QRect());
        auto* spin = widget.findChild<QSpinBox*>(QStringLiteral("m_pRadius"));
        // Slider and spin box have to get the same limit, or one could hold a radius the other
        // cannot show.
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(widget.findChild<QSlider*>(QStringLiteral("m_pRadiusSldr"))->maximum(), maximum);
        QCOMPARE(widget.GetValue().radius, radius);
        // 100 in place of the stored 30: the whole record went back to its defaults, not just the
        // radius tied to the image's size.
        QCOMPARE(widget.GetValue().amount, 100);
        // Asks that the defaults were announced, not how often.
        QVERIFY(value.count() >= 1);

        // The first SetImage replaced the stored values, so they are set again. The flag has to be
        // cleared before the next SetImage, which reads it.
        widget.SetValue(stored);
        widget.UnsetResetFlag();
        value.clear();
        widget.SetImage(source, RecordWidgetImage(), QPoint(), QRect());
        // 7 lies below the smallest maximum of the rows, 28, so the new limits leave it alone too.
        QCOMPARE(widget.GetValue().radius, 7);
        QCOMPARE(widget.GetValue().amount, 30);
        QCOMPARE(value.count(), 0);
        // Reset sets the flag again, after which a new image may bring its own defaults once more.
        widget.Reset();
        QVERIFY(widget.IsResetFlag());
    }

    // The first column lists steps played on the open dialog, separated by spaces. Browsing is one
    // edit; rejecting afterwards restores the old colour by a second one, hence 2, while accepting
    // the browsed colour adds none, hence 1. Without browsing nothing changes and no edit is sent.
    void glowColourDialog_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("edits");
        QTest::addColumn<bool>("changed");
        QTest::newRow("browse then cancel") << QStringLiteral("browse reject") << 2 << false;
        QTest::newRow("browse then accept the same") << QStringLiteral("browse accept") << 1 << true;
        QTest::newRow("cancel at once") << QStringLiteral("reject") << 0 << false;
        QTest::newRow("accept the colour it had") << QStringLiteral("accept") << 0 << false;
    }

    // Browsing follows in the record and the preview; cancelling restores.
    void glowColourDialog()
    {
        QFETCH(QString, how);
        QFETCH(int, edits);
        QFETCH(bool, changed);
        KLDiffuseGlowWidget widget(true);
        widget.SetValue(KLDiffuseGlowProcessing::Params());
        auto* button = widget.findChild<QPushButton*>(QStringLiteral("m_pGlowColor"));
        QCOMPARE(FilterRecordTest::IconPixel(button, 1, 1), QColor(Qt::white));
        QSignalSpy value(&widget, &KLFilterRecordWidget::ValueChanged);
        QString title;
        // Differs from the default white, so browsing to it is a real change.
        const QColor chosen(12, 34, 56);
        // The steps are passed as a callback because a click that opens a modal dialog may not
        // return until the dialog is closed.
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([button] { button->click(); }, [&](KLColorDlg* dialog) {
            title = dialog->windowTitle();
            for (const QString& step : how.split(QLatin1Char(' ')))
            {
                // Browsing changes the colour and leaves the dialog open, so each list of steps
                // has to end in accept or reject.
                if (step == QLatin1String("browse"))
                    dialog->GetColorDlg()->setCurrentColor(chosen);
                else if (step == QLatin1String("accept"))
                    dialog->Accept();
                else
                    dialog->Reject();
            }
        }));
        // The title was copied inside the callback, while the dialog was certain to exist.
        QCOMPARE(title, QStringLiteral("Select a color"));
        QCOMPARE(value.count(), edits);
        // Record and button icon are both held against this colour, so an icon left on the browsed
        // colour after a cancel would fail.
        const QColor expected = changed ? chosen : QColor(Qt::white);
        QCOMPARE(widget.GetValue().glowColor, expected);
        QCOMPARE(FilterRecordTest::IconPixel(button, 1, 1), expected);
    }

    // One row in three changes the colour: accepted and different. The cancelled row picks another
    // colour too and still expects no edit.
    void vignetteColourDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("other");
        QTest::newRow("another colour accepted") << true << true;
        QTest::newRow("the same colour accepted") << true << false;
        QTest::newRow("cancelled") << false << true;
    }

    void vignetteColourDialog()
    {
        QFETCH(bool, accept);
        QFETCH(bool, other);
        KLVignetteWidget widget(true);
        widget.SetValue(KLVignetteProcessing::Params());
        auto* button = widget.findChild<QPushButton*>(QStringLiteral("m_pColor"));
        QSignalSpy value(&widget, &KLFilterRecordWidget::ValueChanged);
        // Black is the colour of the default record, so it serves as the same colour.
        const QColor chosen = other ? QColor(200, 10, 10) : QColor(Qt::black);
        QString title;
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([button] { button->click(); }, [&](KLColorDlg* dialog) {
            title = dialog->windowTitle();
            dialog->SetCurrentColor(chosen);
            if (accept)
                dialog->Accept();
            else
                dialog->Reject();
        }));
        QCOMPARE(title, QStringLiteral("Choose a color"));
        const bool takes = accept && other;
        // The cancelled row expects 0 although the dialog had another colour set. So this widget
        // takes the colour on acceptance, unlike the glow widget, which follows while the user
        // browses.
        QCOMPARE(value.count(), takes ? 1 : 0);
        QCOMPARE(widget.GetValue().color, takes ? chosen : QColor(Qt::black));
        QCOMPARE(FilterRecordTest::IconPixel(button, 1, 1), takes ? chosen : QColor(Qt::black));
    }

    // Each string selects a branch in preview. The vignette is its final else, so a new row
    // without a branch of its own would run as a vignette.
    void preview_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("box blur") << QStringLiteral("box");
        QTest::newRow("diffuse glow") << QStringLiteral("glow");
        QTest::newRow("high pass") << QStringLiteral("high pass");
        QTest::newRow("sharpen") << QStringLiteral("sharpen");
        QTest::newRow("smoothen") << QStringLiteral("smoothen");
        QTest::newRow("vignette") << QStringLiteral("vignette");
    }

    // The preview is the filter's processing of the record.
    void preview()
    {
        QFETCH(QString, filter);
        RecordWidgetImage source{60u, 40u};
        // One pixel in five of each row is light, the others follow x and y. This gives hard edges
        // and slopes for the filters to work on. x * 4 reaches 236 and y * 6 reaches 234, so
        // neither runs over its byte.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                source.SetColor(x, y, KLRGBA32i((x * 7 + y * 3) % 5 == 0 ? 0xFFF0F0F0u : 0xFF000000u | quint32(x * 4) << 8 | quint32(y * 6)));
        // Used by the reference runs alone. stop stays false, so they run to their end.
        QReadWriteLock guard;
        bool stop = false;
        std::unique_ptr<KLFilterRecordWidget> widget;
        RecordWidgetImage expected;
        if (filter == QLatin1String("box"))
        {
            // One object feeds both sides: SetValue takes the filter values from the data, and the
            // reference run takes the same data with its source.
            auto* w = new KLBoxBlurWidget(true);
            KLBoxBlurProcessing::BlurData data;
            data.source = source;
            data.radius = 3;
            w->SetValue(data);
            widget.reset(w);
            // Computed directly in the test, before the widget is given its image.
            expected = KLBoxBlurProcessing(guard, stop).run(data);
        }
        else if (filter == QLatin1String("glow"))
        {
            auto* w = new KLDiffuseGlowWidget(true);
            KLDiffuseGlowProcessing::DiffuseGlowData data;
            data.source = source;
            data.radius = 2;
            data.level = 100;
            w->SetValue(data);
            widget.reset(w);
            expected = KLDiffuseGlowProcessing(guard, stop).run(data);
        }
        else if (filter == QLatin1String("high pass"))
        {
            auto* w = new KLHighPassWidget(true);
            KLHighPassProcessing::HighPassData data;
            data.source = source;
            data.radius = 1.5;
            w->SetValue(data);
            widget.reset(w);
            // High pass needs a cache beside the guard and the stop flag: a lock, the radius it
            // was made for and the blurred image. Radius -1 matches no radius asked for, so the
            // reference run blurs afresh.
            QReadWriteLock cacheLock;
            double cachedRadius = -1.0;
            RecordWidgetImage cached;
            expected = KLHighPassProcessing(guard, stop, cacheLock, cachedRadius, cached).run(data);
        }
        else if (filter == QLatin1String("sharpen"))
        {
            auto* w = new KLSharpenWidget(true);
            KLSharpenProcessing::SharpenData data;
            data.source = source;
            data.radius = 60;
            w->SetValue(data);
            widget.reset(w);
            expected = KLSharpenProcessing(guard, stop).run(data);
        }
        else if (filter == QLatin1String("smoothen"))
        {
            auto* w = new KLSmoothenWidget(true);
            KLSmoothenProcessing::SmoothenData data;
            data.source = source;
            data.radius = 90;
            w->SetValue(data);
            widget.reset(w);
            expected = KLSmoothenProcessing(guard, stop).run(data);
        }
        else
        {
            auto* w = new KLVignetteWidget(true);
            KLVignetteProcessing::VignetteData data;
            data.source = source;
            data.radius = 12;
            data.amount = 80;
            w->SetValue(data);
            // Without this, SetImage would replace radius 12 and amount 80 by the image's
            // defaults, for 60 x 40 a radius of 5 and an amount of 100, and the preview would
            // differ from the reference.
            w->UnsetResetFlag();
            widget.reset(w);
            expected = KLVignetteProcessing(guard, stop).run(data);
        }
        // Made before SetImage, which starts the computation.
        QSignalSpy ready(widget.get(), &KLFilterWidgetBase::ImageReady);
        widget->SetImage(source, RecordWidgetImage(), QPoint(), QRect());
        QVERIFY(ready.wait(10000));
        // Compares the pixels themselves, so the values, the source and the run of the widget all
        // have to agree with the reference.
        QCOMPARE(ImageOperationTest::Pixels(widget->GetProcessingResult()), ImageOperationTest::Pixels(expected));
    }

private:
    // Held by pointer, so that its life runs from initTestCase to cleanupTestCase and not with the
    // test object.
    std::unique_ptr<FilterWidgetFixture> m_fixture;
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output is included after it.
VARNEX_TEST_MAIN(tst_FilterRecordWidgets)
#include "tst_filterrecordwidgets.moc"
