// The drop shadow, inner shadow and refine selection settings widgets: one
// table over the three (SetValue silent, every control storing its field with
// the three change signals in order, Reset to the defaults), then the shadows'
// distance limit, colour dialog, previews and inner mask, and the refine
// widget's shield colour, view modes and feather bounds.
#include "FilterRecordWidgetSupport.h"
#include "FilterWidgetFixture.h"
#include "KLColorDlg.h"
#include "KLDropShadowWidget.h"
#include "KLInnerShadowWidget.h"
#include "ModalWidgetSupport.h"
#include "VNRefineSelectionWidget.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

// Named, not anonymous: the test class's members and lambdas hold these types.
namespace ShadowRefineWidgetsTest
{
using ShadowPanelImage = KLFilterWidget::Image;

// One control of a widget: its object name, the property the user changes,
// the new value, and what the record then holds (as the record's bytes).
struct ShadowPanelControl
{
    // Looked up with findChild, so it must match the object name in the form exactly.
    QString name;
    // Set through setProperty. A name the control lacks would only create a dynamic property,
    // which changes nothing in the form, and the row would fail for want of signals.
    const char* property;
    int value;
    // The whole record after the edit, not just the changed field, so an edit that also disturbs
    // another field is caught.
    QByteArray record;
};

// Hides the widget and record types behind functions on QWidget, so that one test body serves the
// three widgets. The functions cast without checking: pass them only a widget that came from make
// of the same row.
struct ShadowPanelKind
{
    QString name;
    // Gives a new widget without a parent; the caller owns it.
    std::function<QWidget*()> make;
    std::function<QByteArray(QWidget*)> record;
    // The change signals of the widget during an action, in order.
    std::function<QStringList(QWidget*, const std::function<void()>&)> signalOrder;
    // Applies the stored record through SetValue, which the test expects to send no signals.
    std::function<void(QWidget*)> setStored;
    QByteArray defaults;
    QByteArray stored;
    // What the controls show after SetValue of the stored record.
    QVector<QPair<QString, int>> shown;
    // Run from first to last on one widget, each expecting the edits before it to be still in
    // place.
    QVector<ShadowPanelControl> controls;
};

template <class Widget, class Params>
ShadowPanelKind ShadowPanelRow(const QString& name, const Params& stored, QVector<QPair<QString, int>> shown,
                               const std::function<QVector<ShadowPanelControl>(const Params&)>& controls)
{
    // The braces fill the fields of ShadowPanelKind by position, so a field added or moved there
    // must be added or moved here as well. The default record comes from a default-constructed
    // Params, which ties the widget's initial state and its reset to the defaults of the
    // processing.
    return ShadowPanelKind{name,
                           []() -> QWidget* {
                               // The refine widget is built with an argument and the shadow
                               // widgets without one. The branch is chosen at compile time, so the
                               // constructor call that does not fit a type is never compiled for
                               // it.
                               if constexpr (std::is_same<Widget, VNRefineSelectionWidget>::value)
                                   return new Widget(true);
                               else
                                   return new Widget();
                           },
                           [](QWidget* w) { return FilterRecordTest::Bytes(static_cast<Widget*>(w)->GetValue()); },
                           [](QWidget* w, const std::function<void()>& action) {
                               // Downcasts from QWidget to the concrete type, as the neighbouring
                               // lambdas do, because the helper works on the widget's own signals.
                               return FilterRecordTest::SignalOrder(*static_cast<Widget*>(w), action);
                           },
                           [stored](QWidget* w) { static_cast<Widget*>(w)->SetValue(stored); },
                           FilterRecordTest::Bytes(Params()),
                           FilterRecordTest::Bytes(stored),
                           shown,
                           controls(stored)};
}

// The shadow controls edited one after the other from the stored record.
template <class Params>
QVector<ShadowPanelControl> ShadowPanelShadowControls(const Params& stored)
{
    // The copy p gathers the edits, so each expected record includes the ones before it. The third
    // one holds angle -90, opacity 33 and distance 44, while size and blend mode are still the
    // stored ones. Reordering the entries means recomputing the records in the new order.
    QVector<ShadowPanelControl> controls;
    Params p = stored;
    // The new values differ from the stored 10, 50, 7 and 3 and from both stored blend modes,
    // since a control set to the value it already shows would send nothing.
    p.angle = -90;
    controls.push_back({QStringLiteral("m_pAngleSpn"), "value", -90, FilterRecordTest::Bytes(p)});
    p.opacity = 33;
    controls.push_back({QStringLiteral("m_pOpacitySpn"), "value", 33, FilterRecordTest::Bytes(p)});
    p.distance = 44;
    controls.push_back({QStringLiteral("m_pDistanceSpn"), "value", 44, FilterRecordTest::Bytes(p)});
    p.size = 55;
    controls.push_back({QStringLiteral("m_pSizeSpn"), "value", 55, FilterRecordTest::Bytes(p)});
    // The combo's index is itself the stored number: choosing entry 12 must put 12 into the
    // record.
    p.blendMode = 12;
    controls.push_back({QStringLiteral("m_pBlendCombo"), "currentIndex", 12, FilterRecordTest::Bytes(p)});
    return controls;
}

const std::vector<ShadowPanelKind>& ShadowPanelKinds()
{
    // Built on the first call and kept until the program ends, so the tests can hold references to
    // rows. The setter lambdas copy their stored record, because the records below are locals of
    // this builder and are gone when it returns.
    static const std::vector<ShadowPanelKind> kinds = [] {
        std::vector<ShadowPanelKind> rows;
        // Shared by both shadow rows, so the two records below must agree in angle, opacity,
        // distance and size.
        const QVector<QPair<QString, int>> shadowShown{{QStringLiteral("m_pAngleSpn"), 10},
                                                       {QStringLiteral("m_pAngleSldr"), 10},
                                                       {QStringLiteral("m_pOpacitySpn"), 50},
                                                       {QStringLiteral("m_pOpacitySldr"), 50},
                                                       {QStringLiteral("m_pDistanceSpn"), 7},
                                                       {QStringLiteral("m_pSizeSpn"), 3},
                                                       {QStringLiteral("m_pSizeSldr"), 3}};
        KLDropShadowProcessing::Params drop;
        drop.angle = 10;
        drop.color = QColor(10, 20, 30, 255);
        drop.opacity = 50;
        drop.distance = 7;
        // No control in the table stands for the spread, nor for the inner shadow's choke. They
        // are given values so that the comparison of whole records shows they survive SetValue and
        // the edits of other fields.
        drop.spread = 9;
        drop.size = 3;
        drop.blendMode = 4;
        rows.push_back(ShadowPanelRow<KLDropShadowWidget>(QStringLiteral("drop shadow"), drop, shadowShown,
                                                          &ShadowPanelShadowControls<KLDropShadowProcessing::Params>));
        KLInnerShadowProcessing::Params inner;
        inner.angle = 10;
        inner.color = QColor(200, 20, 30, 255);
        inner.opacity = 50;
        inner.distance = 7;
        inner.choke = 6;
        inner.size = 3;
        inner.blendMode = 2;
        rows.push_back(ShadowPanelRow<KLInnerShadowWidget>(
            QStringLiteral("inner shadow"), inner, shadowShown,
            &ShadowPanelShadowControls<KLInnerShadowProcessing::Params>));
        // Params is written out in this call because a lambda cannot be matched to the
        // std::function parameter to deduce it. The stored feather of 12.5 is shown as 12 by the
        // spin box and the slider, yet the record must give 12.5 back.
        VNRefineSelectionProcessing::Params refine;
        refine.feather = 12.5;
        refine.shiftEdge = -40;
        rows.push_back(ShadowPanelRow<VNRefineSelectionWidget, VNRefineSelectionProcessing::Params>(
            QStringLiteral("refine selection"), refine,
            {{QStringLiteral("m_pRadiusSpn"), 12},
             {QStringLiteral("m_pRadiusSldr"), 12},
             {QStringLiteral("m_pShiftEdge"), -40},
             {QStringLiteral("m_pRadiusSldr_2"), -40}},
            [](const VNRefineSelectionProcessing::Params& stored) {
                VNRefineSelectionProcessing::Params p = stored;
                QVector<ShadowPanelControl> controls;
                p.feather = 300.0;
                controls.push_back({QStringLiteral("m_pRadiusSpn"), "value", 300, FilterRecordTest::Bytes(p)});
                // Despite its name, m_pRadiusSldr_2 goes with the edge shift: it shows -40
                // together with m_pShiftEdge, and moving it to 25 changes shiftEdge while the
                // feather stays at 300 from the edit before.
                p.shiftEdge = 25;
                controls.push_back({QStringLiteral("m_pRadiusSldr_2"), "value", 25, FilterRecordTest::Bytes(p)});
                return controls;
            }));
        return rows;
    }();
    return kinds;
}

// A 40 x 30 source: opaque in its middle, transparent around.
ShadowPanelImage ShadowPanelSource()
{
    ShadowPanelImage source = FilterWidgetFixture::Filled(40, 30, 0x00000000u);
    // The opaque block spans x 10 to 29 and y 10 to 19, which leaves a transparent margin of 10
    // pixels on each side for a shadow to fall into.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            source.SetColor(x, y, KLRGBA32i(0xFF336699u));
    return source;
}
} // namespace ShadowRefineWidgetsTest
using namespace ShadowRefineWidgetsTest;

