/*
 * Turns mouse, key, menu and tool bar input into scale changes on the current document view, and
 * keeps a loupe on the point under the mouse. Relative zooms pass through ZoomAt, fixed ones
 * through ZoomTo and dragged rectangles through ZoomToRect. In a drag the press fixes m_pressPoint
 * and makes the band, moves store pending positions for FollowPointer to apply, and the release
 * flushes them and zooms; EndDrag cuts this short. The mode has no member of its own: it is the
 * checked state of the two zoom buttons, and m_altSwap remembers that Alt has flipped it.
 */
#include "ZoomTool_p.h"

#include "CameraView.h"
#include "IDocumentView.h"
#include "KLMdiArea.h"
#include "KLScenePixel.h"
#include "KeloAppKeyHook.h"
#include "OToolBoxButton.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "ui_ZoomToolBar.h"
#include "ui_ZoomToolWidget.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QShortcut>

namespace
{
// SaveSettings writes under this key and LoadSettings reads it, so changing the text loses the
// stored choice.
const char* const kZoomActiveKey = "ZoomTool/Active";
const int kZoomViewMenu = 8;
const int kZoomButtonPosition = 13;
const int kZoomCursorSize = 24;
// Least time in milliseconds between two updates of the band and the loupe, about one frame at 60
// frames a second.
const qint64 kZoomFrameMs = 16;
} // namespace

ZoomToolPrivate::ZoomToolPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
    , m_keyHook(KeloAppKeyHook::instance())
{
    connect(this, &KLViewToolBase::OnActivate, this, &ZoomToolPrivate::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &ZoomToolPrivate::DocumentViewChangedSlot);
    connect(m_keyHook, &KeloAppKeyHook::KeyPressed, this, &ZoomToolPrivate::KeyPressed);
    connect(m_keyHook, &KeloAppKeyHook::KeyReleased, this, &ZoomToolPrivate::KeyReleased);
    connect(this, &KLViewToolBase::OnDocumentStateChanged, this, &ZoomToolPrivate::DocumentStateChanged);
    // A drag never outlives the tool's hold on the view; sent while the
    // handle still wraps the old view.
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &ZoomToolPrivate::EndDrag);
    // Kept apart from ActivateSlot, which returns early when there is no view; a drag has to end
    // in that case as well.
    connect(this, &KLViewToolBase::OnActivate, this, [this](bool on) {
        if (!on)
            EndDrag();
    });
    // Each start covers the rest of one frame, after which FollowPointer applies what the moves
    // have stored.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &ZoomToolPrivate::FollowPointer);
}

ZoomToolPrivate::~ZoomToolPrivate()
{
    EndDrag();
    // The main window is this shortcut's parent, so without the delete it would stay behind when
    // the tool goes. The guarded pointers are null if another owner has already deleted the
    // object, and deleting null does nothing.
    delete m_actualPixelsShortcut;
    delete m_toolButton;
    delete m_toolWidget;
    delete m_toolBar;
    m_menuItems.clear();
    m_menuIds.clear();
}

// Settings and menus ---------------------------------------------------------

void ZoomToolPrivate::SaveSettings()
{
    // Without an activate action nothing is written and the stored value stays as it was.
    if (VNActivateAction* action = GetActivateAction())
        VNApplication::SetUserValue(QLatin1String(kZoomActiveKey), action->IsChecked());
}

void ZoomToolPrivate::LoadSettings()
{
    VNActivateAction* action = GetActivateAction();
    if (!action)
        return;
    const bool active = VNApplication::GetUserValue(QLatin1String(kZoomActiveKey), false).toBool();
    action->SetChecked(active);
    if (m_toolButton)
        m_toolButton->setChecked(active);
}

QList<QMenu*> ZoomToolPrivate::GetMenus()
{
    return {};
}

QList<int> ZoomToolPrivate::GetMenuIds()
{
    return m_menuIds;
}

std::set<MainMenuItem> ZoomToolPrivate::GetMenuItems()
{
    return m_menuItems;
}

