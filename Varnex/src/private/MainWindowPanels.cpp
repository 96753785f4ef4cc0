// The document area, the panels around it, the Window menu that toggles
// them, the panel state bits and the window layout kept in the user values.
#include "mainwindow.h"

#include "KLDialog.h"
#include "KLDockWidget.h"
#include "KLDocumentArea.h"
#include "KLImageStyleWidget.h"
#include "KLMainToolBarManager.h"
#include "KLPanelPlacement.h"
#include "KLResource.h"
#include "KLShortcut.h"
#include "KLToolBar.h"
#include "LayersWidget.h"
#include "MainWindowPrivate.h"
#include "OToolBoxWidget.h"
#include "VNApplication.h"
#include "VNMenuManager.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>

#include <iterator>

namespace
{
constexpr int FloatingPanelMargin = 8;

// The windows that float over the main window: its floating panels and the
// tool windows that plug-ins give it as parent (the Navigator), in the order
// they were made.
QList<QWidget*> MainWindowToolWindows(const QMainWindow* window)
{
    QList<QWidget*> windows;
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->windowType() == Qt::Tool && child->isVisible())
            windows << child;
    return windows;
}
} // namespace

void MainWindow::CreateDocumentArea()
{
    d->m_pArea = new KLDocumentArea(this);
    d->m_pAreaWidget = d->m_pArea;
    d->m_pArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->m_pArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(d->m_pArea, &KLDocumentArea::DropFiles, this, qOverload<QStringList>(&MainWindow::OnDropFiles));
    connect(d->m_pArea, &KLDocumentArea::DropImage, this, qOverload<QImage>(&MainWindow::OnDropImage));
    connect(d->m_pAreaWidget, &KLMdiAreaWidget::SubWindowAboutClose, this, &MainWindow::OnSubWindowAboutClose);
    connect(d->m_pAreaWidget, &KLMdiAreaWidget::SubWindowActivated, this, &MainWindow::OnSubWindowActivated);
    KLShortcut* next = new KLShortcut(this, QKeySequence(QKeySequence::NextChild));
    connect(next, &KLShortcut::Activated, d->m_pAreaWidget, &KLMdiAreaWidget::ActivateNextSubWindow);
    KLShortcut* previous = new KLShortcut(this, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Tab));
    connect(previous, &KLShortcut::Activated, d->m_pAreaWidget, &KLMdiAreaWidget::ActivatePreviousSubWindow);
    setCentralWidget(d->m_pAreaWidget);
}

void MainWindow::CreatePanels()
{
    d->m_pToolPropertyDock = new KLDockWidget(tr("Tool panel"), this, Qt::WindowFlags());
    connect(VNToolWidgetManager::GetInstance(), &VNToolWidgetManager::ContentChanged, this,
            &MainWindow::OnToolWidgetContentChanged);
    d->m_pToolPropertyDock->SetWidget(VNToolWidgetManager::GeneralContent());
    d->m_pToolPropertyDock->setAllowedAreas(Qt::RightDockWidgetArea);
    d->m_pToolPropertyDock->setObjectName(QStringLiteral("pToolWidgetManager"));
    addDockWidget(Qt::RightDockWidgetArea, d->m_pToolPropertyDock);
    d->m_pToolPropertyDock->setFloating(true);
    d->m_pToolPropertyDock->setFocusPolicy(Qt::NoFocus);
    d->m_pToolPropertyDock->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    d->m_pToolPropertyDock->hide();

    d->m_pStyleDock = new KLDockWidget(tr("Image style"), this, Qt::WindowFlags());
    d->m_pStyleDock->SetWidget(new KLImageStyleWidget(d->m_pStyleDock));
    d->m_pStyleDock->setAllowedAreas(Qt::RightDockWidgetArea);
    d->m_pStyleDock->setObjectName(QStringLiteral("m_pStylePanel"));
    addDockWidget(Qt::RightDockWidgetArea, d->m_pStyleDock);
    d->m_pStyleDock->setFloating(true);
    QSize size = d->m_pStyleDock->sizeHint();
    size.setWidth(KLResource::GetData(KLResource::ImageStylePanelWidth).toInt());
    QSizePolicy policy = d->m_pStyleDock->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Maximum);
    d->m_pStyleDock->setSizePolicy(policy);
    d->m_pStyleDock->resize(size);
    d->m_pStyleDock->hide();
}

