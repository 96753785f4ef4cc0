// The option bars on a real X screen (run under xvfb-run; skipped
// elsewhere), in the Light and the Dark theme: the selection bar with Shift
// held, the selection panel for the rectangle and the polygon, the brush bar
// with its settings pop-up open and the six other bars. The grabs are kept
// beside the test's temporary files; the checked look and the places of the
// controls are sampled.
#include "../../gui/tests/ScreenGrabSupport.h"
#include "KLBrushSettings.h"
#include "VNBlurToolbar.h"
#include "VNBrushToolbar.h"
#include "VNDodgeToolbar.h"
#include "VNEraserToolbar.h"
#include "VNRedEyeToolbar.h"
#include "VNSelectionOptions.h"
#include "VNSelectionWidget.h"
#include "VNSpotHealingToolbar.h"
#include "VNStampToolbar.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <memory>

namespace
{
// Keeps the grab as "<name>-<theme>.png" in the test's temporary folder.
QImage OptionBarsKeep(QWidget& widget, const QString& name, const QString& theme)
{
    const QImage grab = ScreenGrab::Grab(widget);
    grab.save(QDir::temp().filePath(name + QLatin1Char('-') + theme + QStringLiteral(".png")));
    return grab;
}

// The grab of one child's rectangle out of its window's grab.
QImage OptionBarsPart(const QImage& grab, QWidget* window, QWidget* child)
{
    return grab.copy(QRect(child->mapTo(window, QPoint(0, 0)), child->size()));
}

void OptionBarsShow(QWidget& widget)
{
    widget.move(40, 40);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}
} // namespace

class tst_OptionBarsGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        ScreenGrab::UseLook();
    }

    // Shift held over Replace: the unite button looks checked, the replace
    // button as it did unchecked; the buttons stand where the form puts them.
    void selectionBar_data() { ScreenGrab::AddThemeRows(); }
    void selectionBar()
    {
        QFETCH(QString, theme);
        ScreenGrab::UseTheme(theme);
        VNSelectionOptions bar(nullptr);
        OptionBarsShow(bar);
        auto* replace = bar.findChild<QToolButton*>(QStringLiteral("m_pReplace"));
        auto* unite = bar.findChild<QToolButton*>(QStringLiteral("m_pUnite"));
        QCOMPARE(replace->geometry().topLeft(), QPoint(47, 8));
        QCOMPARE(unite->x(), replace->x() + 24 + 6);
        const QImage before = OptionBarsKeep(bar, QStringLiteral("selectionbar"), theme);
        bar.SetModifiers(VNSelectionOptions::ShiftModifier);
        const QImage held = OptionBarsKeep(bar, QStringLiteral("selectionbar-shift"), theme);
        QVERIFY(OptionBarsPart(before, &bar, unite) != OptionBarsPart(held, &bar, unite));
        QVERIFY(OptionBarsPart(before, &bar, replace) != OptionBarsPart(held, &bar, replace));
    }

    // The rectangle shows the style row enabled; the polygon greys it and
    // the autoscroll box.
    void selectionPanel_data() { ScreenGrab::AddThemeRows(); }
    void selectionPanel()
    {
        QFETCH(QString, theme);
        ScreenGrab::UseTheme(theme);
        VNSelectionWidget panel(nullptr);
        panel.SelectRect();
        OptionBarsShow(panel);
        auto* autoscroll = panel.findChild<QCheckBox*>(QStringLiteral("m_pAutoscrollChb"));
        const QImage rectangle = OptionBarsKeep(panel, QStringLiteral("selectionpanel-rect"), theme);
        panel.SelectPolygon();
        const QImage polygon = OptionBarsKeep(panel, QStringLiteral("selectionpanel-polygon"), theme);
        QVERIFY(!autoscroll->isEnabled());
        // The dark palette gives disabled text the colour of enabled text.
        if (theme == QLatin1String("Light"))
            QVERIFY(OptionBarsPart(rectangle, &panel, autoscroll) != OptionBarsPart(polygon, &panel, autoscroll));
        QVERIFY(rectangle != polygon);
        auto* rect = panel.findChild<QPushButton*>(QStringLiteral("m_pRectSel"));
        auto* horizontal = panel.findChild<QPushButton*>(QStringLiteral("m_pHorizontalSel"));
        QCOMPARE(rect->size(), QSize(32, 32));
        QCOMPARE(rect->y(), horizontal->y());
        QCOMPARE(horizontal->x() - rect->x(), 5 * (32 + 6));
    }

    // The pop-up stands one pixel under the settings button.
    void brushBarWithPopup_data() { ScreenGrab::AddThemeRows(); }
    void brushBarWithPopup()
    {
        QFETCH(QString, theme);
        ScreenGrab::UseTheme(theme);
        VNBrushToolbar bar;
        bar.resize(900, 40);
        OptionBarsShow(bar);
        auto* button = bar.findChild<QToolButton*>(QStringLiteral("m_pSelectBrushBtn"));
        button->setChecked(true);
        KLBrushSettings* popup = bar.GetBrushes();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        QCOMPARE(popup->pos(), QPoint(corner.x(), corner.y() + button->height() + 1));
        OptionBarsKeep(bar, QStringLiteral("brushbar"), theme);
        const QImage shown = OptionBarsKeep(*popup, QStringLiteral("brushbar-popup"), theme);
        QVERIFY(!shown.isNull());
        button->setChecked(false);
        QVERIFY(!popup->isVisible());
    }

    void otherBars_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("bar");
        for (const QString& theme : {QStringLiteral("Light"), QStringLiteral("Dark")})
        {
            for (const char* bar : {"eraser", "stamp", "blur", "spothealing", "dodge", "redeye"})
                QTest::newRow(qPrintable(theme + QLatin1Char(' ') + QLatin1String(bar))) << theme << QString::fromLatin1(bar);
        }
    }
    void otherBars()
    {
        QFETCH(QString, theme);
        QFETCH(QString, bar);
        ScreenGrab::UseTheme(theme);
        std::unique_ptr<QWidget> made;
        if (bar == QLatin1String("eraser"))
            made.reset(new VNEraserToolbar);
        else if (bar == QLatin1String("stamp"))
            made.reset(new VNStampToolbar);
        else if (bar == QLatin1String("blur"))
            made.reset(new VNBlurToolbar);
        else if (bar == QLatin1String("spothealing"))
            made.reset(new VNSpotHealingToolbar);
        else if (bar == QLatin1String("dodge"))
            made.reset(new VNDodgeToolbar);
        else
            made.reset(new VNRedEyeToolbar);
        made->resize(900, 40);
        OptionBarsShow(*made);
        const QImage grab = OptionBarsKeep(*made, QStringLiteral("bar-") + bar, theme);
        // The icon label at the left, 40 by 40, then the one-pixel separator.
        auto* icon = made->findChild<QWidget*>(QStringLiteral("m_pPictureLabelMain"));
        QCOMPARE(icon->geometry(), QRect(0, 0, 40, 40));
        QVERIFY(!grab.isNull());
        // The background colour of the theme fills the far right.
        const QRgb background = grab.pixel(grab.width() - 2, grab.height() / 2);
        QCOMPARE(ScreenGrab::Others(grab, QRect(grab.width() - 40, 0, 30, grab.height()), background), 0);
    }
};

VARNEX_TEST_MAIN(tst_OptionBarsGrab)
#include "tst_optionbarsgrab.moc"