// Widgets --------------------------------------------------------------------

QWidget* ZoomToolPrivate::GetToolWidget()
{
    return m_toolWidget;
}

QWidget* ZoomToolPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* ZoomToolPrivate::GetToolButton()
{
    return m_toolButton;
}

int ZoomToolPrivate::GetToolButtonPosition()
{
    return kZoomButtonPosition;
}

void ZoomToolPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    // The Ui object holds plain pointers to the children of m_toolBar, and these do not turn null
    // when the widget is deleted. Methods therefore test m_toolBar before they reach through
    // m_bar.
    m_bar.reset(new Ui::ZoomToolBar);
    m_bar->setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Zoom toolbar"));
    // The resize flag is passed on to every zoom, which does not act on it.
    m_bar->m_pResizeWindowChb->hide();
    m_bar->m_pResizeWindowChb->setChecked(false);
    // The zoom buttons are modes, so their toggled signal is used, which also fires when FlipMode
    // checks them from code. The other two act at once on a click.
    connect(m_bar->m_pZoomInBtn, &QToolButton::toggled, this, &ZoomToolPrivate::ZoomIn);
    connect(m_bar->m_pZoomOutBtn, &QToolButton::toggled, this, &ZoomToolPrivate::ZoomOut);
    connect(m_bar->m_pActualBtn, &QToolButton::clicked, this, &ZoomToolPrivate::ActualPixels);
    connect(m_bar->m_pFitScreenBtn, &QToolButton::clicked, this, &ZoomToolPrivate::FitScreen);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void ZoomToolPrivate::CreateToolWidget()
{
    m_toolWidget = new QWidget;
    m_widget.reset(new Ui::ZoomToolWidget);
    m_widget->setupUi(m_toolWidget);
    m_camera = new CameraView(m_widget->m_pWorkAreaWidget);
    m_camera->SetScaleFactorRange(1, 32);
    m_camera->SetScaleFactor(2);
    m_widget->m_pWorkAreaLayout->addWidget(m_camera);
    // Set before the signals are connected, so the starting value, equal to the loupe's scale
    // above, does not run through SetScale.
    m_widget->m_pZoomSldr->setValue(2);
    // The casts give the elements one common type, without which the braced list could not be
    // deduced for the loop.
    for (QWidget* child : {static_cast<QWidget*>(m_widget->m_pZoomLbl), static_cast<QWidget*>(m_widget->m_pZoomSldr),
                           static_cast<QWidget*>(m_widget->m_pZoomSpn), static_cast<QWidget*>(m_widget->m_pGridTypeLbl),
                           static_cast<QWidget*>(m_widget->m_pGridTypeCmb),
                           static_cast<QWidget*>(m_widget->m_pCameraPreviewLine), m_widget->m_pWorkAreaWidget,
                           static_cast<QWidget*>(m_camera)})
        child->setVisible(true);
    // Slider and loupe drive each other through SetScale and ScaleFactorChanged. The circle ends
    // because QSlider emits valueChanged only when its value really changes.
    connect(m_widget->m_pZoomSldr, &QSlider::valueChanged, this, &ZoomToolPrivate::SetScale);
    connect(m_camera, &CameraView::ScaleChanged, this, &ZoomToolPrivate::ScaleFactorChanged);
    connect(m_widget->m_pGridTypeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZoomToolPrivate::GridTypeChanged);
    m_toolWidget->setWindowTitle(tr("Zoom tool"));
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

void ZoomToolPrivate::CreateToolButton()
{
    m_toolButton = new OToolBoxButton(nullptr);
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &ZoomToolPrivate::ToolBoxButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &ZoomToolPrivate::ToolBoxButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_Z));
    auto* action = new QAction(VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:tool-bar-search.png"))),
                               tr("Zoom tool"), m_toolButton);
    action->setCheckable(true);
    action->setChecked(true);
    m_toolButton->setDefaultAction(action);
    m_toolButton->setChecked(false);
    // The menu entries are made along with the button, so GetMenuItems returns an empty set until
    // then.
    CreateMenuEntries();
}

