#include "mainwindow.h"

#include "KLApplication.h"
#include "KLApplicationDocumentManager.h"
#include "KLBatchView.h"
#include "KLColorControl.h"
#include "KLDockWidget.h"
#include "KLDocumentArea.h"
#include "KLDocumentUtilizer.h"
#include "KLMainToolBarManager.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLShortcut.h"
#include "KLToolBar.h"
#include "KLWindowPlacement.h"
#include "LayersWidget.h"
#include "MainWindowInputFocus.h"
#include "MainWindowPrivate.h"
#include "OToolBoxWidget.h"
#include "VNDocumentWidget.h"
#include "VNIconHelper.h"
#include "VNImageFileManager.h"
#include "VNMenuManager.h"
#include "VNRecentManager.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QStatusBar>

MainWindow::MainWindow(QMenuBar* menuBar)
    : QMainWindow(nullptr, Qt::WindowFlags())
    , d(new MainWindowPrivate(this))
{
    // The tool option bar shows the active tool's options, which belong to the
    // tool bar manager.
    d->m_pToolOptionBar = new KLToolBar(QStringLiteral("Empty toolbar"), nullptr);
    // The window layout is saved by object name: without one the bar's place
    // is lost and Qt warns at every closing.
    d->m_pToolOptionBar->setObjectName(QStringLiteral("KLTOOLOPTIONBAR"));
    connect(d->m_pToolOptionBar->toggleViewAction(), &QAction::triggered, this, &MainWindow::OnToolBarVisibilityTriggered);
    connect(VNToolBarManager::GetInstance(), &VNToolBarManager::ContentChanged, this, &MainWindow::OnToolBarContentChanged);
    d->m_pToolOptionBar->AddWidget(VNToolBarManager::GeneralContent());
    d->m_pToolOptionBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    d->m_startupTimer = -1;
    KLDocumentUtilizer::InitInstance();
    CreateDocumentArea();
    d->m_pDocumentManager = new KLApplicationDocumentManager(d->m_pArea, this);
    d->m_pMdiArea = new KLMdiArea(this);

    d->m_pMenuBar = menuBar;
    setMenuBar(nullptr);

    LayersWidget::InitInstance(this);
    d->m_pLayersWidget = LayersWidget::GetInstance();
    if (d->m_pLayersWidget)
    {
        d->m_pLayersWidget->setDocumentView(nullptr);
        d->m_pLayersWidget->setPathsModel(nullptr, nullptr);
        connect(d->m_pLayersWidget, &LayersWidget::LoadImageToLayer, this, &MainWindow::OnLoadImageToLayer);
        connect(d->m_pLayersWidget, &LayersWidget::LoadImageToMask, this, &MainWindow::OnLoadImageToMask);
        connect(d->m_pLayersWidget, &LayersWidget::DropLayerFiles, this, &MainWindow::OnDropLayerFiles);
    }

    setDockOptions(dockOptions() & ~QMainWindow::AllowTabbedDocks);
    statusBar()->hide();

    KLMainToolBarManager::InitInstance(tr("Main tool bar"), this);
    d->m_pMainToolBar = KLMainToolBarManager::Instance();
    if (d->m_pMainToolBar)
    {
        d->m_pMainToolBarAction = d->m_pMainToolBar->toggleViewAction();
        connect(d->m_pMainToolBarAction, &QAction::triggered, this, &MainWindow::OnMainToolBarVisibilityTriggered);
        addToolBar(Qt::TopToolBarArea, d->m_pMainToolBar);
    }
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, d->m_pToolOptionBar);

    setStyleSheet(QString());
    if (QLayout* own = layout())
    {
        own->setContentsMargins(0, 0, 0, 0);
        own->setSpacing(0);
        own->setMargin(0);
    }

    d->m_pToolBoxDock = new KLDockWidget(tr("Tools"), this, Qt::WindowFlags());
    d->m_pToolBoxDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    d->m_pToolBoxDock->setObjectName(QStringLiteral("pToolBoxWidget"));
    d->m_pToolBoxDock->setFocusPolicy(Qt::NoFocus);
    OToolBoxWidget::InitInstance(this);
    d->m_pToolBox = OToolBoxWidget::GetInstance();
    d->m_pToolBoxDock->SetWidget(d->m_pToolBox);
    d->m_pToolBoxDock->hide();
    connect(d->m_pToolBoxDock, &QDockWidget::topLevelChanged, this, &MainWindow::ToolBoxLocationChanged);
    d->m_pToolBoxDock->toggleViewAction()->setText(tr("Tools"));

    d->m_pColorControl = new KLColorControl(this);
    d->m_pColorControl->SetBackground(VNApplication::GetBackground());
    d->m_pColorControl->SetForeground(VNApplication::GetForeground());
    d->m_pResetColorsShortcut = new KLShortcut(d->m_pColorControl, QKeySequence(Qt::Key_D));
    connect(d->m_pResetColorsShortcut, &KLShortcut::Activated, this, &MainWindow::OnResetGlobalColors);
    ConnectColorRelays();

    d->m_pToolBoxDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, d->m_pToolBoxDock);

    d->m_pMenuBar->setLayout(new QGridLayout);

    installEventFilter(this);
    if (VNApplication* application = VNApplication::GetInstance())
        application->installEventFilter(this);

    setWindowIcon(VNIconHelper::DisabledIcon(QStringLiteral("theme:Varnex.ico")));
    UpdateWindowTitle();

    d->m_pShowAllPanels = new QAction(this);
    d->m_pShowAllPanels->setCheckable(true);
    d->m_pShowAllPanels->setChecked(true);
    d->m_pShowAllPanels->setShortcut(QKeySequence(Qt::Key_Tab));
    d->m_pShowAllPanels->setShortcutContext(Qt::ApplicationShortcut);
    addAction(d->m_pShowAllPanels);
    connect(d->m_pShowAllPanels, &QAction::triggered, this, &MainWindow::OnShowAllPanels);

    d->m_pShowPanels = new QAction(this);
    d->m_pShowPanels->setCheckable(true);
    d->m_pShowPanels->setChecked(false);
    d->m_pShowPanels->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Tab));
    d->m_pShowPanels->setShortcutContext(Qt::ApplicationShortcut);
    addAction(d->m_pShowPanels);
    connect(d->m_pShowPanels, &QAction::triggered, this, &MainWindow::OnShowPanels);
    // Both toggles always show the same state.
    connect(d->m_pShowAllPanels, &QAction::triggered, d->m_pShowPanels, &QAction::setChecked);
    connect(d->m_pShowPanels, &QAction::triggered, d->m_pShowAllPanels, &QAction::setChecked);
}