// Each floating window goes over the document area, on the main window's
// screen, clear of the menu bar, the tool bars, the docked panels and the
// floating windows before it; one that already stands so stays where it is,
// wherever it was restored from, whatever page of the area is in front. One
// placed before, still over the area, that a window before it now covers
// moves up or down in its column, else to a column at the area's edge, never
// further into the area. Any other goes to the area's top-left corner, then
// down and rightwards: every page fills the area, and a batch page keeps its
// output settings in its right column, which stays in view. A window pushed
// so by an area that is small only for a while (a slow start passes through
// smaller sizes before the window reaches its own) goes back where it was
// left once the area holds it again, unless it was moved meanwhile. Each
// stays a tool window of the editor's window, so that a window manager keeps
// it above that window, and is raised: without a window manager, windows
// mapped before the editor's window would lie under it.
void MainWindow::PlaceFloatingPanels()
{
    const QWidget* central = centralWidget();
    if (!isVisible() || !central)
        return;
    QRect area(central->mapToGlobal(QPoint(0, 0)), central->size());
    if (const QScreen* screen = window()->screen())
        area &= screen->availableGeometry();
    QVector<QRect> taken;
    const QList<QWidget*> panels = MainWindowToolWindows(this);
    for (auto it = d->m_pushedPanels.begin(); it != d->m_pushedPanels.end();)
        it = panels.contains(it.key()) ? std::next(it) : d->m_pushedPanels.erase(it);
    for (QWidget* panel : panels)
    {
        const QRect given = FloatingPanelGeometry(panel);
        // While a window manager frames a window, Qt may reckon its frame
        // smaller than its inside: a frame never is.
        const QSize margins = (panel->frameGeometry().size() - panel->size()).expandedTo(QSize(0, 0));
        const QRect frame(given.topLeft(), given.size() + margins);
        const auto pushed = d->m_pushedPanels.constFind(panel);
        const bool stayedPushed = pushed != d->m_pushedPanels.cend() && pushed->pushed == frame.topLeft();
        const QRect wanted = stayedPushed ? QRect(pushed->left, frame.size()) : frame;
        // One placed before that still stands over the area keeps its
        // distance from the area's sides when a window before it grew or
        // came over it: a tool's property panel that changes with the tool
        // never pushes another into the picture.
        const auto placed = d->m_placedPanels.constFind(panel);
        const bool hasPlace = placed != d->m_placedPanels.cend() && *placed == panel && area.contains(wanted);
        const QPoint place = hasPlace
            ? KLPanelPlacement::Keep(wanted, area, taken, FloatingPanelMargin, Qt::LeftEdge)
            : KLPanelPlacement::Place(wanted, area, taken, FloatingPanelMargin, Qt::LeftEdge);
        d->m_placedPanels.insert(panel, panel);
        if (place == wanted.topLeft())
            d->m_pushedPanels.remove(panel);
        else
            d->m_pushedPanels.insert(panel, {wanted.topLeft(), place});
        if (panel->size() != given.size())
            panel->resize(given.size());
        // Moved even where it stands: a place the program chose is one that
        // a window manager keeps instead of choosing its own.
        panel->move(place);
        taken << QRect(place, frame.size());
        QWindow* handle = panel->windowHandle();
        QWindow* owner = window()->windowHandle();
        if (handle && handle->transientParent() != owner)
        {
            handle->setTransientParent(owner);
            // The window manager reads the owner as a window is mapped: one
            // on the screen already is mapped anew.
            if (handle->isVisible())
            {
                panel->hide();
                panel->show();
            }
        }
        panel->raise();
    }
    RaiseDialogsOverPanels();
}

namespace
{
// Whether the place is one the program gave the window before the last one.
bool GivenEarlier(const QVector<QPoint>& given, const QPoint& place)
{
    return !given.isEmpty() && given.constLast() != place && given.contains(place);
}
} // namespace