QCursor ZoomToolPrivate::GetToolCursor()
{
    const QPixmap file(QStringLiteral("theme:zoom-cursor.png"));
    // Without the theme's picture the cross stands in.
    if (file.isNull())
        return QCursor(Qt::CrossCursor);
    const QPixmap picture =
        file.scaled(kZoomCursorSize, kZoomCursorSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The hot spot is the middle of the picture, (12, 12) at 24 x 24, so a click zooms around the
    // point under its centre.
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

// View menu ------------------------------------------------------------------

QAction* ZoomToolPrivate::AddMenuEntry(int key, const QString& text, const QKeySequence& shortcut, const char* slot)
{
    // The parent is the tool's own parent and not the tool, so deleting the tool does not by
    // itself delete the entry.
    auto* action = new QAction(text, parent());
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The slot arrives as text from SLOT() and is matched by name at run time: a method renamed or
    // moved out of the slots section still compiles, but its entry stops working. A null slot
    // makes a separator.
    if (slot)
        connect(action, SIGNAL(triggered()), this, slot);
    else
        action->setSeparator(true);
    m_menuItems.insert(MainMenuItem(action, {kZoomViewMenu, key}));
    return action;
}

void ZoomToolPrivate::CreateMenuEntries()
{
    QAction* zoomIn = AddMenuEntry(1, tr("Zoom in"), QKeySequence::ZoomIn, SLOT(ZoomInAction()));
    AddMenuEntry(2, tr("Zoom out"), QKeySequence::ZoomOut, SLOT(ZoomOutAction()));
    AddMenuEntry(3, QStringLiteral("25%"), QKeySequence(), SLOT(Zoom25()));
    AddMenuEntry(4, QStringLiteral("50%"), QKeySequence(), SLOT(Zoom50()));
    QAction* actual = AddMenuEntry(5, tr("100%"), QKeySequence(Qt::CTRL + Qt::Key_1), SLOT(ActualPixels()));
    AddMenuEntry(6, QStringLiteral("200%"), QKeySequence(), SLOT(Zoom200()));
    AddMenuEntry(7, QStringLiteral("400%"), QKeySequence(), SLOT(Zoom400()));
    AddMenuEntry(8, QStringLiteral("600%"), QKeySequence(), SLOT(Zoom600()));
    AddMenuEntry(9, QStringLiteral("800%"), QKeySequence(), SLOT(Zoom800()));
    AddMenuEntry(10, QStringLiteral("1000%"), QKeySequence(), SLOT(Zoom1000()));
    AddMenuEntry(11, QString(), QKeySequence(), nullptr);
    AddMenuEntry(12, tr("Fit on screen"), QKeySequence(Qt::CTRL + Qt::Key_0), SLOT(FitScreen()));

    QMainWindow* window = KLMdiArea::MainWindow();
    // The menu entries above stand without a main window; the extra key combinations below need
    // one to listen in.
    if (!window)
        return;
    auto* zoomInKey = new QAction(parent());
    // Lets Ctrl and = zoom in without Shift on keyboards where plus is the shifted =. The action
    // goes to the window and not into m_menuItems, so it adds a key but no second menu entry.
    zoomInKey->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Equal));
    zoomInKey->setShortcutContext(Qt::WindowShortcut);
    connect(zoomInKey, &QAction::triggered, zoomIn, &QAction::trigger);
    window->addAction(zoomInKey);
    m_actualPixelsShortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_0), window);
    m_actualPixelsShortcut->setContext(Qt::WindowShortcut);
    connect(m_actualPixelsShortcut, &QShortcut::activated, actual, &QAction::trigger);
}

void ZoomToolPrivate::EnableMenuEntries(bool enable)
{
    for (const MainMenuItem& item : m_menuItems)
    {
        if (QAction* action = item.GetAction())
            action->setEnabled(enable);
        if (QActionGroup* group = item.GetActionGroup())
        {
            for (QAction* action : group->actions())
                action->setEnabled(enable);
        }
    }
}

