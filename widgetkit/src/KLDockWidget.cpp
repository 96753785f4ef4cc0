/*
 * Builds a dock panel with its own title bar, a content area for one hosted widget and a footer
 * bar that starts hidden. While the panel floats, a narrow strip around the content is left free
 * and its mouse events are filtered, so that the cursor shows which edge or corner it is over.
 * OnTopLevelChanged switches this on and off, eventFilter receives the events, and
 * KLDockFrame::HitTest turns a point into an edge code. The same filter carries window title
 * changes to the title bar.
 */
#include "KLDockWidget.h"

#include "KLDockWidgetPrivate.h"
#include "KLFooterBar.h"
#include "KLTitleBar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolButton>

namespace
{
// Makes up for the left and right margins of 3 that a floating panel gets, so the content keeps
// its width.
constexpr int kFloatingExtraWidth = 6;

bool Within(int value, int low, int high)
{
    return low <= value && value <= high;
}
} // namespace

// Returns 1 for left, 2 for right, 3 for bottom, 4 for bottom left, 5 for bottom right and 0 for
// none; the top edge has no code. With a frame from 0 to 99 both ways and both dimensions free,
// (2, 95) gives 1 although it also lies in the corner square, (5, 97) gives 3, and (1, 98) misses
// the strips and gives 4.
int KLDockFrame::HitTest(const QRect& f, const QPoint& p, bool widthChangeable, bool heightChangeable)
{
    const int x = p.x(), y = p.y();
    // The first edge zone holding the point decides when its dimension can
    // change; otherwise the corners are tried.
    if (Within(x, f.left(), f.left() + 3) && Within(y, f.top(), f.bottom() - 3))
    {
        if (widthChangeable)
            return 1;
    }
    else if (Within(x, f.right() - 3, f.right()) && Within(y, f.top(), f.bottom() - 3))
    {
        if (widthChangeable)
            return 2;
    }
    else if (Within(x, f.left() + 3, f.right() - 3) && Within(y, f.bottom() - 3, f.bottom()))
    {
        if (heightChangeable)
            return 3;
    }
    if (Within(x, f.left(), f.left() + 6) && Within(y, f.bottom() - 6, f.bottom()))
    {
        if (widthChangeable && heightChangeable)
            return 4;
        // With one dimension fixed the corner acts as the side that can still move. A point in the
        // left strip near the bottom, such as (2, 95) in a frame of 0 to 99, gets here when the
        // width is fixed and gives 3 if the height is free.
        return widthChangeable ? 1 : heightChangeable ? 3 : 0;
    }
    if (Within(x, f.right() - 6, f.right()) && Within(y, f.bottom() - 6, f.bottom()))
    {
        if (widthChangeable && heightChangeable)
            return 5;
        return widthChangeable ? 2 : heightChangeable ? 3 : 0;
    }
    return 0;
}

