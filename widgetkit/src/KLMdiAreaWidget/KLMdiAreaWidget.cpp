/*
 * Manages sub-windows inside a scrolling viewport, in a normal mode where they lie freely and a
 * maximised mode where the active one fills the viewport and the rest are hidden. The private
 * class keeps lists of the sub-windows by insertion, by recent use, for cycling and for minimised
 * ones, and Activate and Forget keep these in step. The area filters the events of its sub-windows
 * to follow moves, closing and activation, and listens to StateChanged of the active one to switch
 * modes. Flags stop the area from reacting to moves it makes itself, and the blocked flag refuses
 * adding, activating and closing.
 */
#include "KLMdiAreaWidget.h"

#include "KLLog.h"
#include "KLMdiAreaWidgetPrivate.h"
#include "KLMdiSubWindow.h"
#include "KLTitleBar.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

namespace
{
const char* const kSourcePath = "src\\KLMdiAreaWidget\\KLMdiAreaWidget";

void MoveToFront(QList<KLMdiSubWindow*>& list, KLMdiSubWindow* subWindow)
{
    list.removeAll(subWindow);
    list.prepend(subWindow);
}
} // namespace

// --- private -----------------------------------------------------------------

void KLMdiAreaWidgetPrivate::ClearFocusInside(KLMdiSubWindow* subWindow, KLMdiSubWindow* keep)
{
    // Takes the keyboard focus away only when it lies in the sub-window being left, so focus
    // elsewhere in the application is not disturbed.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !subWindow || (focus != subWindow && !subWindow->isAncestorOf(focus)))
        return;
    // A newly activated sub-window keeps the focus it has just taken.
    if (keep && (focus == keep || keep->isAncestorOf(focus)))
        return;
    focus->clearFocus();
}

// Makes s the active sub-window, deactivating the previous one first. The caller checks that the
// area is not blocked and that s belongs to it.
void KLMdiAreaWidgetPrivate::Activate(KLMdiSubWindow* s)
{
    if (s == active)
        return;
    if (KLMdiSubWindow* previous = active)
    {
        if (mode == KLMdiAreaWidget::Maximized && s)
            previous->hide();
        // StateChanged stays connected for the active sub-window alone, which is why
        // OnStateChanged can take active as its sender. It is cut before the state is overridden,
        // so that the deactivation is not handled as a change of mode.
        QObject::disconnect(previous, &KLMdiSubWindow::StateChanged, owner, &KLMdiAreaWidget::OnStateChanged);
        previous->overrideWindowState(previous->windowState() & ~Qt::WindowActive);
        ClearFocusInside(previous, s);
    }
    // Set before s is shown or changed: the event filter compares against active, and a state
    // change caused below must not activate s again.
    active = s;
    if (s)
    {
        MoveToFront(recent, s);
        MoveToFront(cycle, s);
        s->raise();
        owner->viewport()->update();
        if (mode == KLMdiAreaWidget::Maximized)
        {
            // A minimised sub-window activated in this mode is maximised, so it loses its place in
            // the bottom row.
            minimized.removeAll(s);
            s->ShowMaximized();
            s->show();
            s->Content()->show();
            s->setGeometry(owner->viewport()->rect());
        }
        // Connected after ShowMaximized, so the change made here does not come back through
        // OnStateChanged.
        QObject::connect(s, &KLMdiSubWindow::StateChanged, owner, &KLMdiAreaWidget::OnStateChanged);
    }
    emit owner->SubWindowActivated(active);
}

// Needs an active sub-window.
void KLMdiAreaWidgetPrivate::EnterMaximizedMode()
{
    mode = KLMdiAreaWidget::Maximized;
    UpdateScrollBars();
    // Both flags stay set for as long as the mode lasts; the event filter then ignores moves and
    // resizes, which say nothing about the scroll range here.
    flags |= Scrolling | MaximizedPlacement;
    active->Content()->show();
    active->setGeometry(owner->viewport()->rect());
    for (KLMdiSubWindow* w : windows)
        w->setVisible(w == active);
}