void MainWindow::CompleteConstruction()
{
    CreatePanels();
    CreateMenus();
    VNMenuManager::Setup(d->m_pMenuBar);

    if (d->m_pLayersWidget)
    {
        connect(d->m_pLayersWidget, &LayersWidget::LayerFocusChanged, this, &MainWindow::LayerFocusChanged);
        d->m_pLayersDock = new KLDockWidget(tr("Layers"), this, Qt::WindowFlags());
        d->m_pLayersDock->SetWidget(d->m_pLayersWidget);
        d->m_pLayersDock->SetTitle(tr("Layers"));
        d->m_pLayersDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        d->m_pLayersDock->setObjectName(QStringLiteral("m_pLayersWidget"));
        addDockWidget(Qt::RightDockWidgetArea, d->m_pLayersDock);
        d->m_pLayersDock->hide();
        d->m_pLayersDock->show();
    }

    if (VNRecentManager* recent = VNRecentManager::GetInstance())
    {
        connect(recent, &VNRecentManager::RecentChanged, this, &MainWindow::OnRecentListChanged);
        UpdateRecentMenu();
    }

    if (d->m_pToolBox)
        d->m_pToolBox->AddBackgroundForegroundWidget(d->m_pColorControl);

    if (KLApplication* application = qobject_cast<KLApplication*>(VNApplication::GetInstance()))
        connect(application, &KLApplication::IncomingFileNames, this, &MainWindow::OnIncomingFileNames);

    d->m_pInputFocus = new MainWindowInputFocus(window());
    // The toolkit may drop the last active window while the server still
    // sends the editor's window the keys.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (!focus)
            QMetaObject::invokeMethod(this, [this] { FollowInputFocus(); }, Qt::QueuedConnection);
    });
}