KLDockWidgetPrivate::KLDockWidgetPrivate(KLDockWidget* owner)
    : owner(owner)
{
    mainContent = new QWidget;
    mainContent->setObjectName(QStringLiteral("KLDOCKWIDGETMAINCONTENT"));
    auto* mainLayout = new QGridLayout(mainContent);
    mainLayout->setMargin(0);
    mainLayout->setSpacing(0);

    content = new QWidget(mainContent);
    content->setObjectName(QStringLiteral("KLDOCKWIDGETCONTENT"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without a cursor of its own the content would inherit the resize cursor set on mainContent.
    content->setCursor(Qt::ArrowCursor);
    auto* contentLayout = new QGridLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(3, 12, 3, 3);
    mainLayout->addWidget(content, 0, 0);

    footerBar = new KLFooterBar(mainContent);
    mainLayout->addWidget(footerBar, 1, 0);
    footerBar->hide();
    owner->setWidget(mainContent);

    titleBar = new KLTitleBar(owner);
    // The QDockWidget base is complete before this object is created, so the title given to the
    // constructor can already be read.
    titleBar->SetTitle(owner->windowTitle());
    QToolButton* hide = titleBar->AddButton(Qt::AlignRight, KLDockWidget::tr("Hide"));
    hide->setObjectName(QStringLiteral("CLOSEBUTTON"));
    hide->setFocusPolicy(Qt::NoFocus);
    QObject::connect(hide, &QToolButton::clicked, owner, &QWidget::hide);
    owner->setTitleBarWidget(titleBar);
}

void KLDockWidgetPrivate::UpdateResizeCursor(const QPoint& globalPos)
{
    if (!owner->isFloating())
        return;
    // mainContent is a child of the dock, so its geometry is in the dock's coordinates and the
    // point has to be brought into the same ones.
    const QPoint point = owner->mapFromGlobal(globalPos);
    // Equal minimum and maximum mean a fixed size in that direction, and no resize cursor is
    // offered for it.
    const bool widthChangeable = owner->minimumWidth() != owner->maximumWidth();
    const bool heightChangeable = owner->minimumHeight() != owner->maximumHeight();
    switch (KLDockFrame::HitTest(mainContent->frameGeometry(), point, widthChangeable, heightChangeable))
    {
    case 1:
    case 2:
        mainContent->setCursor(Qt::SizeHorCursor);
        break;
    case 3:
        mainContent->setCursor(Qt::SizeVerCursor);
        break;
    case 4:
        mainContent->setCursor(Qt::SizeBDiagCursor);
        break;
    case 5:
        mainContent->setCursor(Qt::SizeFDiagCursor);
        break;
    default:
        mainContent->setCursor(Qt::ArrowCursor);
        break;
    }
}

KLDockWidget::KLDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags)
    , d(new KLDockWidgetPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Floating, the panel comes on the screen without taking the keyboard
    // focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    connect(this, &QDockWidget::topLevelChanged, this, &KLDockWidget::OnTopLevelChanged);
    // The dock filters itself to learn of title changes, however they are made.
    installEventFilter(this);
}

KLDockWidget::KLDockWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLDockWidget(QString(), parent, flags)
{
}

KLDockWidget::~KLDockWidget()
{
    delete d;
    d = nullptr;
}

// Takes the widget over as a child of the content area. The one hosted before is deleted, so
// callers must not keep using it; null just empties the area.
void KLDockWidget::SetWidget(QWidget* widget)
{
    // Setting the hosted widget again must stop here, or it would be scheduled for deletion below
    // and then put back.
    if (widget && widget == d->hosted)
        return;
    auto* layout = static_cast<QGridLayout*>(d->content->layout());
    if (QLayoutItem* item = layout->itemAtPosition(0, 0))
    {
        if (QWidget* previous = item->widget())
        {
            layout->removeWidget(previous);
            // Deferred, so that a widget may be replaced from within one of its own signals or
            // events.
            previous->deleteLater();
        }
    }
    if (widget)
    {
        widget->setParent(d->content);
        layout->addWidget(widget, 0, 0);
    }
    d->hosted = widget;
}

QWidget* KLDockWidget::GetWidget() const
{
    return d->hosted;
}

KLTitleBar* KLDockWidget::TitleBar() const
{
    return d->titleBar;
}

KLFooterBar* KLDockWidget::FooterBar() const
{
    return d->footerBar;
}

void KLDockWidget::SetTitle(const QString& title)
{
    d->titleBar->SetTitle(title);
}

void KLDockWidget::OnTopLevelChanged(bool isFloating)
{
    auto* layout = d->mainContent->layout();
    if (isFloating)
    {
        // The margins leave a strip of mainContent uncovered at the left, right and bottom; mouse
        // events there reach mainContent instead of its children.
        layout->setContentsMargins(3, 0, 3, 3);
        d->mainContent->resize(d->mainContent->width() + kFloatingExtraWidth, d->mainContent->height());
        d->mainContent->installEventFilter(this);
        // Without tracking, moves arrive only while a button is held, and the cursor would not
        // change on hovering.
        d->mainContent->setMouseTracking(true);
    }
    else
    {
        layout->setContentsMargins(0, 0, 0, 0);
        d->mainContent->resize(d->mainContent->width() - kFloatingExtraWidth, d->mainContent->height());
        d->mainContent->removeEventFilter(this);
        d->mainContent->setMouseTracking(false);
    }
}

bool KLDockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!d)
        return false;
    if (watched == this && event->type() == QEvent::WindowTitleChange)
    {
        d->titleBar->SetTitle(windowTitle());
    }
    else if (watched == d->mainContent
             && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // During a drag the cursor keeps the shape it had at the press, even if the pointer leaves
        // the strip.
        if (event->type() == QEvent::MouseButtonPress || mouse->buttons() == Qt::NoButton)
            d->UpdateResizeCursor(mouse->globalPos());
    }
    return QObject::eventFilter(watched, event);
}