void MainWindow::NoteFloatingPanelGeometry(QWidget* panel, QEvent::Type type, bool reported)
{
    MainWindowPrivate::GivenPlaces& given = d->m_givenPlaces[panel];
    // Another window made where one that is gone stood.
    if (given.window != panel)
        given = {panel, {}, panel->size()};
    if (type == QEvent::Resize)
    {
        if (!reported)
            given.size = panel->size();
        return;
    }
    const QPoint place = panel->frameGeometry().topLeft();
    if (!reported)
    {
        if (given.places.isEmpty() || given.places.constLast() != place)
            given.places << place;
        return;
    }
    // The answer to an earlier request.
    if (GivenEarlier(given.places, place))
        return;
    // The place last given, or one the user or the window manager chose.
    given.places = {place};
}

QRect MainWindow::FloatingPanelGeometry(QWidget* panel) const
{
    const QRect stands(panel->frameGeometry().topLeft(), panel->size());
    const auto given = d->m_givenPlaces.constFind(panel);
    if (given == d->m_givenPlaces.cend() || given->window != panel || !GivenEarlier(given->places, stands.topLeft()))
        return stands;
    // The size came with the late answer too: a window's first size on the
    // screen may be one the program never set.
    return QRect(given->places.constLast(), given->size);
}

// A dialog or message box up while a floating window comes or is raised (a
// file named at the start that cannot be opened reports so before the
// panels follow the window) would lie under it, its text and buttons hidden:
// the dialogs go back on top, the modal one last, and it keeps the keyboard.
void MainWindow::RaiseDialogsOverPanels()
{
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != modal && top->isVisible() && (top->windowType() == Qt::Dialog || qobject_cast<KLDialog*>(top)))
            top->raise();
    if (!modal || !modal->isVisible())
        return;
    modal->raise();
    modal->activateWindow();
}

void MainWindow::HoldFloatingPanels()
{
    const QWindow* handle = window()->windowHandle();
    if (window()->isVisible() && handle && handle->isExposed())
        return;
    // Hiding unticks the panels' entries; the panels the user chose stay chosen.
    const unsigned int state = d->m_panelState;
    for (QDockWidget* panel : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    {
        if (!panel->isFloating() || !panel->isVisible())
            continue;
        if (!d->m_heldPanels.contains(panel))
            d->m_heldPanels << panel;
        panel->hide();
    }
    d->m_panelState = state;
}

void MainWindow::ShowHeldPanels()
{
    // A window closed meanwhile keeps them: shown, they would keep the
    // application from ending.
    if (!window()->isVisible() || d->m_quitAccepted)
        return;
    const QList<QPointer<QDockWidget>> held = d->m_heldPanels;
    d->m_heldPanels.clear();
    for (QDockWidget* panel : held)
        if (panel)
            panel->show();
}

void MainWindow::CreateWindowMenu()
{
    d->MakeTopMenu(VNMenuManager::WindowMenu, tr("&Window"));

    if (d->m_pToolBox)
    {
        QAction* toolBox = d->m_pToolBox->GetVisibilityAction();
        toolBox->setText(tr("Tool panel"));
        VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 0, toolBox);
        connect(toolBox, &QAction::toggled, this, &MainWindow::OnShowToolBox);
    }
    connect(d->m_pToolBoxDock->toggleViewAction(), &QAction::toggled, this, &MainWindow::OnToolBoxVisibilityTriggered);

    d->m_pToolPropertyEntry = VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 1);
    if (!d->m_pToolPropertyEntry)
        d->m_pToolPropertyEntry = new QAction(this);
    d->m_pToolPropertyEntry->setText(tr("Tool property panel"));
    d->m_pToolPropertyEntry->setCheckable(true);
    d->m_pToolPropertyEntry->setChecked(d->m_pToolPropertyDock->isVisible());
    d->m_pToolPropertyEntry->setEnabled(false);
    connect(d->m_pToolPropertyEntry, &QAction::toggled, this, &MainWindow::OnToolWidgetVisibilityTriggered);
    if (!VNToolWidgetManager::IsGeneralContentEmpty())
        CoupleToolPropertyEntry(true);

    if (d->m_pLayersWidget)
    {
        QAction* layers = d->m_pLayersWidget->GetVisibilityAction();
        layers->setCheckable(true);
        VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 2, layers);
        connect(layers, &QAction::toggled, this, &MainWindow::OnLayerWidgetShow);
        connect(layers, &QAction::triggered, this, &MainWindow::OnLayersVisibilityTriggered);
    }

    QAction* style = d->m_pStyleDock->toggleViewAction();
    style->setText(tr("Image style panel   "));
    style->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_F9));
    VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 3, style);
    connect(style, &QAction::toggled, this, &MainWindow::OnImageStyleVisibilityTriggered);
    VNMenuManager::CreateAction(VNMenuManager::ModuleMenu, 1, style);
    if (d->m_pLayersWidget)
        d->m_pLayersWidget->SetStyleVisibilityAction(style);

    if (d->m_pMainToolBarAction)
        VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 6, d->m_pMainToolBarAction);
    VNMenuManager::CreateAction(VNMenuManager::WindowMenu, 7, d->m_pToolOptionBar->toggleViewAction());
}