// The tests share one fixture and otherwise build their own widgets, so a test may change controls
// and colours freely. Table tests pair with the slot of the same name ending in _data; a widget
// made for a row is destroyed when that row ends.
class tst_ShadowRefineWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_fixture = std::make_unique<FilterWidgetFixture>(); }
    // Ends the fixture right after the last test instead of leaving it to the destruction of the
    // test object.
    void cleanupTestCase() { m_fixture.reset(); }

    void valuesAndSignals_data()
    {
        // The rows carry an index, as a column type has to be known to Qt's meta-type system and
        // ShadowPanelKind is not declared to it.
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(ShadowPanelKinds().size()); ++i)
            QTest::newRow(qPrintable(ShadowPanelKinds()[size_t(i)].name)) << i;
    }

    void valuesAndSignals()
    {
        QFETCH(int, kind);
        const ShadowPanelKind& s = ShadowPanelKinds()[size_t(kind)];
        // Takes ownership of the new widget, so it is also freed when a failed check returns
        // early.
        std::unique_ptr<QWidget> widget(s.make());
        QCOMPARE(s.record(widget.get()), s.defaults);

        // SetValue shows the record and is silent.
        QCOMPARE(s.signalOrder(widget.get(), [&] { s.setStored(widget.get()); }), QStringList());
        QCOMPARE(s.record(widget.get()), s.stored);
        for (const auto& shown : s.shown)
            QVERIFY2(FilterRecordTest::Shown(widget.get(), shown.first) == shown.second, qPrintable(shown.first));

        // Each control: its field, the three signals once each, in order.
        for (const ShadowPanelControl& control : s.controls)
        {
            // A missing name stops the test with that name in the message, before the null pointer
            // is used.
            QWidget* child = widget->findChild<QWidget*>(control.name);
            QVERIFY2(child, qPrintable(control.name));
            // Setting the property goes through the control's own setter, so its change signal
            // reaches the widget as after user input. The control's partner may follow, but the
            // three signals must come only once.
            QCOMPARE(s.signalOrder(widget.get(), [&] { child->setProperty(control.property, control.value); }),
                     FilterRecordTest::EditOrder);
            QCOMPARE(s.record(widget.get()), control.record);
        }

        // Reset: the defaults, announced as an edit.
        QCOMPARE(s.signalOrder(widget.get(), [&] { static_cast<KLOperationWidget*>(widget.get())->Reset(); }),
                 FilterRecordTest::EditOrder);
        QCOMPARE(s.record(widget.get()), s.defaults);
    }

    void shadowDistanceLimit_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("maximum");
        // sqrt(800 * 800 + 600 * 600) = sqrt(1000000) = 1000, a diagonal without rounding.
        QTest::newRow("drop, 800 x 600") << false << QSize(800, 600) << 1000;
        QTest::newRow("inner, 800 x 600") << true << QSize(800, 600) << 1000;
        // A size of -1 x -1 stands for no canvas. The limit then comes from the 30 x 40 source of
        // the test: sqrt(900 + 1600) = 50.
        QTest::newRow("drop, canvas unset") << false << QSize(-1, -1) << 50;
        QTest::newRow("inner, canvas unset") << true << QSize(-1, -1) << 50;
    }

    // The distance ends at the canvas diagonal, or the source's without a
    // canvas size.
    void shadowDistanceLimit()
    {
        QFETCH(bool, inner);
        QFETCH(QSize, canvas);
        QFETCH(int, maximum);
        std::unique_ptr<KLShadowWidgetBase> widget;
        if (inner)
            widget.reset(new KLInnerShadowWidget());
        else
            widget.reset(new KLDropShadowWidget());
        QSignalSpy ready(widget.get(), &KLFilterWidgetBase::ImageReady);
        // The canvas size is in place before the image arrives, and the limit is read only after
        // both calls.
        widget->SetCanvasSize(canvas);
        widget->SetImage(FilterWidgetFixture::Filled(30, 40, 0xFF000000u), ShadowPanelImage(), QPoint(), QRect());
        auto* spin = widget->findChild<QSpinBox*>(QStringLiteral("m_pDistanceSpn"));
        auto* slider = widget->findChild<QSlider*>(QStringLiteral("m_pDistanceSldr"));
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(slider->maximum(), maximum);
        // A number past the end is held at the limit: with 1000, asking for 1500 gives 1000.
        spin->setValue(maximum + 500);
        QCOMPARE(spin->value(), maximum);
        // Lets the preview started by SetImage announce itself before the widget is destroyed at
        // the end of the test.
        QVERIFY(ready.wait(10000));
    }

    void shadowColor_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::newRow("drop") << false;
        QTest::newRow("inner") << true;
    }

    // Live picks are previewed as edits; Cancel puts the colour of the
    // opening back, Ok without a change emits nothing.
    void shadowColor()
    {
        QFETCH(bool, inner);
        std::unique_ptr<KLShadowWidgetBase> widget;
        if (inner)
            widget.reset(new KLInnerShadowWidget());
        else
            widget.reset(new KLDropShadowWidget());
        // The two concrete widgets have records of different types, so the getter casts according
        // to the row. It reads the widget afresh at each call, which lets the dialog step see the
        // colour while the dialog is still open.
        const auto colour = [&] {
            return inner ? static_cast<KLInnerShadowWidget*>(widget.get())->GetValue().color
                         : static_cast<KLDropShadowWidget*>(widget.get())->GetValue().color;
        };
        QSignalSpy values(widget.get(), &KLFilterRecordWidget::ValueChanged);
        auto* button = widget->findChild<QPushButton*>(QStringLiteral("m_pColor"));
        // The first function opens the dialog and blocks in it; the second works on the open
        // dialog and closes it. The checks after the call therefore see the state after Cancel.
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([&] { widget->OnColor(); },
                                           [&](KLColorDlg* dialog) {
                                               dialog->GetColorDlg()->setCurrentColor(QColor(255, 0, 0));
                                               dialog->GetColorDlg()->setCurrentColor(QColor(0, 255, 0));
                                               QCOMPARE(colour(), QColor(0, 255, 0));
                                               dialog->Reject();
                                           }));
        QCOMPARE(colour(), QColor(0, 0, 0));
        // Two live picks give two signals, and putting black back on Cancel gives the third.
        QCOMPARE(values.count(), 3);
        QCOMPARE(FilterRecordTest::IconPixel(button, 1, 1), QColor(0, 0, 0));

        // The spy keeps counting across dialogs, so it is emptied before the run that must stay at
        // 0.
        values.clear();
        QVERIFY(ModalWidgetTest::WithModal<KLColorDlg>([&] { widget->OnColor(); }, [](KLColorDlg* dialog) { dialog->Accept(); }));
        QCOMPARE(values.count(), 0);
        QCOMPARE(colour(), QColor(0, 0, 0));
    }

    void shadowPreview_data()
    {
        QTest::addColumn<bool>("inner");
        QTest::newRow("drop") << false;
        QTest::newRow("inner") << true;
    }

    // The preview and its offset are the processing's run on the same data;
    // the inner mask goes with ClearResult.
    void shadowPreview()
    {
        QFETCH(bool, inner);
        const ShadowPanelImage source = ShadowPanelSource();
        // An opaque selection over the whole 40 x 30 image. Its rectangle is handed to the widget
        // and to the processing alike, since a difference in input would show as a difference in
        // pixels.
        const ShadowPanelImage selection = FilterWidgetFixture::Filled(40, 30, 0xFF000000u);
        QReadWriteLock guard;
        bool stop = false;
        if (inner)
        {
            // The branches follow the same steps but cannot share code directly, as the data and
            // result types differ; only the inner shadow has a mask to compare.
            KLInnerShadowWidget widget;
            QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
            widget.SetImage(source, selection, QPoint(), QRect(0, 0, 40, 30));
            QVERIFY(ready.wait(10000));
            KLInnerShadowProcessing::InnerShadowData data;
            // Assigns only the Params part of the data. The source, selection, rectangle and mask
            // type lie outside it and are filled in below; one left out would make the direct run
            // work on other input than the widget.
            static_cast<KLInnerShadowProcessing::Params&>(data) = widget.GetValue();
            data.source = source;
            data.selection = selection;
            data.selectionRect = QRect(0, 0, 40, 30);
            data.maskType = widget.GetMaskType();
            KLInnerShadowProcessing processing(guard, stop);
            const KLInnerShadowProcessing::InnerShadowResult expected = processing.run(data);
            QCOMPARE(ImageOperationTest::Pixels(widget.GetProcessingResult()), ImageOperationTest::Pixels(expected.image));
            QCOMPARE(ImageOperationTest::Pixels(widget.GetInnerMask()), ImageOperationTest::Pixels(expected.innerMask));
            // Two empty masks would also compare equal, so this makes sure that there was
            // something to compare.
            QVERIFY(!widget.GetInnerMask().IsEmpty());
            QCOMPARE(widget.GetOffset(), expected.offset);
            // Comes last because it drops the images that the checks above read.
            widget.ClearResult();
            QVERIFY(widget.GetInnerMask().IsEmpty());
            QVERIFY(widget.GetProcessingResult().IsEmpty());
        }
        else
        {
            KLDropShadowWidget widget;
            QSignalSpy ready(&widget, &KLFilterWidgetBase::ImageReady);
            widget.SetImage(source, selection, QPoint(), QRect(0, 0, 40, 30));
            QVERIFY(ready.wait(10000));
            KLDropShadowProcessing::DropShadowData data;
            // As in the other branch, this sets the settings part alone, and the remaining inputs
            // follow.
            static_cast<KLDropShadowProcessing::Params&>(data) = widget.GetValue();
            data.source = source;
            data.selection = selection;
            data.selectionRect = QRect(0, 0, 40, 30);
            data.maskType = widget.GetMaskType();
            KLDropShadowProcessing processing(guard, stop);
            const KLDropShadowProcessing::DropShadowResult expected = processing.run(data);
            // Checked first, as an empty result on both sides would satisfy the pixel comparison
            // without showing anything.
            QVERIFY(!expected.image.IsEmpty());
            QCOMPARE(ImageOperationTest::Pixels(widget.GetProcessingResult()), ImageOperationTest::Pixels(expected.image));
            QCOMPARE(widget.GetOffset(), expected.offset);
        }
    }

    void refineShield_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QColor>("icon");
        // The icon at a white square of the checkerboard: the shield over
        // white, at alpha 254 when the colour is opaque.
        QTest::newRow("0") << 0 << 0 << QColor(255, 255, 255);
        // 15 percent of 255 is 38.25, stored as 38. Red at that alpha over white leaves 255 - 38 =
        // 217 in green and blue.
        QTest::newRow("15") << 15 << 38 << QColor(255, 217, 217);
        // The colour itself gets alpha 255, but the icon is drawn at 254, which leaves 255 - 254 =
        // 1 of the white in green and blue.
        QTest::newRow("100") << 100 << 255 << QColor(255, 1, 1);
    }

    // The opacity gives the custom colour's alpha and redraws the icon; it
    // emits ShieldColorChanged() and nothing that restarts the preview.
    void refineShield()
    {
        QFETCH(int, opacity);
        QFETCH(int, alpha);
        QFETCH(QColor, icon);
        VNRefineSelectionWidget widget(true);
        // The starting colour already has the alpha of 15 percent, which is why the 15 row needs a
        // detour below.
        QCOMPARE(widget.GetCustomColor(), QColor(255, 0, 0, 38));
        QSignalSpy shield(&widget, &VNRefineSelectionWidget::ShieldColorChanged);
        QSignalSpy values(&widget, &VNRefineSelectionWidget::ValueChanged);
        QSignalSpy data(&widget, &KLOperationWidget::DataChanged);
        auto* spin = widget.findChild<QSpinBox*>(QStringLiteral("m_pOpacity"));
        // A spin box set to the number it shows reports nothing. The 15 row therefore goes to 50
        // first and then back; in the other rows the first call makes the change and the second
        // does nothing.
        spin->setValue(opacity == 15 ? 50 : opacity);
        spin->setValue(opacity);
        QCOMPARE(widget.GetCustomColor(), QColor(255, 0, 0, alpha));
        // At least one, since the number of changes depends on the row: two for 15, by way of 50,
        // and one for the others.
        QVERIFY(shield.count() >= 1);
        QCOMPARE(values.count(), 0);
        QCOMPARE(data.count(), 0);
        const QColor pixel =
            FilterRecordTest::IconPixel(widget.findChild<QPushButton*>(QStringLiteral("m_pCustomMode")), 2, 0);
        QCOMPARE(pixel, icon);
    }

    // One exclusive group: checking a button unchecks the others and emits
    // ModeChanged() once; the record and the preview stay; the custom
    // controls follow the custom mode.
    void refineModes()
    {
        VNRefineSelectionWidget widget(true);
        QCOMPARE(widget.GetMode(), VNRefineSelectionWidget::Standard);
        // These controls are looked up by object name, two of them being labels with the form's
        // default names; renaming them in the form breaks the lookup. They start disabled because
        // the widget opens in the standard mode.
        const QStringList custom{QStringLiteral("label"), QStringLiteral("label_2"), QStringLiteral("m_pCustomColor"),
                                 QStringLiteral("horizontalSlider"), QStringLiteral("m_pOpacity")};
        for (const QString& name : custom)
            QVERIFY2(!widget.findChild<QWidget*>(name)->isEnabled(), qPrintable(name));
        QSignalSpy modes(&widget, &VNRefineSelectionWidget::ModeChanged);
        QSignalSpy values(&widget, &VNRefineSelectionWidget::ValueChanged);
        QSignalSpy data(&widget, &KLOperationWidget::DataChanged);
        // The standard button comes last because it is the one checked at the start. In this order
        // each click lands on an unchecked button and so changes the mode.
        const QVector<QPair<QString, VNRefineSelectionWidget::SelectionMode>> buttons{
            {QStringLiteral("m_pBlackMode"), VNRefineSelectionWidget::BlackShield},
            {QStringLiteral("m_pWhiteMode"), VNRefineSelectionWidget::WhiteShield},
            {QStringLiteral("m_pCustomMode"), VNRefineSelectionWidget::CustomShield},
            {QStringLiteral("m_pStandardMode"), VNRefineSelectionWidget::Standard}};
        for (const auto& button : buttons)
        {
            // Cleared for each button, so the count of 1 belongs to this click alone. The other
            // two spies are not cleared, and their zero at the end covers the four clicks
            // together.
            modes.clear();
            widget.findChild<QPushButton*>(button.first)->click();
            QCOMPARE(modes.count(), 1);
            QCOMPARE(widget.GetMode(), button.second);
            // The group is checked as a whole: the clicked button has to be down and the other
            // three up.
            for (const auto& other : buttons)
                QCOMPARE(widget.findChild<QPushButton*>(other.first)->isChecked(), other.first == button.first);
            for (const QString& name : custom)
                QCOMPARE(widget.findChild<QWidget*>(name)->isEnabled(),
                         button.second == VNRefineSelectionWidget::CustomShield);
        }
        QCOMPARE(values.count(), 0);
        QCOMPARE(data.count(), 0);
        QCOMPARE(widget.GetValue().feather, 0.0);
    }

    void refineFeatherShown_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("shown");
        QTest::newRow("2.7") << 2.7 << 2;
        // NaN cannot be converted to a whole number, so the lower end of the control, 0, is
        // expected. The value 1e300 is held at the upper end, 1000, and -5 at 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("1e300") << 1e300 << 1000;
        QTest::newRow("-5") << -5.0 << 0;
    }

    // The feather shown is the radius cut towards zero within the control's
    // range; the record keeps the radius.
    void refineFeatherShown()
    {
        QFETCH(double, radius);
        QFETCH(int, shown);
        VNRefineSelectionWidget widget(true);
        VNRefineSelectionProcessing::Params params;
        params.feather = radius;
        // Attached before SetValue, so a signal sent while the number is cut to the control's
        // range would be counted.
        QSignalSpy values(&widget, &VNRefineSelectionWidget::ValueChanged);
        widget.SetValue(params);
        QCOMPARE(values.count(), 0);
        QCOMPARE(FilterRecordTest::Shown(&widget, QStringLiteral("m_pRadiusSpn")), shown);
        // NaN differs from itself, so it gets a check of its own instead of the comparison with
        // the given radius.
        if (std::isnan(radius))
            QVERIFY(std::isnan(widget.GetValue().feather));
        else
            QCOMPARE(widget.GetValue().feather, radius);
    }

private:
    // Created in initTestCase and not with the test object. It must last as long as there are
    // widgets, which the tests ensure by keeping theirs in local scope.
    std::unique_ptr<FilterWidgetFixture> m_fixture;
};

// The moc output has to follow the class in this same .cpp, because the class is declared in no
// header that moc would handle separately.
VARNEX_TEST_MAIN(tst_ShadowRefineWidgets)
#include "tst_shadowrefinewidgets.moc"
