// The option bars of the brush-driven tools and the brush panel: each bar's
// form, defaults and the requests it ignores; the clamps; the blend-mode
// list's rules; the keys through the key hook, plain and ambiguous, once
// created and after release; the two-way size link with the pop-up; the
// pop-up's place under its button; a bar destroyed with its pop-up shown.
#include "../../gui/tests/BrushTestSupport.h"
#include "KLBrushSettings.h"
#include "KLCommonComboBox.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "VNBlurToolbar.h"
#include "VNBrushPanel.h"
#include "VNBrushToolbar.h"
#include "VNDodgeToolbar.h"
#include "VNEraserToolbar.h"
#include "VNRedEyeToolbar.h"
#include "VNSpotHealingToolbar.h"
#include "VNStampToolbar.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <functional>
#include <memory>

namespace
{
using BarMaker = std::function<VNBrushToolbarWidget*()>;

// What each bar answers, read through its own getters.
struct BarReading
{
    std::function<int(VNBrushToolbarWidget*)> size;
    std::function<int(VNBrushToolbarWidget*)> opacity; // -1 without
    std::function<int(VNBrushToolbarWidget*)> blend;   // -1 without
};

// Builds readers that take the base pointer and cast it back to Bar without a check, so Bar must
// be the same type the case's maker creates. The two flags say whether the bar has an opacity box
// and a blend list, and a false flag makes that reader answer -1.
template <class Bar>
BarReading BarRead(bool opacity, bool blend)
{
    BarReading reading;
    reading.size = [](VNBrushToolbarWidget* bar) { return static_cast<Bar*>(bar)->GetSize(); };
    reading.opacity = [opacity](VNBrushToolbarWidget* bar) {
        if (!opacity)
            return -1;
        // Matches by name prefix because the bars need not give the box the same full name. With
        // no match value(0) is a null pointer, which the flag check above keeps from being used.
        return bar->findChildren<QSpinBox*>(QRegularExpression(QStringLiteral("^m_pOpacitySp"))).value(0)->value();
    };
    reading.blend = [blend](VNBrushToolbarWidget* bar) {
        return blend ? bar->findChild<KLCommonComboBox*>(QStringLiteral("m_pBlendCombo"))->currentIndex() : -1;
    };
    return reading;
}

// One row's worth of expectations. The maker runs only when a test calls it, so building the whole
// table creates no widget.
struct BarCase
{
    BarMaker make;
    BarReading read;
    QString objectName;
    QString title;
    bool patterns;
};

// The map is built anew on each call and sorted by name, so the rows run from blur to stamp, not
// in the order written here.
QMap<QString, BarCase> BarCases()
{
    QMap<QString, BarCase> cases;
    cases["brush"] = {[] { return new VNBrushToolbar; }, BarRead<VNBrushToolbar>(true, true), "BrushToolBar",
                      "Brush toolbar", true};
    cases["eraser"] = {[] { return new VNEraserToolbar; }, BarRead<VNEraserToolbar>(true, false), "EraserToolBar",
                       "Eraser toolbar", false};
    cases["stamp"] = {[] { return new VNStampToolbar; }, BarRead<VNStampToolbar>(true, true), "StampToolBar",
                      "Stamp toolbar", false};
    cases["blur"] = {[] { return new VNBlurToolbar; }, BarRead<VNBlurToolbar>(true, true), "BlurToolBar",
                     "Blur brush toolbar", true};
    // Two false flags: this bar and the dodge bar must answer -1 for opacity and blend mode before
    // and after every request.
    cases["spot healing"] = {[] { return new VNSpotHealingToolbar; }, BarRead<VNSpotHealingToolbar>(false, false),
                             "SpotHealingToolBar", "Spot healing toolbar", false};
    cases["dodge"] = {[] { return new VNDodgeToolbar; }, BarRead<VNDodgeToolbar>(false, false), "DodgeToolBar",
                      "Dodge brush toolbar", true};
    return cases;
}

// The row name is also the lookup key in BarCases, so each test finds its case with value(bar). A
// name that is not in the map would give a default case with empty functions, which throw when
// called.
void BarRows()
{
    QTest::addColumn<QString>("bar");
    for (const QString& name : BarCases().keys())
        QTest::newRow(qPrintable(name)) << name;
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a twin ending in _data exists. Bars
// are made afresh in each test, but the key hook is one instance shared by all of them. Q_OBJECT
// in a source file needs the moc include at the end.
class tst_BrushToolbars : public QObject
{
    Q_OBJECT
private slots:
    void form_data() { BarRows(); }
    void form()
    {
        QFETCH(QString, bar);
        const BarCase c = BarCases().value(bar);
        std::unique_ptr<VNBrushToolbarWidget> made(c.make());
        QCOMPARE(made->objectName(), c.objectName);
        QCOMPARE(made->windowTitle(), c.title);
        QCOMPARE(made->GetPatterns() != nullptr, c.patterns);
        QVERIFY(made->GetBrushes());
        // The pop-up exists as soon as the bar is made but must stay hidden until its button is
        // checked.
        QVERIFY(made->GetBrushes()->isHidden());
        QVERIFY(made->findChild<QToolButton*>(QStringLiteral("m_pSelectBrushBtn"))->isCheckable());
        QCOMPARE(c.read.size(made.get()), 1);
        // A bar without the control reads -1 and skips the check. The others must start at 100.
        if (c.read.opacity(made.get()) >= 0)
            QCOMPARE(c.read.opacity(made.get()), 100);
    }

    // Size clamped into 1 .. 2500 with one signal; opacity and blend
    // requests reach only the bars that have the control.
    void requests_data() { BarRows(); }
    void requests()
    {
        QFETCH(QString, bar);
        const BarCase c = BarCases().value(bar);
        std::unique_ptr<VNBrushToolbarWidget> made(c.make());
        QSignalSpy sizes(made.get(), &VNBrushToolbarWidget::SizeChanged);
        // The signal must carry the clamped value: a request of 5000 is reported once, as 2500.
        made->SetSize(5000);
        QCOMPARE(c.read.size(made.get()), 2500);
        QCOMPARE(sizes.count(), 1);
        QCOMPARE(sizes.at(0).at(0).toInt(), 2500);
        made->SetSize(0);
        QCOMPARE(c.read.size(made.get()), 1);

        // The reading before the request tells whether the control exists. A negative one means
        // the request must be ignored without harm and the reader must still say -1.
        const int opacityBefore = c.read.opacity(made.get());
        made->SetOpacity(40);
        QCOMPARE(c.read.opacity(made.get()), opacityBefore < 0 ? -1 : 40);

        const int blendBefore = c.read.blend(made.get());
        made->SetBlendMode(3);
        QCOMPARE(c.read.blend(made.get()), blendBefore < 0 ? -1 : 3);
        // Steps on from the mode just set, so 3 becomes 4.
        made->NextBlendMode();
        QCOMPARE(c.read.blend(made.get()), blendBefore < 0 ? -1 : 4);
    }

    // The keys: digits set the opacity, Shift+Alt letters the blend mode,
    // the ambiguous report counts as a plain one, a foreign key does
    // nothing, nothing after release; created twice, the keys exist once.
    void keys_data() { BarRows(); }
    void keys()
    {
        QFETCH(QString, bar);
        const BarCase c = BarCases().value(bar);
        std::unique_ptr<VNBrushToolbarWidget> made(c.make());
        KeloAppKeyHook* hook = KeloAppKeyHook::instance();
        const bool opacity = c.read.opacity(made.get()) >= 0;
        const bool blend = c.read.blend(made.get()) >= 0;
        made->CreateShortcuts();
        made->CreateShortcuts();
        // The count is 24 for every bar, also for those with neither opacity nor blend mode. A
        // second creation that added keys again would give 48.
        QCOMPARE(made->findChildren<KLShortcut*>().size(), 24);

        // Moves the value off its default of 100 first. Otherwise the check of key 0, which also
        // expects 100, would pass even if the key did nothing.
        made->SetOpacity(50);
        hook->TriggerShortcut(QKeySequence(Qt::Key_0));
        QCOMPARE(c.read.opacity(made.get()), opacity ? 100 : -1);
        hook->TriggerShortcut(QKeySequence(Qt::Key_1));
        QCOMPARE(c.read.opacity(made.get()), opacity ? 10 : -1);
        // A digit stands for tens of percent, so 1 gives 10 and 9 gives 90, while 0 gives 100.
        hook->TriggerShortcut(QKeySequence(Qt::Key_9));
        QCOMPARE(c.read.opacity(made.get()), opacity ? 90 : -1);

        hook->TriggerShortcut(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_D));
        QCOMPARE(c.read.blend(made.get()), blend ? 10 : -1);
        hook->TriggerShortcut(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_B));
        QCOMPARE(c.read.blend(made.get()), blend ? 11 : -1);
        // From 11 the first step reaches 12, the last entry, and the second wraps to 0.
        // Shift+Minus then wraps back from 0 to 12.
        hook->TriggerShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Plus));
        QCOMPARE(c.read.blend(made.get()), blend ? 12 : -1);
        hook->TriggerShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Plus));
        QCOMPARE(c.read.blend(made.get()), blend ? 0 : -1);
        hook->TriggerShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Minus));
        QCOMPARE(c.read.blend(made.get()), blend ? 12 : -1);
        // Emitted on the hook directly, so the bar's own handling of the signal is tested. M
        // selects entry 1, which differs from the current 12 and so shows that the key was taken.
        emit hook->ShortcutActivatedAmbiguously(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M), 0);
        QCOMPARE(c.read.blend(made.get()), blend ? 1 : -1);
        emit hook->ShortcutActivated(QKeySequence(Qt::CTRL + Qt::Key_Q), 0);
        QCOMPARE(c.read.blend(made.get()), blend ? 1 : -1);

        made->ReleaseShortcuts();
        made->ReleaseShortcuts();
        // Checked with no return to the event loop in between, so the shortcuts must leave the bar
        // at once. Objects only marked with deleteLater would still be found here.
        QVERIFY(made->findChildren<KLShortcut*>().isEmpty());
        hook->TriggerShortcut(QKeySequence(Qt::Key_5));
        // The direct signal would still reach a bar that dropped its shortcuts but stayed
        // connected to the hook. Opacity must stay at 90 and the blend mode at 1.
        emit hook->ShortcutActivated(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_S), 0);
        QCOMPARE(c.read.opacity(made.get()), opacity ? 90 : -1);
        QCOMPARE(c.read.blend(made.get()), blend ? 1 : -1);
    }

    // One change signal each side, whichever side changes.
    void sizeLink_data() { BarRows(); }
    void sizeLink()
    {
        QFETCH(QString, bar);
        const BarCase c = BarCases().value(bar);
        std::unique_ptr<VNBrushToolbarWidget> made(c.make());
        KLBrushSettings* popup = made->GetBrushes();
        QSignalSpy barSizes(made.get(), &VNBrushToolbarWidget::SizeChanged);
        QSignalSpy popupSizes(popup, &KLBrushSettings::SizeChanged);
        // Bar and pop-up pass the size to each other, so an echo between them would raise one of
        // the counts above 1.
        made->SetSize(30);
        QCOMPARE(barSizes.count(), 1);
        QCOMPARE(popupSizes.count(), 1);
        QCOMPARE(popupSizes.at(0).at(0).toInt(), 30);
        // The same from the other side: both counts go from 1 to 2, not further.
        popup->SetSize(44);
        QCOMPARE(c.read.size(made.get()), 44);
        QCOMPARE(barSizes.count(), 2);
        QCOMPARE(popupSizes.count(), 2);
    }

    // The pop-up opens one pixel under its button and closes with it; a bar
    // destroyed while its pop-up is up leaves nothing behind.
    void popup_data() { BarRows(); }
    void popup()
    {
        QFETCH(QString, bar);
        const BarCase c = BarCases().value(bar);
        std::unique_ptr<VNBrushToolbarWidget> made(c.make());
        // The bar must be on screen before the button's global position means anything for the
        // placement check.
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        auto* button = made->findChild<QToolButton*>(QStringLiteral("m_pSelectBrushBtn"));
        button->setChecked(true);
        KLBrushSettings* popup = made->GetBrushes();
        QVERIFY(popup->isVisible());
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        // For a button at (10, 20) that is 24 high, the pop-up belongs at (10, 45).
        QCOMPARE(popup->pos(), QPoint(corner.x(), corner.y() + button->height() + 1));
        button->setChecked(false);
        QVERIFY(!popup->isVisible());
        // Hidden from elsewhere, the button follows.
        button->setChecked(true);
        popup->hide();
        QVERIFY(!button->isChecked());
        // A modal window blocking the pop-up keeps it up on deactivation.
        button->setChecked(true);
        QEvent blocked(QEvent::WindowBlocked);
        // The events are sent straight to the pop-up and handled before sendEvent returns, so the
        // result does not depend on the window system.
        QCoreApplication::sendEvent(popup, &blocked);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(popup, &deactivate);
        QVERIFY(popup->isVisible());
        QEvent unblocked(QEvent::WindowUnblocked);
        QCoreApplication::sendEvent(popup, &unblocked);
        // Moves the cursor up and left of the button, away from the button and the pop-up below
        // it, before the deactivation that must close the pop-up.
        QCursor::setPos(corner - QPoint(50, 50));
        QCoreApplication::sendEvent(popup, &deactivate);
        QVERIFY(!popup->isVisible());
        // setChecked signals only on a change, so the pop-up opens again only if the deactivation
        // also unchecked the button.
        button->setChecked(true);
        QVERIFY(popup->isVisible());
        // No check follows: a crash while the bar and its visible pop-up are destroyed is what
        // would fail the test.
        made.reset();
    }

    void brushBarLists()
    {
        VNBrushToolbar bar;
        QCOMPARE(bar.GetStyle(), 0u);
        bar.SetStyle(3);
        QCOMPARE(bar.GetStyle(), 3u);
        // Styles run from 0 to 5, and higher requests are clamped to 5.
        bar.SetStyle(6);
        QCOMPARE(bar.GetStyle(), 5u);
        bar.SetStyle(99);
        QCOMPARE(bar.GetStyle(), 5u);
        // 13 is one past the last entry. Unlike a style it is not clamped to the end, which would
        // give 12.
        bar.SetBlendMode(13);
        QCOMPARE(bar.GetBlendMode(), 0);
        bar.PreviousBlendMode();
        QCOMPARE(bar.GetBlendMode(), 12);
        bar.NextBlendMode();
        QCOMPARE(bar.GetBlendMode(), 0);
        bar.SetBlendMode(5);
        bar.setEnabled(false);
        // A disabled bar ignores both calls. If they were obeyed, the mode would go to 3 and then
        // 4 instead of staying 5.
        bar.SetBlendMode(3);
        bar.NextBlendMode();
        QCOMPARE(bar.GetBlendMode(), 5);
        // Modes are passed around as list positions, so this fixes the order too: an entry
        // inserted earlier would shift the text away from 6.
        QCOMPARE(bar.findChild<KLCommonComboBox*>(QStringLiteral("m_pBlendCombo"))->itemText(6),
                 QStringLiteral("Lighten colors"));
        QCOMPARE(bar.findChild<KLCommonComboBox*>(QStringLiteral("m_pFillModeCombo"))->itemText(4),
                 QStringLiteral("Pattern+Gradient"));
    }

    void familyValues()
    {
        VNStampToolbar stamp;
        QVERIFY(stamp.IsAligned());
        QVERIFY(stamp.IsAllLayers());
        QSignalSpy aligned(&stamp, &VNStampToolbar::Aligned);
        QSignalSpy all(&stamp, &VNStampToolbar::AllLayers);
        stamp.SetAligned(false);
        // Repeating the same value must not signal again, so the count stays 1.
        stamp.SetAligned(false);
        QCOMPARE(aligned.count(), 1);
        QCOMPARE(aligned.at(0).at(0).toBool(), false);
        stamp.SetAllLayers(false);
        QCOMPARE(all.count(), 1);

        VNBlurToolbar blur;
        QVERIFY(blur.SampleAll());
        blur.SetSampleAll(false);
        QVERIFY(!blur.SampleAll());
        QCOMPARE(blur.findChild<QLabel*>(QStringLiteral("m_pPictureLabelOpacity"))->text(), QStringLiteral("Strenght:"));

        VNDodgeToolbar dodge;
        QCOMPARE(dodge.GetRange(), 2);
        QCOMPARE(dodge.GetExposure(), 50);
        dodge.SetRange(0);
        QCOMPARE(dodge.GetRange(), 0);
        // Past the last range, 2, the getter reports -1 for no choice instead of clamping. The
        // exposure below is clamped, from 150 to 100.
        dodge.SetRange(3);
        QCOMPARE(dodge.GetRange(), -1);
        dodge.SetExposure(150);
        QCOMPARE(dodge.GetExposure(), 100);

        VNEraserToolbar eraser;
        auto* ignore = eraser.findChild<QCheckBox*>(QStringLiteral("m_pIgnorePressure"));
        QVERIFY(!ignore->isEnabled());
        // Qt gives no mouse clicks to a disabled widget, so the box must stay unchecked.
        QTest::mouseClick(ignore, Qt::LeftButton);
        QVERIFY(!ignore->isChecked());
    }

    void redEye_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("kept");
        QTest::newRow("above") << 20.0 << 10.0;
        QTest::newRow("zero") << 0.0 << 0.01;
        // Rounded to two decimals. The other rows show the limits, 0.01 and 10.
        QTest::newRow("two decimals") << 1.234 << 1.23;
    }
    void redEye()
    {
        QFETCH(double, given);
        QFETCH(double, kept);
        VNRedEyeToolbar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("RedEye"));
        QCOMPARE(bar.windowTitle(), QStringLiteral("Red eye toolbar"));
        QCOMPARE(bar.GetIntensity(), 1.0);
        bar.SetIntensity(given);
        // QCOMPARE compares doubles with a small relative tolerance, so 1.23 need not match to the
        // last bit.
        QCOMPARE(bar.GetIntensity(), kept);
    }

    void panel()
    {
        VNBrushPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("BrushPanel"));
        QCOMPARE(panel.GetSpacing(), 100);
        QCOMPARE(panel.GetOpacity(), 100);
        QVERIFY(panel.IsPreviewVisible());
        // A child of a hidden window is never visible, so without showing the panel the checks for
        // hidden controls below would pass for nothing.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy spacing(&panel, &VNBrushPanel::SpacingChanged);
        PlainRecordingBrush brush;
        // The fraction is cut off, not rounded: 25.9 shows as 25, and the change from 100 is
        // signalled once.
        brush.spacing = 25.9;
        panel.SetBrush(&brush);
        QCOMPARE(panel.GetSpacing(), 25);
        QCOMPARE(spacing.count(), 1);
        // Taking the brush away keeps the last spacing instead of going back to 100.
        panel.SetBrush(nullptr);
        QCOMPARE(panel.GetSpacing(), 25);
        panel.HideOpacity(true);
        QVERIFY(!panel.findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpn"))->isVisible());
        QVERIFY(panel.findChild<QCheckBox*>(QStringLiteral("m_pDisplayPreviewChb"))->isVisible());
        panel.DisplayPreview(false);
        QVERIFY(!panel.IsPreviewVisible());
        QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("m_pPreview"))->isVisible());
        QSignalSpy opacity(&panel, &VNBrushPanel::OpacityChanged);
        // The slider still sets the opacity after HideOpacity, and one move must give one signal.
        panel.findChild<QSlider*>(QStringLiteral("m_pOpacitySldr"))->setValue(30);
        QCOMPARE(panel.GetOpacity(), 30);
        QCOMPARE(opacity.count(), 1);
    }
};

VARNEX_TEST_MAIN(tst_BrushToolbars)
#include "tst_brushtoolbars.moc"