// Shrinks the active sub-window to what remains without its content. When it was maximised, the
// others come back first, each minimised or at its normal geometry as before. The caller adds it
// to the minimised list and places it in the row.
void KLMdiAreaWidgetPrivate::MinimizeActive()
{
    if (mode == KLMdiAreaWidget::Maximized)
    {
        for (KLMdiSubWindow* w : windows)
        {
            if (w == active)
                continue;
            if (w->IsMinimized())
            {
                w->ShowMinimized();
            }
            else
            {
                w->Content()->show();
                w->setGeometry(w->NormalGeometry());
                w->ShowNormal();
            }
            w->setVisible(true);
        }
    }
    if (active->Content())
    {
        active->Content()->hide();
        // The layout must take in the hidden content first, or sizeHint would still include it.
        if (active->layout())
            active->layout()->activate();
        active->setGeometry(QRect(active->NormalGeometry().topLeft(), active->sizeHint()));
    }
    // Coming from maximised mode, the flags have held back the filter through all the moves above,
    // so the range is worked out once, from the final positions.
    mode = KLMdiAreaWidget::Normal;
    flags &= ~(Scrolling | MaximizedPlacement);
    UpdateBoundingRect();
    UpdateViewportRect();
    UpdateScrollBars();
}

void KLMdiAreaWidgetPrivate::RestoreAll()
{
    for (KLMdiSubWindow* w : windows)
    {
        // Minimised sub-windows are only made visible again; ArrangeMinimized gives them their
        // place.
        if (w->IsMinimized())
            continue;
        w->setGeometry(w->NormalGeometry());
        w->Content()->show();
        w->ShowNormal();
    }
    for (KLMdiSubWindow* w : windows)
        w->setVisible(true);
    mode = KLMdiAreaWidget::Normal;
    flags &= ~(Scrolling | MaximizedPlacement);
    UpdateBoundingRect();
    UpdateViewportRect();
    UpdateScrollBars();
    // Has to follow the change of mode, since it returns at once while the mode is Maximized.
    ArrangeMinimized();
}

// Lays the minimised sub-windows in rows from the bottom left, in the order they were minimised.
// In a viewport of 500 by 400 with title bars of 200 by 30, base is 398: the first two go to (0,
// 368) and (202, 368). The third would reach 604, past 499, so it starts a row at base 366 and
// goes to (0, 336).
void KLMdiAreaWidgetPrivate::ArrangeMinimized()
{
    if (mode == KLMdiAreaWidget::Maximized)
        return;
    const QRect area = owner->viewport()->rect();
    int base = area.bottom() - 1;
    int lowestTop = base;
    int x = 0;
    for (KLMdiSubWindow* s : minimized)
    {
        // Sizes as laid out now, not as the last layout pass left them.
        if (s->layout())
            s->layout()->activate();
        const int h = s->TitleBar()->height();
        const int w = s->TitleBar()->width();
        // The test on x keeps a title bar wider than the viewport from leaving an empty row below
        // it.
        if (x > 0 && x + w > area.right())
        {
            x = 0;
            base = lowestTop;
        }
        s->move(x, base - h);
        x += w + 2;
        // Follows the tallest title bar of the row, so the next row clears all of them.
        lowestTop = qMin(lowestTop, base - h - 2);
    }
}

void KLMdiAreaWidgetPrivate::UpdateBoundingRect()
{
    // An empty rectangle at the origin, which stays empty when nothing counts. The origin is
    // always included: a single sub-window at (50, 40) of 200 by 100 gives 0 to 249 across and 0
    // to 139 down.
    QRect r(QPoint(0, 0), QPoint(-1, -1));
    for (KLMdiSubWindow* w : windows)
    {
        // Minimised ones keep to the visible bottom and must not widen the scroll range.
        if (w->IsMinimized() || !(w->windowFlags() & Qt::SubWindow))
            continue;
        const QRect g = w->geometry();
        r.setLeft(qMin(r.left(), g.left()));
        r.setTop(qMin(r.top(), g.top()));
        r.setRight(qMax(r.right(), g.right()));
        r.setBottom(qMax(r.bottom(), g.bottom()));
    }
    boundingRect = r;
}

void KLMdiAreaWidgetPrivate::UpdateViewportRect()
{
    viewportRect = QRect(QPoint(0, 0), owner->viewport()->size());
}