// Slots ----------------------------------------------------------------------

void ZoomToolPrivate::ActivateSlot(bool on)
{
    if (!GetDocumentView())
        return;
    if (m_camera)
        m_camera->SetDocument(on ? GetDocument() : nullptr, 0);
    EnableFitOptions(on);
}

void ZoomToolPrivate::DocumentViewChangedSlot(IDocumentView*, IDocumentView* newDocumentView)
{
    // An inactive tool leaves the loupe alone; ActivateSlot hands it the document at the next
    // activation.
    if (IsActivated() && m_camera)
    {
        m_camera->SetDocument(GetDocument(), 0);
        EnableFitOptions(GetDocumentView() != nullptr);
    }
    // Done whether or not the tool is active, because the menu slots need a view but no
    // activation.
    EnableMenuEntries(newDocumentView != nullptr);
}

void ZoomToolPrivate::DocumentStateChanged(unsigned long long, unsigned long long newState)
{
    // Looks at the lowest bit alone: a new state of 3 disables the entries, 2 enables them.
    EnableMenuEntries(!(newState & 1));
}

void ZoomToolPrivate::SetScale(int scale)
{
    if (m_camera)
        m_camera->SetScaleFactor(scale);
}

void ZoomToolPrivate::ScaleFactorChanged(qreal scale)
{
    // The slider takes whole numbers, so a loupe scale of 3.7 is cut to 3.
    if (m_toolWidget)
        m_widget->m_pZoomSldr->setValue(int(scale));
}

void ZoomToolPrivate::ZoomIn(bool checked)
{
    // The button that loses the mode also sends toggled, with false; that call is ignored and the
    // newly checked button sets the cursor.
    if (IsActivated() && checked && GetDocumentView())
        GetDocumentView()->SetCursor(GetToolCursor());
}

void ZoomToolPrivate::ZoomOut(bool checked)
{
    ZoomIn(checked);
}

void ZoomToolPrivate::FitScreen()
{
    if (IDocumentView* handle = GetDocumentView())
        handle->FitToScreen(ResizeWindow());
}

void ZoomToolPrivate::ActualPixels()
{
    ZoomTo(1.0);
}

void ZoomToolPrivate::EnableFitOptions(bool enable)
{
    if (!m_toolBar)
        return;
    m_bar->m_pActualBtn->setEnabled(enable);
    m_bar->m_pFitScreenBtn->setEnabled(enable);
}

void ZoomToolPrivate::ZoomInAction()
{
    if (IDocumentView* handle = GetDocumentView())
        ZoomAt(handle->MapToScene(handle->GetRect().center()), 2.0);
}

void ZoomToolPrivate::ZoomOutAction()
{
    if (IDocumentView* handle = GetDocumentView())
        ZoomAt(handle->MapToScene(handle->GetRect().center()), 0.5);
}

void ZoomToolPrivate::Zoom25()
{
    ZoomTo(0.25);
}

void ZoomToolPrivate::Zoom50()
{
    ZoomTo(0.5);
}

void ZoomToolPrivate::Zoom200()
{
    ZoomTo(2.0);
}

void ZoomToolPrivate::Zoom400()
{
    ZoomTo(4.0);
}

void ZoomToolPrivate::Zoom600()
{
    ZoomTo(6.0);
}

void ZoomToolPrivate::Zoom800()
{
    ZoomTo(8.0);
}

void ZoomToolPrivate::Zoom1000()
{
    ZoomTo(10.0);
}

void ZoomToolPrivate::KeyPressed(int key)
{
    // While the left button alone is held the mode stays as it was, so a drag cannot change
    // direction halfway.
    if (!IsActivated() || (key != Qt::Key_Alt && key != Qt::Key_AltGr) ||
        QGuiApplication::mouseButtons() == Qt::LeftButton)
        return;
    // Further presses while Alt is held, such as key repeat, find the flag set and do not flip the
    // mode back.
    if (!m_altSwap)
    {
        m_altSwap = true;
        FlipMode();
    }
}

