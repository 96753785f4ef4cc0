/*
 * Runs a frameless widget that handles its own moving, edge resizing and opacity fades. The widget
 * filters its own events and those of its title bar, main content and content: title and state
 * changes update the title bar, while mouse moves set the hover kind that a press needs before it
 * can arm a resize. Show, hide and close events start a fade, and a single timer steps the opacity
 * according to the fade state. Closing a window that is not fully transparent is refused at first,
 * then repeated by the timer at opacity 0. On Wayland the press hands the drag to the compositor.
 */
#include "KLWidget.h"

#include "KLFrameGeometry.h"
#include "KLResource.h"
#include "KLTitleBar.h"
#include "KLWidgetPrivate.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolButton>

namespace
{
constexpr int kFadeInterval = 40;

QRect BorderMargins()
{
    return KLResource::GetData(KLResource::WidgetBorderMargins).toRect();
}

// Opacity change per 40 ms tick for a fade of `ms` milliseconds.
double StepFor(int ms)
{
    // 200 ms gives 5 ticks and a step of 0.2. 20 ms gives half a tick and a step of 2.0, so the
    // first tick ends the fade; 0 ms would divide by zero and takes a full step of 1.0 instead.
    const double ticks = ms / double(kFadeInterval);
    return ticks == 0.0 ? 1.0 : 1.0 / ticks;
}

// On Wayland a client cannot place its own window; the compositor moves and
// resizes it on request.
bool OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Translates a hit code into the edge flags startSystemResize() takes; a corner becomes two flags,
// and an unknown code gives none.
Qt::Edges EdgesFor(int edge)
{
    using namespace KLFrameGeometry;
    switch (edge)
    {
    case Left:
        return Qt::LeftEdge;
    case Right:
        return Qt::RightEdge;
    case Bottom:
        return Qt::BottomEdge;
    case Top:
        return Qt::TopEdge;
    case BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    }
    return Qt::Edges();
}

Qt::CursorShape CursorFor(int hoverKind)
{
    switch (hoverKind)
    {
    case 1:
        return Qt::SizeHorCursor;
    case 2:
        return Qt::SizeVerCursor;
    case 3:
        return Qt::SizeBDiagCursor;
    case 4:
        return Qt::SizeFDiagCursor;
    }
    return Qt::ArrowCursor;
}
} // namespace

// --- private -----------------------------------------------------------------

void KLWidgetPrivate::SetFadeState(int state)
{
    // As timerEvent() uses them: 1 fades in, 3 fades out after a hide, 4 fades out before a close,
    // 2 is a finished fade and 0 lets the close go ahead. Stored before the signal, so that
    // receivers already find the new state.
    fadeState = state;
    emit owner->FadeStateChanged(state);
}

// Forgets the stored id only while it is still the one killed, so a timer that a FadeStateChanged
// receiver has put in its place stays known.
void KLWidgetPrivate::StopFadeTimer(int timer)
{
    owner->killTimer(timer);
    if (fadeTimer == timer)
        fadeTimer = -1;
}

void KLWidgetPrivate::EndFade(int state, double opacity)
{
    // Reported before the timer dies, as receivers may start timers of their
    // own (or a new fade) that must not take over the dying timer's id.
    const int timer = fadeTimer;
    SetFadeState(state);
    StopFadeTimer(timer);
    // The last step would overshoot or just reach the limit, so the exact end value is set here.
    owner->setWindowOpacity(opacity);
}

// Only one fade runs at a time: a new one replaces the timer and goes on from the current opacity,
// so a window hidden while half faded in fades out from there.
void KLWidgetPrivate::StartFade(int state)
{
    if (fadeTimer != -1)
        owner->killTimer(fadeTimer);
    fadeTimer = owner->startTimer(kFadeInterval, Qt::CoarseTimer);
    SetFadeState(state);
}

bool KLWidgetPrivate::IsMaximizedOrMinimized() const
{
    return owner->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
}

void KLWidgetPrivate::ApplyHoverCursor()
{
    const Qt::CursorShape shape = ignoreResize ? Qt::ArrowCursor : CursorFor(hoverKind);
    mainContent->setCursor(shape);
    titleBar->setCursor(shape);
}

// Takes the point in the parent's coordinates, as frameGeometry() uses them. The cursor is touched
// only when the kind changes, since this runs on every filtered mouse move.
void KLWidgetPrivate::UpdateHover(const QPoint& parentPoint)
{
    int kind = 0;
    if (!ignoreResize && !IsMaximizedOrMinimized())
    {
        // Equal minimum and maximum mean that the dimension cannot change, so the hit test must
        // not offer its sides.
        const bool widthFixed = owner->minimumSize().width() == owner->maximumSize().width();
        const bool heightFixed = owner->minimumSize().height() == owner->maximumSize().height();
        kind = KLFrameGeometry::HoverKind(
            KLFrameGeometry::HitTest(owner->frameGeometry(), parentPoint, widthFixed, heightFixed));
    }
    if (kind != hoverKind)
    {
        hoverKind = kind;
        ApplyHoverCursor();
    }
}