void KLMdiAreaWidgetPrivate::UpdateScrollBars()
{
    // Changing a range can change the bar's value, which calls scrollContentsBy; the flag keeps
    // that from moving the sub-windows.
    flags |= UpdatingScrollBars;
    QScrollBar* horizontal = owner->horizontalScrollBar();
    QScrollBar* vertical = owner->verticalScrollBar();
    if (mode == KLMdiAreaWidget::Maximized)
    {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    }
    else
    {
        // Joining with the viewport keeps the visible area in the range. A sub-window reaching
        // left to -50 makes the minimum -50 once the bar is needed.
        const QRect united = viewportRect.united(boundingRect);
        const QSize view = owner->viewport()->size();
        if (view.width() < united.width())
        {
            horizontal->setRange(united.left(), united.right() - view.width());
            horizontal->setPageStep(view.width());
        }
        else
        {
            horizontal->setRange(0, 0);
        }
        if (view.height() < united.height())
        {
            vertical->setRange(united.top(), united.bottom() - view.height());
            vertical->setPageStep(view.height());
        }
        else
        {
            vertical->setRange(0, 0);
        }
    }
    flags &= ~UpdatingScrollBars;
}

// Releases a sub-window that is about to close. It leaves the area before its own handling of the
// close, so the area no longer refers to it when it is deleted.
void KLMdiAreaWidgetPrivate::TakeOut(KLMdiSubWindow* s)
{
    // Filter and destroyed connection go first: changing the parent sends events, and the later
    // deletion must not call Forget a second time.
    s->removeEventFilter(owner);
    QObject::disconnect(s, &QObject::destroyed, owner, nullptr);
    s->setParent(nullptr);
    // Without a parent it is a hidden window of its own: nothing is left to
    // fade, so the close event on its way closes it at once.
    s->setWindowOpacity(0.0);
    if (s == active)
    {
        QObject::disconnect(s, &KLMdiSubWindow::StateChanged, owner, &KLMdiAreaWidget::OnStateChanged);
        // Done here because Forget uses s as a bare pointer and does not deactivate it.
        s->overrideWindowState(s->windowState() & ~Qt::WindowActive);
        ClearFocusInside(s, nullptr);
    }
    Forget(s);
}

// Drops s from all lists and, if it was active, activates the most recently used one left, or
// reports null when none is. It also runs from destroyed, when s can no longer be used as a
// sub-window.
void KLMdiAreaWidgetPrivate::Forget(KLMdiSubWindow* s)
{
    windows.removeAll(s);
    recent.removeAll(s);
    cycle.removeAll(s);
    minimized.removeAll(s);
    if (s != active)
        return;
    // s has been deactivated already or is being destroyed: nothing of it is touched.
    active = nullptr;
    // active is null by now, so Activate sees no previous sub-window and leaves s alone.
    if (!recent.isEmpty())
        Activate(recent.first());
    else
        emit owner->SubWindowActivated(nullptr);
}

// --- KLMdiAreaWidget ---------------------------------------------------------

KLMdiAreaWidget::KLMdiAreaWidget(QWidget* parent)
    : QAbstractScrollArea(parent)
    , d(new KLMdiAreaWidgetPrivate(this))
{
    setObjectName(QStringLiteral("KLMDIAREAWIDGET"));
    setCursor(Qt::ArrowCursor);
}

KLMdiAreaWidget::~KLMdiAreaWidget()
{
    // The sub-windows die with the viewport after this body; they must not call back.
    for (KLMdiSubWindow* w : d->windows)
    {
        w->removeEventFilter(this);
        // This also drops the destroyed handler, which would otherwise reach for d after it is
        // deleted.
        disconnect(w, nullptr, this, nullptr);
    }
    delete d;
    d = nullptr;
}

// Wraps the widget in a new sub-window and returns it, or returns null and leaves the widget alone
// while the area is blocked.
KLMdiSubWindow* KLMdiAreaWidget::AddWidget(QWidget* widget)
{
    if (d->IsBlocked())
    {
        KL_LOG_ERROR(kSourcePath, QStringLiteral("Failed to add new subwindow."));
        return nullptr;
    }
    auto* subWindow = new KLMdiSubWindow(viewport());
    subWindow->SetWidget(widget);
    AddSubWindow(subWindow);
    return subWindow;
}