void MainWindow::CoupleToolPropertyEntry(bool couple)
{
    disconnect(d->m_dockToEntry);
    disconnect(d->m_entryToDock);
    if (!couple)
        return;
    d->m_dockToEntry = connect(d->m_pToolPropertyDock->toggleViewAction(), &QAction::toggled, d->m_pToolPropertyEntry,
                               &QAction::setChecked);
    d->m_entryToDock = connect(d->m_pToolPropertyEntry, &QAction::toggled, d->m_pToolPropertyDock, &QWidget::setVisible);
    d->m_pToolPropertyEntry->setEnabled(true);
}

void MainWindow::RestoreWindowState()
{
    bool ok = false;
    const unsigned int panels = VNApplication::GetUserValue(QStringLiteral("MainWindow/PanelState"), 63u).toUInt(&ok);
    d->m_panelState = ok ? panels : unsigned(AllPanels);
    // Panels held back before this (a tool that gave the tool property panel
    // content as the plug-ins loaded) were shown under the first start's
    // panel state: the restored layout and state decide anew which to show.
    d->m_heldPanels.clear();
    // A garbled layout is refused by restoreState and the default one stays.
    const QByteArray state = VNApplication::GetUserValue(QStringLiteral("MainWindow/State"), QByteArray()).toByteArray();
    if (!state.isEmpty())
        restoreState(state, 0);
    // Restoring only shows: panels hidden already stay so.
    ShowMarkedPanels(true, true);
    const bool showAll = VNApplication::GetUserValue(QStringLiteral("MainWindow/ShowAllState"), true).toBool();
    d->m_pShowAllPanels->setChecked(showAll);
    d->m_pShowPanels->setChecked(showAll);
    HoldFloatingPanels();
}

// The marked panels in their fixed order; the tool property panel and the
// tool option bar take part only while a tool gives them content.
void MainWindow::ShowMarkedPanels(bool show, bool withToolBox)
{
    const unsigned int state = d->m_panelState;
    auto apply = [show](QWidget* panel) {
        if (panel)
            panel->setVisible(show);
    };
    if (withToolBox && (state & ToolBoxPanel))
        apply(d->m_pToolBoxDock);
    if (state & ImageStylePanel)
        apply(d->m_pStyleDock);
    if ((state & MainToolBarPanel) && KLMainToolBarManager::Instance())
        apply(d->m_pMainToolBar);
    if (state & LayersPanel)
        apply(d->m_pLayersDock);
    if ((state & ToolPropertyPanel) && d->m_pToolPropertyEntry && d->m_pToolPropertyEntry->isEnabled())
        apply(d->m_pToolPropertyDock);
    if ((state & ToolOptionBarPanel) && d->m_pToolOptionBar->toggleViewAction()->isVisible())
        apply(d->m_pToolOptionBar);
}

void MainWindow::OnShowAllPanels(bool show)
{
    const unsigned int state = d->m_panelState;
    ShowMarkedPanels(show, true);
    if (!show)
        d->m_panelState = state;
}

void MainWindow::OnShowPanels(bool show)
{
    const unsigned int state = d->m_panelState;
    ShowMarkedPanels(show, false);
    if (!show)
        d->m_panelState = state;
}