bool KLWidgetPrivate::FilterMouseMove(QObject* watched, QEvent* event)
{
    // During a title bar drag the move is let through, so that it can reach mouseMoveEvent();
    // otherwise it is consumed here.
    if (moving || moveArmed)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (resizeEdge != 0 && resizeArmed)
    {
        if (resizeStarted)
        {
            ResizeTo(mouse->globalPos());
            return true;
        }
        // The first move after the press only marks the resize as begun and refreshes the hover;
        // the geometry changes from the second move on.
        resizeStarted = true;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // Maps from the watched child through the owner to the owner's parent: with the window at
    // (100, 100) and the title bar at its top-left corner, a move at (2, 10) becomes (102, 110).
    UpdateHover(owner->mapToParent(widget->mapTo(owner, mouse->pos())));
    return true;
}

void KLWidgetPrivate::ResizeTo(const QPoint& globalPos)
{
    if (resizeEdge == 0)
        return;
    const QRect r = owner->rect();
    // The rectangle, the cursor and the stored offset must share the parent's coordinates.
    // Starting from the global position keeps the result independent of the child that got the
    // event, which itself shifts as the window resizes.
    const QRect current(owner->mapToParent(r.topLeft()), owner->mapToParent(r.bottomRight()));
    const QPoint cursor = owner->mapToParent(owner->mapFromGlobal(globalPos));
    owner->setGeometry(
        KLFrameGeometry::ResizedFrame(current, resizeEdge, resizeOffset, cursor, owner->minimumSizeHint()));
}

QGridLayout* KLWidgetPrivate::MainContentLayout() const
{
    // The cast relies on the constructor giving the main content a QGridLayout; a layout of
    // another class there would break it.
    return static_cast<QGridLayout*>(mainContent->layout());
}

// --- KLWidget ----------------------------------------------------------------

KLWidget::KLWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags | Qt::FramelessWindowHint | Qt::CustomizeWindowHint)
    , d(new KLWidgetPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setMargin(0);
    setAttribute(Qt::WA_MouseTracking);

    d->titleBar = new KLTitleBar(this);
    d->titleBar->setCursor(Qt::ArrowCursor);
    d->titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    d->titleBar->setMouseTracking(true);
    d->titleBar->installEventFilter(this);
    layout->addWidget(d->titleBar, 0, 0);

    d->mainContent = new QWidget(this);
    d->mainContent->setObjectName(QStringLiteral("KLWIDGETMAINCONTENT"));
    d->mainContent->setCursor(Qt::ArrowCursor);
    layout->addWidget(d->mainContent, 1, 0);
    auto* mainLayout = new QGridLayout(d->mainContent);
    // Needs the main content's layout, so it must follow the creation of the grid above.
    RestoreMainContentMargins();

    d->content = new QWidget(d->mainContent);
    d->content->setObjectName(QStringLiteral("KLWIDGETCONTENT"));
    d->content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(d->content, 0, 0);
    d->content->setAutoFillBackground(true);
    // A child without a cursor of its own shows its parent's, so this keeps the main content's
    // resize cursors from appearing over the content.
    d->content->setCursor(Qt::ArrowCursor);
    d->content->installEventFilter(this);

    d->mainContent->setAutoFillBackground(true);
    d->mainContent->setMouseTracking(true);
    d->mainContent->installEventFilter(this);

    d->closeButton = d->titleBar->AddButton(Qt::AlignRight, tr("Close"));
    d->closeButton->setObjectName(QStringLiteral("CLOSEBUTTON"));
    d->closeButton->setFocusPolicy(Qt::NoFocus);
    connect(d->closeButton, &QToolButton::clicked, this, &QWidget::close);

    installEventFilter(this);
    // The first show fades in from here. It also lets a window closed before that pass
    // closeEvent() without a fade.
    setWindowOpacity(0.0);
}

KLWidget::~KLWidget()
{
    // The title bar, main content and buttons are not deleted here: Qt's parent ownership destroys
    // the child widgets afterwards.
    delete d;
    d = nullptr;
}

QWidget* KLWidget::Content() const
{
    return d->content;
}

KLTitleBar* KLWidget::TitleBar() const
{
    return d->titleBar;
}

void KLWidget::IgnoreResize(bool ignore)
{
    d->ignoreResize = ignore;
    // Applied at once, as the next mouse move changes the cursor only if the hover kind differs.
    d->ApplyHoverCursor();
}