void KLMdiAreaWidget::AddSubWindow(KLMdiSubWindow* subWindow)
{
    if (d->IsBlocked())
    {
        KL_LOG_ERROR(kSourcePath, QStringLiteral("Failed to add new subwindow."));
        return;
    }
    if (!subWindow || d->windows.contains(subWindow))
        return;
    // A sub-window of another area stays there.
    QWidget* parent = subWindow->parentWidget();
    if (parent && parent != viewport() && qobject_cast<KLMdiAreaWidget*>(parent->parentWidget()))
        return;
    // The SubWindow flag is also what UpdateBoundingRect looks for when it decides what counts for
    // scrolling.
    subWindow->setParent(viewport(), Qt::SubWindow);
    subWindow->move(0, 0);
    d->windows.append(subWindow);
    // Joins at the end of recent and cycle; Activate below moves it to the front of both.
    d->recent.append(subWindow);
    d->cycle.append(subWindow);
    subWindow->installEventFilter(this);
    // A sub-window deleted without being closed leaves no pointer behind.
    connect(subWindow, &QObject::destroyed, this, [this, subWindow]() { d->Forget(subWindow); });
    d->Activate(subWindow);
    subWindow->show();
    // TakeOut leaves a closing sub-window without a parent, so this attribute is what gets it
    // deleted.
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    viewport()->update();
}

KLMdiSubWindow* KLMdiAreaWidget::ActiveSubWindow() const
{
    return d->active;
}

KLMdiSubWindow* KLMdiAreaWidget::CurrentSubWindow() const
{
    return d->active;
}

QList<KLMdiSubWindow*> KLMdiAreaWidget::SubWindows() const
{
    // Most recently active first, not in the order they were added.
    return d->recent;
}

int KLMdiAreaWidget::SubWindowsCount() const
{
    return d->windows.size();
}

// While blocked, requests to add, activate or close are refused, including a close that comes from
// the sub-window itself. Layout on resizing and scrolling goes on.
void KLMdiAreaWidget::BlockMdiArea(bool block)
{
    if (block)
        d->flags |= KLMdiAreaWidgetPrivate::Blocked;
    else
        d->flags &= ~KLMdiAreaWidgetPrivate::Blocked;
    for (KLMdiSubWindow* w : d->windows)
        w->IgnoreAllActions(block);
}

bool KLMdiAreaWidget::IsBlocked() const
{
    return d->IsBlocked();
}

KLMdiAreaWidget::MdiState KLMdiAreaWidget::GetState() const
{
    return d->mode;
}

void KLMdiAreaWidget::SetActiveSubWindow(KLMdiSubWindow* subWindow)
{
    // The membership test turns away null as well.
    if (d->IsBlocked() || !d->windows.contains(subWindow))
        return;
    d->Activate(subWindow);
}

void KLMdiAreaWidget::ActivateNextSubWindow()
{
    if (d->IsBlocked() || d->cycle.isEmpty())
        return;
    // Activate moves the last entry to the front, which turns the list by one: with A active, A B
    // C becomes C A B, then B C A, so repeated calls reach each sub-window in turn.
    d->Activate(d->cycle.last());
}

void KLMdiAreaWidget::ActivatePreviousSubWindow()
{
    if (d->IsBlocked() || d->cycle.size() < 2)
        return;
    d->Activate(d->cycle.at(1));
    // Turns the list the other way. From A B C, activating B gives B A C, and moving A to the end
    // gives B C A; without this step the next call would go straight back to A.
    d->cycle.append(d->cycle.takeAt(1));
}

void KLMdiAreaWidget::CloseActiveSubWindow()
{
    if (d->IsBlocked() || !d->active)
        return;
    d->active->close();
}

void KLMdiAreaWidget::CloseAllSubWindows()
{
    if (d->IsBlocked())
        return;
    // A copy, since each close changes recent through TakeOut.
    const QList<KLMdiSubWindow*> all = d->recent;
    for (KLMdiSubWindow* w : all)
    {
        // An earlier close may have taken others out of the area.
        if (!d->windows.contains(w))
            continue;
        d->Activate(w);
        w->close();
    }
}