namespace
{
// Tab and Shift+Tab show and hide the panels of the main window and its
// floating panels. Inside a dialog or any other window, while a modal window
// is up, and in a text field they keep their usual meaning: the focus moves
// to the next or previous field.
bool MainWindowTabMovesFocus(const QMainWindow* mainWindow, QObject* watched, const QKeyEvent* key)
{
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QWidget* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget))
        return true;
    // The main window sits inside the editor's own frame, its top-level window.
    const QWidget* window = widget->window();
    const bool ownWindow = window == mainWindow->window()
        || (qobject_cast<const QDockWidget*>(window) && window->parentWidget() == mainWindow);
    return !ownWindow || QApplication::activeModalWidget();
}

// Whether the hidden widget is a window that took the keyboard from the
// editor's window: a dialog, modal or not (the filters' tool dialogs), or a
// floating panel. Without a window manager nobody else hands the keyboard
// back as it goes; a pop-up gives it back to the window it opened from.
bool MainWindowGivesFocusBack(const QMainWindow* mainWindow, const QWidget* hidden)
{
    if (hidden->isModal())
        return true;
    if (!hidden->isWindow() || hidden == mainWindow->window())
        return false;
    const Qt::WindowType kind = hidden->windowType();
    return kind == Qt::Dialog || kind == Qt::Tool;
}
} // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: only a few kinds matter.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == this)
    {
        QMetaObject::invokeMethod(this, [this] { PlaceFloatingPanels(); }, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::Expose && watched == window()->windowHandle())
    {
        // The panels held back until the window is on the screen follow it
        // now: a window manager keeps a tool window above its owner only when
        // it found the owner on the screen as the tool window came.
        if (!d->m_heldPanels.isEmpty() && window()->windowHandle()->isExposed())
            QMetaObject::invokeMethod(this, [this] { ShowHeldPanels(); }, Qt::QueuedConnection);
        if (d->m_focusPending)
            QMetaObject::invokeMethod(this, [this] { TakeKeyboardFocus(); }, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::Hide && watched->isWidgetType() && MainWindowGivesFocusBack(this, static_cast<QWidget*>(watched)))
    {
        QMetaObject::invokeMethod(this, [this] { RegainKeyboardFocus(); }, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::Expose)
    {
        // A window manager may put a floating window elsewhere as it maps
        // it: once it is on the screen, it goes back where it belongs.
        const QWindow* handle = qobject_cast<QWindow*>(watched);
        const QWidget* widget = handle && handle->isExposed() ? QWidget::find(handle->winId()) : nullptr;
        if (widget && widget->windowType() == Qt::Tool && widget->parentWidget() == this)
            QMetaObject::invokeMethod(this, [this] { PlaceFloatingPanels(); }, Qt::QueuedConnection);
        return false;
    }
    if (type == QEvent::Show && watched != this && watched->isWidgetType())
    {
        // A floating window of this window opens where it belongs, and stays
        // there while a window manager maps it.
        QWidget* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Tool && widget->parentWidget() == this)
        {
            PlaceFloatingPanels();
            KLWindowPlacement::PlaceWindow(widget);
        }
        return false;
    }
    if ((type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType())
    {
        QWidget* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Tool && widget->parentWidget() == this)
            NoteFloatingPanelGeometry(widget, type, event->spontaneous());
    }
    if (type == QEvent::Resize && watched == centralWidget())
    {
        // The document area shrinks as the docked panels take their places:
        // a floating panel that no longer lies wholly over it moves back.
        PlaceFloatingPanels();
        return false;
    }
    if (type != QEvent::Close && type != QEvent::HelpRequest && type != QEvent::ShortcutOverride)
        return false;
    if (!d->m_closingAll)
    {
        if (KLMdiSubWindow* subWindow = qobject_cast<KLMdiSubWindow*>(watched))
        {
            if (type != QEvent::Close)
                return false;
            QWidget* content = subWindow->GetWidget();
            bool mayClose = true;
            if (VNDocumentWidget* widget = qobject_cast<VNDocumentWidget*>(content))
                mayClose = AskCloseDocument(widget);
            else if (KLBatchView* view = qobject_cast<KLBatchView*>(content))
                mayClose = AskCloseBatch(view);
            if (mayClose)
                return false;
            event->ignore();
            return true;
        }
    }
    if (type == QEvent::Close && watched == this)
    {
        if (!CloseAllWithPrompts())
        {
            CloseOnceUnlocked();
            event->ignore();
            return true;
        }
    }
    if (type == QEvent::ShortcutOverride && MainWindowTabMovesFocus(this, watched, static_cast<QKeyEvent*>(event)))
    {
        // Taken by the widget: it gets the key press, not the panel shortcut.
        event->accept();
        return true;
    }
    if (watched != this)
        return false;
    if (type == QEvent::HelpRequest)
        showHelp();
    if (type == QEvent::ShortcutOverride)
    {
        QKeyEvent* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta) && key->modifiers() == Qt::AltModifier)
            return true;
    }
    return false;
}