void KLWidget::IgnoreTitleMove(bool ignore)
{
    d->ignoreTitleMove = ignore;
}

void KLWidget::SetFadeTime(int ms)
{
    // A negative time counts as 0, which makes the fade end at its first tick. The step is read on
    // each tick, so a running fade picks up the new speed.
    d->fadeTime = qMax(0, ms);
    d->fadeStep = StepFor(d->fadeTime);
}

void KLWidget::SetIntensifyTime(int ms)
{
    d->intensifyTime = qMax(0, ms);
    d->intensifyStep = StepFor(d->intensifyTime);
}

void KLWidget::CancelFadeAction(bool visible)
{
    if (d->fadeTimer != -1)
    {
        killTimer(d->fadeTimer);
        d->fadeTimer = -1;
    }
    // The opacity is set before the visibility: if setVisible() triggers a show or hide event, the
    // fade it starts is already at its end value and finishes at its first tick.
    setWindowOpacity(visible ? 1.0 : 0.0);
    setVisible(visible);
}

void KLWidget::ShowMaximized()
{
    if (!parentWidget() && pos() == QPoint(0, 0))
        move(1, 0);
    showMaximized();
}

void KLWidget::AddMinimizeButton()
{
    d->minimizeButton = d->titleBar->AddButton(Qt::AlignRight, tr("Minimize"));
    d->minimizeButton->setObjectName(QStringLiteral("MINIMIZEBUTTON"));
    d->minimizeButton->setFocusPolicy(Qt::NoFocus);
    connect(d->minimizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);
}

void KLWidget::AddMaximizeButton()
{
    d->maximizeButton = d->titleBar->AddButton(Qt::AlignRight, tr("Maximize"));
    d->maximizeButton->setObjectName(QStringLiteral("MAXIMIZEBUTTON"));
    d->maximizeButton->setFocusPolicy(Qt::NoFocus);
    connect(d->maximizeButton, &QToolButton::clicked, this, &KLWidget::ShowMaximized);
}

void KLWidget::AddRestoreButton()
{
    d->restoreButton = d->titleBar->AddButton(Qt::AlignRight, tr("Restore"));
    d->restoreButton->setObjectName(QStringLiteral("RESTOREBUTTON"));
    d->restoreButton->setFocusPolicy(Qt::NoFocus);
    connect(d->restoreButton, &QToolButton::clicked, this, &QWidget::showNormal);
}

void KLWidget::WindowDeactivated(QEvent*)
{
}

QToolButton* KLWidget::CloseButton() const
{
    return d->closeButton;
}

QToolButton* KLWidget::MinimizeButton() const
{
    return d->minimizeButton;
}

QToolButton* KLWidget::RestoreButton() const
{
    return d->restoreButton;
}

QToolButton* KLWidget::MaximizeButton() const
{
    return d->maximizeButton;
}

// Takes the widget into the main content's layout, which reparents it, and destroys the old
// content, so callers must not keep a pointer to that. Null or the current content changes
// nothing.
void KLWidget::ReplaceContent(QWidget* widget)
{
    if (!widget || widget == d->content)
        return;
    d->content->removeEventFilter(this);
    d->content->hide();
    // Deferred deletion lets the old content's own event handler or slot make this call.
    d->content->deleteLater();
    d->content = widget;
    widget->setObjectName(QStringLiteral("KLWIDGETCONTENT"));
    d->MainContentLayout()->addWidget(widget, 0, 0);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    widget->setAutoFillBackground(true);
    widget->installEventFilter(this);
    // The filter only sees later title changes, so the present title is copied here.
    d->titleBar->SetTitle(widget->windowTitle());
}

void KLWidget::SetMainContentMargins(int left, int top, int right, int bottom)
{
    d->MainContentLayout()->setContentsMargins(left, top, right, bottom);
}

void KLWidget::RestoreMainContentMargins()
{
    // The rectangle carries four margins, not an area. QRect's right() is left + width - 1, so a
    // value built from the corner points (4, 0) and (4, 4) gives 4, 0, 4, 4.
    const QRect m = BorderMargins();
    SetMainContentMargins(m.left(), m.top(), m.right(), m.bottom());
}

void KLWidget::SetTitleBarText(const QString& text)
{
    d->titleBar->SetTitle(text);
}