unsigned int MainWindow::GetPanelState() const
{
    return d->m_panelState;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!PrepareQuit(event))
        return;
    if (!d->m_stateSaved)
    {
        VNApplication::SetUserValues({{QStringLiteral("MainWindow/State"), saveState(0)},
                                      {QStringLiteral("MainWindow/PanelState"), d->m_panelState}});
        d->m_stateSaved = true;
    }
    // The floating windows go with this window: one left on the screen would
    // keep the application from ending. The panels the user chose stay chosen.
    const unsigned int state = d->m_panelState;
    for (QWidget* panel : MainWindowToolWindows(this))
        panel->hide();
    d->m_panelState = state;
    event->accept();
}

void MainWindow::ToolBoxLocationChanged(bool floating)
{
    if (floating && d->m_pToolBoxDock)
        d->m_pToolBoxDock->resize(d->m_pToolBoxDock->sizeHint());
}

void MainWindow::SetPanelBit(unsigned int bit, bool on)
{
    if (on)
        d->m_panelState |= bit;
    else
        d->m_panelState &= ~bit;
}

void MainWindow::OnToolBoxVisibilityTriggered(bool on)
{
    SetPanelBit(ToolBoxPanel, on);
}

void MainWindow::OnToolWidgetVisibilityTriggered(bool on)
{
    SetPanelBit(ToolPropertyPanel, on);
}

void MainWindow::OnToolPropertyVisibilityTriggered(bool on)
{
    SetPanelBit(ToolPropertyPanel, on);
}

void MainWindow::OnLayersVisibilityTriggered(bool on)
{
    SetPanelBit(LayersPanel, on);
}

void MainWindow::OnImageStyleVisibilityTriggered(bool on)
{
    SetPanelBit(ImageStylePanel, on);
}

void MainWindow::OnMainToolBarVisibilityTriggered(bool on)
{
    SetPanelBit(MainToolBarPanel, on);
}

void MainWindow::OnToolBarVisibilityTriggered(bool on)
{
    SetPanelBit(ToolOptionBarPanel, on);
}

void MainWindow::OnShowToolBox(bool show)
{
    if (d->m_pToolBoxDock)
        d->m_pToolBoxDock->setVisible(show);
}

void MainWindow::OnLayerWidgetShow(bool show)
{
    if (d->m_pLayersDock)
        d->m_pLayersDock->setVisible(show);
}

void MainWindow::OnToolBarContentChanged()
{
    QWidget* content = VNToolBarManager::GeneralContent();
    if (VNToolBarManager::IsGeneralContentEmpty() || !content)
    {
        d->m_pToolOptionBar->setWindowTitle(QString());
        d->m_pToolOptionBar->toggleViewAction()->setVisible(false);
        d->m_pToolOptionBar->hide();
        return;
    }
    d->m_pToolOptionBar->setWindowTitle(content->windowTitle());
    d->m_pToolOptionBar->toggleViewAction()->setVisible(true);
    d->m_pToolOptionBar->setVisible(d->m_panelState & ToolOptionBarPanel);
    if (d->m_pToolOptionBar->isFloating())
        d->m_pToolOptionBar->adjustSize();
}

void MainWindow::OnToolWidgetContentChanged()
{
    if (!d->m_pToolPropertyDock || !d->m_pToolPropertyEntry)
        return;
    QWidget* content = VNToolWidgetManager::GeneralContent();
    if (VNToolWidgetManager::IsGeneralContentEmpty() || !content)
    {
        d->m_pToolPropertyDock->setWindowTitle(QString());
        d->m_pToolPropertyEntry->setEnabled(false);
        CoupleToolPropertyEntry(false);
        d->m_pToolPropertyDock->hide();
        d->m_heldPanels.removeAll(d->m_pToolPropertyDock);
        return;
    }
    d->m_pToolPropertyDock->setWindowTitle(content->windowTitle());
    CoupleToolPropertyEntry(true);
    d->m_pToolPropertyDock->setVisible(d->m_panelState & ToolPropertyPanel);
    HoldFloatingPanels();
}