// Maps a new state of the active sub-window to a mode: maximised enters the maximised mode,
// minimised shrinks it, and leaving the maximised state brings all back. In normal mode a plain
// state restores its own geometry.
void KLMdiAreaWidget::OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    KLMdiSubWindow* s = d->active;
    if (!s)
        return;
    if ((newState & Qt::WindowMaximized) && d->mode == Normal)
    {
        d->EnterMaximizedMode();
    }
    else if (newState & Qt::WindowMaximized)
    {
        // Minimising a maximised sub-window keeps the maximised bit, so both bits together end the
        // maximised mode.
        if (newState & Qt::WindowMinimized)
            d->MinimizeActive();
    }
    else if (newState & Qt::WindowMinimized)
    {
        d->MinimizeActive();
    }
    else if (d->mode == Normal)
    {
        if (s->Content())
        {
            s->setGeometry(s->NormalGeometry());
            s->Content()->show();
        }
    }
    else
    {
        d->RestoreAll();
    }

    // The list follows the change between old and new state, so a report that leaves the minimised
    // bit as it was adds no duplicate.
    if (!(oldState & Qt::WindowMinimized) && (newState & Qt::WindowMinimized))
    {
        d->minimized.append(s);
        d->ArrangeMinimized();
    }
    else if ((oldState & Qt::WindowMinimized) && !(newState & Qt::WindowMinimized))
    {
        d->minimized.removeAll(s);
        d->ArrangeMinimized();
    }
}

bool KLMdiAreaWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, or of a sub-window already taken out, go to the base class
    // untouched.
    auto* s = d ? qobject_cast<KLMdiSubWindow*>(watched) : nullptr;
    if (!s || !d->windows.contains(s))
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type())
    {
    case QEvent::Move:
    case QEvent::Resize:
        // Moves made by scrolling or by the maximised mode must not feed back into the range that
        // caused them.
        if (!(d->flags & (KLMdiAreaWidgetPrivate::Scrolling | KLMdiAreaWidgetPrivate::MaximizedPlacement)))
        {
            d->UpdateBoundingRect();
            d->UpdateScrollBars();
        }
        // A minimised sub-window takes its final width after reporting its state.
        if (event->type() == QEvent::Resize && s->IsMinimized())
            d->ArrangeMinimized();
        break;
    case QEvent::Close:
        if (d->IsBlocked())
        {
            event->ignore();
            // Returning true keeps the close from reaching the sub-window at all.
            return true;
        }
        // Sent while the sub-window is still in the lists, so slots can still look it up. The
        // close event then goes on to the sub-window.
        emit SubWindowAboutClose(s);
        d->TakeOut(s);
        break;
    case QEvent::WindowStateChange:
    {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Reacts only when the active bit turns on for a sub-window the area has not activated
        // itself.
        if (!(change->oldState() & Qt::WindowActive) && (s->windowState() & Qt::WindowActive) && s != d->active)
        {
            // A blocked area takes the bit back, so that the sub-window does not show as active
            // beside the real one.
            if (d->IsBlocked())
                s->overrideWindowState(s->windowState() & ~Qt::WindowActive);
            else
                d->Activate(s);
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void KLMdiAreaWidget::resizeEvent(QResizeEvent* event)
{
    if (d->mode == Normal)
    {
        d->UpdateViewportRect();
        d->UpdateScrollBars();
    }
    else if (d->active)
    {
        // The maximised sub-window has no layout holding it to the viewport, so its size is set
        // again on each resize.
        d->active->setGeometry(viewport()->rect());
    }
    d->ArrangeMinimized();
    QAbstractScrollArea::resizeEvent(event);
}

void KLMdiAreaWidget::scrollContentsBy(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || (d->flags & KLMdiAreaWidgetPrivate::UpdatingScrollBars))
        return;
    // Keeps the moves below from recomputing the range in the middle of a scroll.
    d->flags |= KLMdiAreaWidgetPrivate::Scrolling;
    // Minimised sub-windows stay in their row at the bottom while the rest scroll.
    for (KLMdiSubWindow* w : d->windows)
        if (!w->IsMinimized())
            w->move(w->pos() + QPoint(dx, dy));
    d->flags &= ~KLMdiAreaWidgetPrivate::Scrolling;
}
