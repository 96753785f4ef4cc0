// The panels around the document area: the main tool bar's buttons, the
// panel state bits, the window layout kept between runs, the Tab and
// Shift+Tab toggles, and where the floating windows stand.

#include "MainWindowFixture.h"

#include "KLDocumentInterface.h"
#include "KLMainToolBarManager.h"
#include "LateWindowManager.h"
#include "LayersWidget.h"
#include "VNToolWidgetManager.h"

#include <QtCore/QDebug>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <memory>

namespace
{
QDockWidget* PanelsDock(MainWindowFixture::Window& window, const QString& name)
{
    return window.Main()->findChild<QDockWidget*>(name);
}

QAction* PanelsToggle(MainWindowFixture::Window& window, const QKeySequence& key)
{
    for (QAction* action : window.Main()->actions())
        if (action->shortcut() == key)
            return action;
    return nullptr;
}

const QStringList PanelsButtonTitles = {"New file", "Batch processing", "Export to Facebook", "Export to Twitter",
                                        "Export to Flickr"};
const QStringList PanelsButtonKeys = {"ToolbarButton/NewFile", "ToolbarButton/NewBatch", "ToolbarButton/ExportToFaceBook",
                                      "ToolbarButton/ExportToTwitter", "ToolbarButton/ExportToFlicker"};

// The document area on the screen.
QRect PanelsArea(MainWindowFixture::Window& window)
{
    const QWidget* area = window.Main()->centralWidget();
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

// A floating panel's frame on the screen. While a window manager frames a
// window, Qt may reckon its frame smaller than its inside, and keep that
// until the window next moves: a frame never is.
QRect PanelsFrame(const QWidget* panel)
{
    const QRect frame = panel->frameGeometry();
    return QRect(frame.topLeft(), frame.size().expandedTo(panel->size()));
}

// Each panel and bar of the window by name, shown or hidden, and where a
// shown one stands: a floating one over the document area, its frame's
// top-left corner relative to the area's and, with sizes, the size of its
// inside; a docked one or a bar in its side of the window.
QStringList PanelsPlaces(MainWindowFixture::Window& window, bool withSizes = true)
{
    const QPoint area = PanelsArea(window).topLeft();
    QStringList places;
    for (QDockWidget* dock : window.Main()->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        const QRect floating(dock->frameGeometry().topLeft() - area, withSizes ? dock->size() : QSize());
        const QRect place = dock->isFloating() ? floating : dock->geometry();
        QString text;
        QDebug(&text).nospace() << dock->objectName() << (dock->isVisible() ? " shown" : " hidden");
        if (dock->isVisible())
            QDebug(&text).nospace() << (dock->isFloating() ? " floating at " : " docked at ") << place;
        places << text;
    }
    for (QToolBar* bar : window.Main()->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
    {
        QString text;
        QDebug(&text).nospace() << bar->objectName() << (bar->isVisible() ? " shown" : " hidden");
        if (bar->isVisible())
            QDebug(&text).nospace() << " at " << bar->geometry();
        places << text;
    }
    places.sort();
    return places;
}

// A tool that gives the tool property panel content while it is active, as
// the brush tool of the plug-ins does; gone with this.
struct PanelsBrushTool
{
    PanelsBrushTool()
    {
        widget->setWindowTitle(QStringLiteral("Brush tool"));
        widget->setMinimumSize(120, 80);
        added = VNToolWidgetManager::Add(widget.get(), QStringLiteral("{brush}"));
    }
    ~PanelsBrushTool()
    {
        VNToolWidgetManager::Activate(nullptr);
        VNToolWidgetManager::Remove(widget.get());
    }
    PanelsBrushTool(const PanelsBrushTool&) = delete;
    PanelsBrushTool& operator=(const PanelsBrushTool&) = delete;

    // The next start with this tool active at the end of the last run: the
    // tool gives the panel its content as the plug-ins load, before the
    // layout is restored and the window is shown.
    void Restart(MainWindowFixture::Window& reopened) const
    {
        reopened.Top()->hide();
        VNToolWidgetManager::Activate(nullptr);
        VNToolWidgetManager::Activate(widget.get());
        reopened.Main()->RestoreWindowState();
        reopened.Top()->show();
    }

    const std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    bool added = false;
};

// Where the window system said a window stands, in order.
class PanelsReports : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move && event->spontaneous())
            places << static_cast<QWidget*>(watched)->frameGeometry().topLeft();
        return false;
    }