void ZoomToolPrivate::KeyReleased(int key)
{
    if (!IsActivated() || (key != Qt::Key_Alt && key != Qt::Key_AltGr) ||
        QGuiApplication::mouseButtons() == Qt::LeftButton)
        return;
    // Undoes a flip made by KeyPressed. An Alt let go during a left drag is skipped above and made
    // up for in MouseReleaseEvent.
    if (m_altSwap)
    {
        m_altSwap = false;
        FlipMode();
    }
}

void ZoomToolPrivate::GridTypeChanged(int index)
{
    // An index outside 0 to 3 falls back to 0, such as the -1 a combo box sends when nothing is
    // selected.
    if (m_camera)
        m_camera->SetGridType(CameraView::GridType(index >= 0 && index <= 3 ? index : 0));
}

// Zooming --------------------------------------------------------------------

bool ZoomToolPrivate::ResizeWindow() const
{
    return m_toolBar && m_bar->m_pResizeWindowChb->isChecked();
}

void ZoomToolPrivate::ZoomAt(const QPointF& scenePoint, double factor)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle)
        return;
    // The factor applies to the current scale: 1.5 with a factor of 2 becomes 3.
    handle->SetScale(handle->GetScale() * factor, handle->MapFromScene(scenePoint), ResizeWindow());
}

void ZoomToolPrivate::ZoomTo(double scale)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle)
        return;
    const QPoint centre = handle->GetRect().center();
    // Taken before SetScale, because afterwards the same view point may map to another scene point
    // and the old centre would be lost.
    const QPointF sceneCentre = handle->MapToScene(centre);
    handle->SetScale(scale, centre, ResizeWindow());
    handle->CenterOn(sceneCentre);
}

void ZoomToolPrivate::ZoomToRect(const QRect& rect)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle)
        return;
    // A band under two pixels either way counts as a click and doubles the scale around the press
    // point.
    if (rect.isNull() || !rect.isValid() || rect.width() < 2 || rect.height() < 2)
    {
        ZoomAt(m_pressPoint, 2.0);
        return;
    }
    const QRectF selected = handle->MapToScene(rect);
    const QRectF visible = handle->MapToScene(handle->GetRect());
    const double fx = visible.width() / selected.width();
    const double fy = visible.height() / selected.height();
    // The smaller ratio keeps the whole selection in view. With 800 x 600 visible and 200 x 100
    // selected, the ratios are 4 and 6, so the scale grows by 4; 6 would cut off the sides.
    const double factor = fx < fy ? fx : fy;
    const QPointF centre(selected.x() + selected.width() / 2, selected.y() + selected.height() / 2);
    // The handle takes its anchor in view coordinates.
    handle->SetScale(handle->GetScale() * factor, handle->MapFromScene(centre), ResizeWindow());
    // The centre is in scene coordinates, which do not change with the scale, so the value from
    // before the zoom still holds.
    handle->CenterOn(centre);
}

QPointF ZoomToolPrivate::ClampToDocument(const QPointF& scenePoint) const
{
    const QSize size = GetDocumentSize();
    // The far edges are included, so a selection can reach the last pixel's outer border. In an
    // 800 x 600 document (850, -5) becomes (800, 0).
    return QPointF(qBound(0.0, scenePoint.x(), double(size.width())),
                   qBound(0.0, scenePoint.y(), double(size.height())));
}

void ZoomToolPrivate::FlipMode()
{
    if (!m_toolBar)
        return;
    // Neither branch unchecks the old button, so flipping back relies on the two buttons excluding
    // each other.
    if (m_bar->m_pZoomInBtn->isChecked())
        m_bar->m_pZoomOutBtn->setChecked(true);
    else
        m_bar->m_pZoomInBtn->setChecked(true);
}