bool KLWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!d)
        return false;
    if (watched == this)
    {
        switch (event->type())
        {
        case QEvent::WindowDeactivate:
            WindowDeactivated(event);
            break;
        case QEvent::WindowTitleChange:
            SetTitleBarText(windowTitle());
            break;
        case QEvent::WindowStateChange:
        {
            // The two buttons are shown in turn. Each is optional and stays null until it is
            // added.
            const bool maximized = windowState() & Qt::WindowMaximized;
            if (d->restoreButton)
                d->restoreButton->setVisible(maximized);
            if (d->maximizeButton)
                d->maximizeButton->setVisible(!maximized);
            break;
        }
        default:
            break;
        }
    }
    else if (watched == d->content)
    {
        if (event->type() == QEvent::WindowTitleChange)
            SetTitleBarText(d->content->windowTitle());
    }
    else if ((watched == d->mainContent || watched == d->titleBar) && event->type() == QEvent::MouseMove)
    {
        return d->FilterMouseMove(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

void KLWidget::timerEvent(QTimerEvent* event)
{
    // Timers other than the fade's, such as a subclass's, go on to the base class.
    if (event->timerId() != d->fadeTimer)
    {
        QWidget::timerEvent(event);
        return;
    }
    // Qt keeps an opacity for windows only: a child widget ends every fade at once.
    const bool window = isWindow();
    const double opacity = windowOpacity();
    switch (d->fadeState)
    {
    case 1:
        if (opacity + d->intensifyStep >= 1.0 || !window)
            d->EndFade(2, 1.0);
        else
            setWindowOpacity(opacity + d->intensifyStep);
        break;
    case 3:
        if (opacity - d->fadeStep <= 0.0 || !window)
            d->EndFade(2, 0.0);
        else
            setWindowOpacity(opacity - d->fadeStep);
        break;
    case 4:
        if (opacity - d->fadeStep <= 0.0 || !window)
        {
            setWindowOpacity(0.0);
            // If the close is accepted, the hide event replaces this timer with that of fade 3. If
            // it is refused, state 0 makes the next tick stop the timer in the default branch.
            d->SetFadeState(0);
            // The opacity is 0 now, so this close goes through.
            close();
        }
        else
        {
            setWindowOpacity(opacity - d->fadeStep);
        }
        break;
    default:
        d->StopFadeTimer(d->fadeTimer);
        break;
    }
}

void KLWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || d->IsMaximizedOrMinimized())
        return;
    const QPoint inTitle = d->titleBar->mapFrom(this, event->pos());
    // Leaves 5 pixels at the left, top and right for resizing; the bottom of the title bar borders
    // the main content and needs no strip. A 200 x 30 bar drags from x 5 to 194 and y 5 to 29.
    if (d->titleBar->rect().adjusted(5, 5, -5, 0).contains(inTitle) && !d->ignoreTitleMove)
    {
        d->pressPosition = event->pos();
        d->moving = false;
        d->moveArmed = true;
        if (OnWayland() && windowHandle())
            windowHandle()->startSystemMove();
        return;
    }
    if (d->hoverKind != 0 && !d->ignoreResize)
    {
        const bool widthFixed = minimumSize().width() == maximumSize().width();
        const bool heightFixed = minimumSize().height() == maximumSize().height();
        const QPoint press = mapToParent(event->pos());
        // Tested again at the press point, because the hover kind does not tell left from right or
        // top from bottom.
        d->resizeEdge = KLFrameGeometry::HitTest(frameGeometry(), press, widthFixed, heightFixed);
        d->resizeOffset = KLFrameGeometry::ResizeOffset(d->resizeEdge, frameGeometry(), press);
        d->resizeStarted = false;
        d->resizeArmed = true;
        if (OnWayland() && windowHandle() && d->resizeEdge != 0)
            windowHandle()->startSystemResize(EdgesFor(d->resizeEdge));
    }
}

void KLWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->moveArmed && !d->moving)
        d->moving = true;
    // Keeps the pressed point under the cursor: a window at (100, 100) pressed at (20, 10) and
    // dragged to (25, 12) moves to (125, 112) - (20, 10) = (105, 102).
    if (d->moving && !OnWayland())
        move(mapToParent(event->pos()) - d->pressPosition);
}

void KLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (d->moveArmed)
    {
        d->moving = false;
        d->moveArmed = false;
    }
    if (d->resizeEdge != 0)
    {
        d->resizeStarted = false;
        d->resizeArmed = false;
        d->resizeEdge = 0;
    }
}

void KLWidget::closeEvent(QCloseEvent* event)
{
    // A child widget has no window opacity of its own and closes at once.
    if (isWindow() && windowOpacity() > 0.0)
    {
        // The event is ignored so that the window stays open during the fade; timerEvent() calls
        // close() again at opacity 0, which then skips this branch.
        d->StartFade(4);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void KLWidget::showEvent(QShowEvent* event)
{
    d->StartFade(1);
    // The low priority lets events already queued be handled before this update.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    QWidget::showEvent(event);
}

void KLWidget::hideEvent(QHideEvent* event)
{
    d->StartFade(3);
    QWidget::hideEvent(event);
}