    QVector<QPoint> places;
};
} // namespace

class TestMainWindowPanels : public QObject
{
    Q_OBJECT

private slots:
    void init() { MainWindowFixture::ClearUserSettings(); }

    void emptySettingsShowNewAndBatchOnly()
    {
        MainWindowFixture::Window window;
        KLMainToolBarManager* bar = KLMainToolBarManager::Instance();
        const QList<bool> shown = {true, true, false, false, false};
        for (int i = 0; i < PanelsButtonTitles.size(); ++i)
        {
            QToolButton* button = window.ToolBarButton(PanelsButtonTitles.at(i));
            QVERIFY2(button, qPrintable(PanelsButtonTitles.at(i)));
            QCOMPARE(button->isVisibleTo(bar), shown.at(i));
        }
        // The export actions carry no command.
        QVERIFY(!window.ToolBarButton("Export to Twitter")->defaultAction()->isEnabled());
    }

    void buttonKeysWrittenAtQuit()
    {
        {
            MainWindowFixture::Window window;
            window.ToolBarButton("New file")->setVisible(false);
            QVERIFY(window.Top()->close());
        }
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        const QList<bool> written = {false, true, false, false, false};
        for (int i = 0; i < PanelsButtonKeys.size(); ++i)
        {
            QVERIFY2(settings.contains(PanelsButtonKeys.at(i)), qPrintable(PanelsButtonKeys.at(i)));
            QCOMPARE(settings.value(PanelsButtonKeys.at(i)).toBool(), written.at(i));
        }
        // A hidden button stays hidden in the next run.
        MainWindowFixture::Window reopened;
        QVERIFY(!reopened.ToolBarButton("New file")->isVisibleTo(KLMainToolBarManager::Instance()));
        QVERIFY(reopened.ToolBarButton("Batch processing")->isVisibleTo(KLMainToolBarManager::Instance()));
    }

