// The tool box on a real X screen (run under xvfb-run; skipped elsewhere):
// in a dock of a main window, with theme-icon buttons of which one is
// checked, a group button and the colour control, grabbed in the Light and
// the Dark theme. The buttons stand in their cells, the checked one looks
// unlike the others and the swatches show their colours. The grabs are kept
// beside the test's temporary files.
#include "ScreenGrabSupport.h"
#include "KLColorControl.h"
#include "OToolBoxButton.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNButtonsContainer.h"
#include "VNToolGroupManager.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QToolButton>

namespace
{
OToolBoxButton* ToolBoxGrabButton(const QString& icon, const QString& text, QObject* owner)
{
    auto* button = new OToolBoxButton(nullptr);
    auto* action = new QAction(QIcon(QStringLiteral("theme:") + icon), text, owner);
    action->setCheckable(true);
    button->setDefaultAction(action);
    return button;
}
} // namespace

class tst_ToolBoxGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        ScreenGrab::UseLook();
    }

    void toolBoxOnScreen_data() { ScreenGrab::AddThemeRows(); }

    void toolBoxOnScreen()
    {
        QFETCH(QString, theme);
        ScreenGrab::UseTheme(theme);
        VNToolGroupManager::InitInstance();

        QObject owner;
        QMainWindow window;
        auto* dock = new QDockWidget(QStringLiteral("Tools"), &window);
        OToolBoxWidget::InitInstance(&window);
        OToolBoxWidget* box = OToolBoxWidget::GetInstance();
        dock->setWidget(box);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.setCentralWidget(new QWidget);

        OToolBoxButton* move = ToolBoxGrabButton(QStringLiteral("move_tool.png"), QStringLiteral("Move"), &owner);
        OToolBoxButton* crop = ToolBoxGrabButton(QStringLiteral("crop_tool.png"), QStringLiteral("Crop"), &owner);
        box->AddToolButton(move, 0);
        box->AddToolButton(crop, 1);
        auto* stamp = new VNActivateAction(&owner);
        auto* brush = new VNActivateAction(&owner);
        VNToolGroupManager::Add(stamp);
        VNToolGroupManager::Add(brush);
        auto* group = new VNButtonsContainer(nullptr);
        group->BindAction(stamp, QStringLiteral("Stamp"), QIcon(QStringLiteral("theme:stamp_tool.png")));
        group->BindAction(brush, QStringLiteral("Brush"), QIcon(QStringLiteral("theme:tool-bar-brush.png")));
        group->RegisterButton(2);
        auto* colours = new KLColorControl(nullptr);
        colours->SetForeground(QColor(200, 30, 40));
        colours->SetBackground(QColor(20, 160, 60));
        box->AddBackgroundForegroundWidget(colours);
        move->setChecked(true);

        window.resize(400, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(box->GetVisibilityAction()->isChecked());
        QImage grab;
        QTRY_VERIFY((grab = ScreenGrab::Grab(*box), !grab.isNull() && grab.width() == box->width()));
        QVERIFY(grab.save(QDir(QDir::tempPath()).filePath(QStringLiteral("toolbox_%1.png").arg(theme.toLower()))));

        // Cells: two buttons side by side on the first row, the group below
        // the first, the colours under the buttons.
        QCOMPARE(move->geometry().top(), crop->geometry().top());
        QVERIFY(move->geometry().right() < crop->geometry().left());
        QCOMPARE(group->geometry().left(), move->geometry().left());
        QVERIFY(group->geometry().top() > move->geometry().bottom());
        QVERIFY(colours->geometry().top() > group->geometry().bottom());
        QCOMPARE(move->size(), crop->size());

        // The checked button looks unlike the unchecked one around its icon.
        const QRect moveFrame(move->geometry().topLeft() + QPoint(2, 2), QSize(move->width() - 4, 3));
        const QRect cropFrame(crop->geometry().topLeft() + QPoint(2, 2), QSize(crop->width() - 4, 3));
        int differing = 0;
        for (int y = 0; y < moveFrame.height(); ++y)
            for (int x = 0; x < moveFrame.width(); ++x)
                differing += grab.pixel(moveFrame.topLeft() + QPoint(x, y))
                                     != grab.pixel(cropFrame.topLeft() + QPoint(x, y))
                                 ? 1
                                 : 0;
        QVERIFY(differing > moveFrame.width());
        // The icons are drawn: each button holds more than its background.
        for (QToolButton* button : {static_cast<QToolButton*>(move), static_cast<QToolButton*>(crop),
                                    static_cast<QToolButton*>(group)})
        {
            const QRect inner = button->geometry().adjusted(6, 6, -6, -6);
            QVERIFY(ScreenGrab::Others(grab, inner, grab.pixel(inner.topLeft())) > 20);
        }

        // The swatches show their colours.
        auto swatchCentre = [&](const char* name) {
            auto* swatch = colours->findChild<QToolButton*>(QLatin1String(name));
            return swatch->mapTo(box, swatch->rect().center());
        };
        QCOMPARE(grab.pixel(swatchCentre("FOREGROUND")) & 0xFFFFFF, QColor(200, 30, 40).rgb() & 0xFFFFFF);
        QCOMPARE(grab.pixel(swatchCentre("BACKGROUND")) & 0xFFFFFF, QColor(20, 160, 60).rgb() & 0xFFFFFF);

        OToolBoxWidget::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }

    void cleanupTestCase()
    {
        QApplication::setPalette(QPalette());
        QDir::setSearchPaths(QStringLiteral("theme"), {});
    }
};

VARNEX_TEST_MAIN(tst_ToolBoxGrab)
#include "tst_toolboxgrab.moc"