void MainWindow::TakeKeyboardFocus()
{
    QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    // Setting the input focus on a window that is not mapped yet fails.
    d->m_focusPending = !handle || !handle->isExposed();
    // A modal window up keeps the focus; its closing brings it back here.
    if (d->m_focusPending || QApplication::activeModalWidget())
        return;
    top->activateWindow();
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != top)
        d->m_pAreaWidget->setFocus(Qt::OtherFocusReason);
}

void MainWindow::RegainKeyboardFocus()
{
    const QWidget* top = window();
    if (!top->isVisible() || top->isMinimized() || QApplication::activePopupWidget())
        return;
    // A window just hidden may still count as the active one until the
    // window system says otherwise.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != top && active->isVisible())
        return;
    TakeKeyboardFocus();
    FollowInputFocus();
}

void MainWindow::FollowInputFocus()
{
    QWidget* top = window();
    if (!d->m_pInputFocus || !d->m_pInputFocus->HasInputFocus() || !top->isVisible()
        || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Asking the window manager for the focus the window has already
    // brings no new focus event: the server's word stands.
    const QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        QApplication::setActiveWindow(top);
}

QMenu* MainWindow::createPopupMenu()
{
    return nullptr;
}

MainWindow::~MainWindow()
{
    // Events of the whole application pass the filter no more while the
    // window's parts go.
    if (VNApplication* application = VNApplication::GetInstance())
        application->removeEventFilter(this);
    delete d->m_pInputFocus;
    d->m_pInputFocus = nullptr;
    // The contents of the two tool panels belong to their managers and
    // outlive the main window.
    if (d->m_pToolOptionBar)
    {
        if (QWidget* content = VNToolBarManager::GeneralContent())
        {
            content->hide();
            content->setParent(nullptr);
        }
    }
    if (d->m_pToolPropertyDock)
    {
        if (QWidget* content = VNToolWidgetManager::GeneralContent())
        {
            content->hide();
            content->setParent(nullptr);
        }
    }
    delete d->m_pExitExtra;
    delete d->m_pCloseAllExtra;
    delete d->m_pCloseExtra;
    // Sub-windows still open report their closing while the records exist,
    // and their documents go before the plug-ins whose adjustments hold
    // sessions in them.
    delete d->m_pArea;
    d->m_pArea = nullptr;
    d->m_pAreaWidget = nullptr;
    // The disposal thread finishes before the plug-ins whose code may still
    // free a closed document are unloaded.
    KLDocumentUtilizer::ReleaseInstance();
    delete d->m_pRecentMenu;
    delete d->m_pStyleDock;
    VNImageFileManager::ReleaseReadersPool();
    VNApplication::UnloadPlugins();
    qDeleteAll(d->m_documents);
    d->m_documents.clear();
    LayersWidget::ReleaseInstance();
    d->m_pLayersWidget = nullptr;
    OToolBoxWidget::ReleaseInstance();
    d->m_pToolBox = nullptr;
    d->m_documentWidgets.clear();
    d->m_batches.clear();
    delete d;
    d = nullptr;
}