    void nothingWrittenWhenALockedDocumentRefuses()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = window.MakeDocument(QSize(10, 10), QStringLiteral("l.png"));
        QVERIFY(window.Main()->AddDocument(document, QString(), QByteArray()));
        document->Lock();
        QVERIFY(!window.Top()->close());
        QVERIFY(!window.Main()->close());
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        for (const QString& key : PanelsButtonKeys + QStringList{"MainWindow/State", "MainWindow/PanelState"})
            QVERIFY2(!settings.contains(key), qPrintable(key));
        document->Unlock();
    }

    void firstStartShowsThePanels()
    {
        MainWindowFixture::Window window;
        window.Main()->RestoreWindowState();
        QCOMPARE(window.Main()->GetPanelState(), 63u);
        QVERIFY(PanelsDock(window, "pToolBoxWidget")->isVisible());
        QVERIFY(PanelsDock(window, "m_pLayersWidget")->isVisible());
        // A floating panel follows once the window is on the screen.
        QTRY_VERIFY(PanelsDock(window, "m_pStylePanel")->isVisible());
        QVERIFY(KLMainToolBarManager::Instance()->isVisible());
        // No tool gives the tool property panel content.
        QVERIFY(!PanelsDock(window, "pToolWidgetManager")->isVisible());
    }

    // Restored before the editor's window shows, a floating panel waits for
    // it to be on the screen instead of standing alone there or under it;
    // the panel state is kept.
    void floatingPanelsWaitForTheWindow()
    {
        MainWindowFixture::Window window;
        window.Top()->hide();
        window.Main()->RestoreWindowState();
        QDockWidget* style = PanelsDock(window, "m_pStylePanel");
        QVERIFY(style->isFloating());
        QVERIFY(!style->isVisible());
        QCOMPARE(window.Main()->GetPanelState(), 63u);
        window.Top()->show();
        QVERIFY(PanelsDock(window, "m_pLayersWidget")->isVisible());
        QTRY_VERIFY(style->isVisible());
        QCOMPARE(window.Main()->GetPanelState(), 63u);
    }

    void hiddenPanelSurvivesARestart()
    {
        {
            MainWindowFixture::Window window;
            window.Main()->RestoreWindowState();
            QAction* layers = LayersWidget::GetInstance()->GetVisibilityAction();
            layers->trigger();
            QVERIFY(!PanelsDock(window, "m_pLayersWidget")->isVisible());
            QCOMPARE(window.Main()->GetPanelState(), 63u & ~0x04u);
            QVERIFY(window.Top()->close());
        }
        QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
        QCOMPARE(settings.value("MainWindow/PanelState").toUInt(), 59u);
        MainWindowFixture::Window reopened;
        reopened.Main()->RestoreWindowState();
        QVERIFY(!PanelsDock(reopened, "m_pLayersWidget")->isVisible());
        QVERIFY(PanelsDock(reopened, "pToolBoxWidget")->isVisible());
    }

    // The panels come back at the next start as they were left: shown or
    // hidden, and as large. The tool property panel gets its
    // content (the tool active at the end of the last run) as the plug-ins
    // load, before the layout is restored and the window is shown.
    void panelsComeBackAsLeft_data()
    {
        QTest::addColumn<bool>("toolPanelOpen");
        QTest::newRow("tool property panel closed") << false;
        QTest::newRow("tool property panel open") << true;
    }

    void panelsComeBackAsLeft()
    {
        QFETCH(bool, toolPanelOpen);
        PanelsBrushTool brush;
        QVERIFY(brush.added);
        QRect style;
        QRect toolPanel;
        int layersWidth = 0;
        {
            MainWindowFixture::Window window;
            window.Main()->RestoreWindowState();
            VNToolWidgetManager::Activate(brush.widget.get());
            QDockWidget* tool = PanelsDock(window, "pToolWidgetManager");
            QTRY_VERIFY(tool->isVisible());
            QDockWidget* styleDock = PanelsDock(window, "m_pStylePanel");
            QTRY_VERIFY(styleDock->isVisible());
            // The image style panel moved to the area's top-left corner, the
            // tool property panel below it, the layers panel widened.
            const QRect area(window.Main()->centralWidget()->mapToGlobal(QPoint(0, 0)),
                             window.Main()->centralWidget()->size());
            styleDock->move(area.topLeft() + QPoint(12, 10));
            tool->move(styleDock->frameGeometry().bottomLeft() + QPoint(0, 14));
            QDockWidget* layers = PanelsDock(window, "m_pLayersWidget");
            const int widened = layers->width() + 40;
            window.Main()->resizeDocks({layers}, {widened}, Qt::Horizontal);
            QTRY_COMPARE(layers->width(), widened);
            if (!toolPanelOpen)
                QVERIFY(tool->close());
            QCOMPARE(window.Entry(QStringLiteral("&Window"), QStringLiteral("Tool property panel"))->isChecked(),
                     toolPanelOpen);
            style = styleDock->frameGeometry();
            toolPanel = tool->frameGeometry();
            layersWidth = layers->width();
            QVERIFY(window.Main()->close());
        }
        MainWindowFixture::Window reopened;
        brush.Restart(reopened);
        QDockWidget* styleDock = PanelsDock(reopened, "m_pStylePanel");
        QTRY_VERIFY(styleDock->isVisible());
        QDockWidget* tool = PanelsDock(reopened, "pToolWidgetManager");
        QCOMPARE(tool->isVisible(), toolPanelOpen);
        QCOMPARE(reopened.Entry(QStringLiteral("&Window"), QStringLiteral("Tool property panel"))->isChecked(),
                 toolPanelOpen);
        QCOMPARE(bool(reopened.Main()->GetPanelState() & MainWindow::ToolPropertyPanel), toolPanelOpen);
        QCOMPARE(styleDock->size(), style.size());
        if (toolPanelOpen)
            QCOMPARE(tool->size(), toolPanel.size());
        QCOMPARE(PanelsDock(reopened, "m_pLayersWidget")->width(), layersWidth);
    }

    // The panels come back at the next start where they were left: a
    // floating panel moved over the document area returns to the same place
    // in it, a closed one stays closed, the docked panels and the bars keep
    // their places. The docks keep their widths, so the area keeps its size.
    // A slow start shows the window at a smaller size first, its area too
    // narrow for the panels where they were left, before it reaches its own.
    void panelsComeBackWhereLeft_data()
    {
        QTest::addColumn<bool>("toolPanelOpen");
        QTest::addColumn<bool>("slowStart");
        QTest::addColumn<bool>("lateManager");
        QTest::newRow("tool property panel closed") << false << false << false;
        QTest::newRow("tool property panel open") << true << false << false;
        QTest::newRow("slow start, tool property panel closed") << false << true << false;
        QTest::newRow("slow start, tool property panel open") << true << true << false;
        // A busy window manager answers a panel's mapping with the place it
        // stood at before the layout was restored, while it still holds the
        // restored place it was asked for; the narrow area then makes the
        // panels be placed anew from where the window system says they are.
        QTest::newRow("window manager answering late, tool property panel closed") << false << true << true;
        QTest::newRow("window manager answering late, tool property panel open") << true << true << true;
    }

    void panelsComeBackWhereLeft()
    {
        QFETCH(bool, toolPanelOpen);
        QFETCH(bool, slowStart);
        QFETCH(bool, lateManager);
        std::unique_ptr<LateWindowManager> manager;
        if (lateManager)
        {
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                QSKIP("the test runs on no X server");
            manager = std::make_unique<LateWindowManager>();
            if (!manager->Manages())
                QSKIP("another window manager runs on this X server");
        }
        PanelsBrushTool brush;
        QVERIFY(brush.added);
        QStringList left;
        QSize areaSize;
        {
            MainWindowFixture::Window window;
            window.Main()->RestoreWindowState();
            VNToolWidgetManager::Activate(brush.widget.get());
            QDockWidget* tool = PanelsDock(window, "pToolWidgetManager");
            QDockWidget* style = PanelsDock(window, "m_pStylePanel");
            QTRY_VERIFY(tool->isVisible());
            QTRY_VERIFY(style->isVisible());
            // A floating panel takes its laid-out size just after it opens.
            for (const QDockWidget* panel : {tool, style})
                QTRY_VERIFY(panel->size().expandedTo(panel->minimumSizeHint()) == panel->size());
            // Both floating panels first stand at the area's left edge: the
            // image style panel goes near the area's right edge, the tool
            // property panel below it, each wholly over the area.
            const QRect area = PanelsArea(window);
            const QSize styleSize = PanelsFrame(style).size();
            const QRect stylePlace(QPoint(area.right() - 30 - styleSize.width(), area.top() + 24), styleSize);
            const QRect toolPlace(stylePlace.bottomLeft() + QPoint(6, 18), PanelsFrame(tool).size());
            if (!area.contains(stylePlace) || !area.contains(toolPlace))
                QSKIP("the screen is too small for a document area that holds the floating panels");
            style->move(stylePlace.topLeft());
            tool->move(toolPlace.topLeft());
            if (!toolPanelOpen)
                QVERIFY(tool->close());
            left = PanelsPlaces(window, !lateManager);
            areaSize = area.size();
            QVERIFY(window.Main()->close());
        }
        MainWindowFixture::Window reopened;
        QDockWidget* style = PanelsDock(reopened, "m_pStylePanel");
        PanelsReports reports;
        style->installEventFilter(&reports);
        if (manager)
            manager->HoldMoves();
        brush.Restart(reopened);
        QTRY_VERIFY(style->isVisible());
        QTRY_COMPARE(PanelsDock(reopened, "pToolWidgetManager")->isVisible(), toolPanelOpen);
        if (manager)
        {
            // The late answer reached the editor.
            QTRY_VERIFY(!manager->ToldLate(style->winId()).isEmpty());
            const QPoint before = manager->ToldLate(style->winId()).constFirst();
            QTRY_VERIFY(reports.places.contains(before));
        }
        if (slowStart)
        {
            const QSize full = reopened.Top()->size();
            reopened.Top()->resize(full.width() / 2, full.height());
            QTRY_VERIFY(PanelsArea(reopened).width() < areaSize.width() / 2);
            // The panels stand over the narrow area for the moment.
            QTRY_VERIFY(PanelsArea(reopened).contains(PanelsFrame(style)));
            reopened.Top()->resize(full);
        }
        if (manager)
            manager->LetMovesGo();
        QTRY_COMPARE(PanelsArea(reopened).size(), areaSize);
        // A late answer's size may still stand: a size below the panel's
        // least makes Qt give the panel its least size, and that is a size
        // the editor gave it.
        QTRY_COMPARE(PanelsPlaces(reopened, !lateManager), left);
        // Where the user sees it.
        if (manager)
            QTRY_COMPARE(manager->Geometry(style->winId()).topLeft(), style->geometry().topLeft());
    }

    void tabHiddenPanelsReturn()
    {
        {
            MainWindowFixture::Window window;
            window.Main()->RestoreWindowState();
            PanelsToggle(window, QKeySequence(Qt::Key_Tab))->trigger();
            QVERIFY(!PanelsDock(window, "pToolBoxWidget")->isVisible());
            QVERIFY(!PanelsDock(window, "m_pLayersWidget")->isVisible());
            QVERIFY(!KLMainToolBarManager::Instance()->isVisible());
            QCOMPARE(window.Main()->GetPanelState(), 63u);
            QVERIFY(window.Top()->close());
        }
        MainWindowFixture::Window reopened;
        reopened.Main()->RestoreWindowState();
        QVERIFY(PanelsDock(reopened, "pToolBoxWidget")->isVisible());
        QVERIFY(PanelsDock(reopened, "m_pLayersWidget")->isVisible());
        QVERIFY(KLMainToolBarManager::Instance()->isVisible());
    }

    void tabAndShiftTab_data()
    {
        QTest::addColumn<bool>("tab");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }

    void tabAndShiftTab()
    {
        QFETCH(bool, tab);
        MainWindowFixture::Window window;
        window.Main()->RestoreWindowState();
        QAction* toggle = PanelsToggle(window, tab ? QKeySequence(Qt::Key_Tab) : QKeySequence(Qt::SHIFT + Qt::Key_Tab));
        QDockWidget* toolBox = PanelsDock(window, "pToolBoxWidget");
        QDockWidget* layers = PanelsDock(window, "m_pLayersWidget");
        // Restoring checks both toggles: the first press hides.
        QVERIFY(toggle->isChecked());
        toggle->trigger();
        QVERIFY(!layers->isVisible());
        QCOMPARE(toolBox->isVisible(), !tab);
        toggle->trigger();
        QVERIFY(layers->isVisible());
        QVERIFY(toolBox->isVisible());
    }

    void stateWrittenOnce()
    {
        MainWindowFixture::Window window;
        window.Main()->RestoreWindowState();
        QVERIFY(window.Top()->close());
        QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).setValue("MainWindow/PanelState", 7);
        window.Top()->show();
        QVERIFY(window.Main()->close());
        QCOMPARE(QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).value("MainWindow/PanelState").toUInt(), 7u);
        QVERIFY(!QSettings(MainWindowFixture::UserIni(), QSettings::IniFormat).contains("MainWindow/ShowAllState"));
    }

    // Every bar of the window has a name its saved layout keys it by.
    void layoutSavedWithoutWarnings()
    {
        MainWindowFixture::Window window;
        window.Main()->RestoreWindowState();
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains(QLatin1String("objectName")))
                    warnings << text;
            });
        const bool closed = window.Top()->close();
        qInstallMessageHandler(previous);
        QVERIFY(closed);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void garbledStateKeepsTheDefaultLayout()
    {
        {
            QSettings settings(MainWindowFixture::UserIni(), QSettings::IniFormat);
            settings.setValue("MainWindow/State", QByteArray("\x00\x01garbled layout", 16));
            settings.setValue("MainWindow/PanelState", "not a number");
        }
        MainWindowFixture::Window window;
        window.Main()->RestoreWindowState();
        QCOMPARE(window.Main()->dockWidgetArea(PanelsDock(window, "m_pLayersWidget")), Qt::RightDockWidgetArea);
        QCOMPARE(window.Main()->dockWidgetArea(PanelsDock(window, "pToolBoxWidget")), Qt::LeftDockWidgetArea);
    }
};

VARNEX_TEST_MAIN(TestMainWindowPanels)
#include "tst_mainwindowpanels.moc"