void ZoomToolPrivate::EndDrag()
{
    // What waits for the frame's end belongs to the view given up.
    m_frameTimer.stop();
    m_lookPending = false;
    m_bandPending = false;
    // The guarded pointer turns null with the delete, so later moves find no band to resize.
    delete m_band;
    UnlockDocument();
}

void ZoomToolPrivate::SchedulePointer()
{
    // The running wait will show the newest position, since moves overwrite the stored one.
    if (m_frameTimer.isActive())
        return;
    // The first call has no earlier update to measure from and counts as a full frame, so it shows
    // at once. If the last update was 5 ms ago, the timer waits the remaining 11 ms.
    const qint64 since = m_lastFollow.isValid() ? m_lastFollow.elapsed() : kZoomFrameMs;
    if (since >= kZoomFrameMs)
        FollowPointer();
    else
        m_frameTimer.start(int(kZoomFrameMs - since));
}

void ZoomToolPrivate::FollowPointer()
{
    // MouseReleaseEvent calls this directly, so a wait may still be running; left alone it would
    // fire again with nothing pending.
    m_frameTimer.stop();
    m_lastFollow.start();
    if (m_lookPending && m_camera)
        m_camera->SetLookPoint(m_lookPoint);
    if (m_bandPending && m_band)
        m_band->setGeometry(m_bandRect);
    m_lookPending = false;
    m_bandPending = false;
}

// Mouse ----------------------------------------------------------------------

void ZoomToolPrivate::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    // Zooming works while another party holds the document lock.
    LockDocument();
    IDocumentView* handle = GetDocumentView();
    if (!m_toolBar || !m_bar->m_pZoomInBtn->isChecked() || !handle)
        return;
    // Kept in scene coordinates and inside the document, so a drag begun beside the document
    // starts at its edge.
    m_pressPoint = ClampToDocument(event->scenePos());
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, GetView());
    // A rectangle still pending from before would overwrite the empty one set next.
    m_bandPending = false;
    m_band->setGeometry(QRect(handle->MapFromScene(m_pressPoint), QSize()));
    m_band->show();
}

void ZoomToolPrivate::MouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    if (m_camera)
    {
        // Stored with or without a button held, so the loupe follows plain moves too.
        m_lookPoint = KLScenePixel::ToPixel(event->scenePos());
        m_lookPending = true;
    }
    IDocumentView* handle = GetDocumentView();
    if (event->buttons() == Qt::LeftButton && m_camera && m_band && handle)
    {
        const QPoint current = handle->MapFromScene(ClampToDocument(event->scenePos()));
        // Mapped anew on each move, so the corner stays on the same document point if the view
        // scrolls during the drag.
        const QPoint pressed = handle->MapFromScene(m_pressPoint);
        // Dragging up or left gives a negative size, which normalized() turns into a proper
        // rectangle.
        m_bandRect = QRect(pressed, current).normalized();
        m_bandPending = true;
    }
    SchedulePointer();
}

void ZoomToolPrivate::MouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    UnlockDocument();
    // Applies a last move that is still waiting for its frame; without this the band's geometry
    // read below could be one step behind the pointer.
    FollowPointer();
    if (m_band)
    {
        ZoomToRect(m_band->geometry());
        m_band->deleteLater();
        // Cleared by hand because deleteLater leaves the object alive for now, and the next press
        // has to make a new band.
        m_band = nullptr;
    }
    else if (m_toolBar && m_bar->m_pZoomInBtn->isChecked())
    {
        ZoomAt(event->scenePos(), 2.0);
    }
    else if (m_toolBar && m_bar->m_pZoomOutBtn->isChecked())
    {
        ZoomAt(event->scenePos(), 0.5);
    }
    // KeyReleased ignores Alt while the left button is held, so a swap whose key has gone up
    // meanwhile is undone here, after the zoom has used the mode.
    if (m_altSwap && !(event->modifiers() & Qt::AltModifier))
    {
        m_altSwap = false;
        FlipMode();
    }
}
