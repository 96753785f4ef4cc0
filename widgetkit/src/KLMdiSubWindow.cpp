/*
 * Drives an inner window with one replaceable content widget and a title bar holding maximize,
 * restore and minimize buttons. Button clicks and left double-clicks on the title end in
 * ShowMaximized, ShowMinimized or ShowNormal, which pass the new flags to SetState and then adjust
 * moving, resizing and margins. SetState records the flags, switches the buttons and tells
 * listeners through StateChanged. The move and resize handlers read those same flags to decide
 * whether the current geometry is worth remembering as the normal one, so the flags must change
 * before the geometry does.
 */
#include "KLMdiSubWindow.h"

#include "KLMdiSubWindowPrivate.h"
#include "KLTitleBar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QToolButton>

KLMdiSubWindow::KLMdiSubWindow(QWidget* parent)
    : KLWidget(parent)
    , d(new KLMdiSubWindowPrivate(this))
{
    d->contentLayout = new QGridLayout(Content());
    d->contentLayout->setSpacing(0);
    d->contentLayout->setMargin(0);
    setObjectName(QStringLiteral("KLMdiSubWindow"));

    struct Button
    {
        QToolButton** field;
        const char* toolTip;
        const char* name;
        void (KLMdiSubWindow::*slot)();
    };
    // QT_TR_NOOP only marks the texts for translation; tr() looks them up when each button is
    // made.
    const Button buttons[] = {
        {&d->maximizeButton, QT_TR_NOOP("Maximize"), "MAXIMIZEBUTTON", &KLMdiSubWindow::ShowMaximized},
        {&d->restoreButton, QT_TR_NOOP("Restore"), "RESTOREBUTTON", &KLMdiSubWindow::ShowNormal},
        {&d->minimizeButton, QT_TR_NOOP("Minimize"), "MINIMIZEBUTTON", &KLMdiSubWindow::ShowMinimized},
    };
    for (const Button& b : buttons)
    {
        QToolButton* button = TitleBar()->AddButton(Qt::AlignRight, tr(b.toolTip));
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QToolButton::clicked, this, b.slot);
        button->installEventFilter(this);
        *b.field = button;
    }
    setFocusPolicy(Qt::StrongFocus);
    d->normalGeometry = QRect(QPoint(0, 0), sizeHint());
    // SetState returns early for an unchanged state, so the first button visibility has to be set
    // by hand.
    d->restoreButton->hide();
    connect(TitleBar(), &KLTitleBar::DoubleClicked, this, &KLMdiSubWindow::OnTitleDoubleClicked);
    connect(qApp, &QApplication::focusChanged, this, &KLMdiSubWindow::OnFocusChanged);
}

KLMdiSubWindow::~KLMdiSubWindow()
{
    // Qt itself would drop this connection only in ~QObject; cutting it here keeps a focus change
    // during teardown from reaching a partly destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, &KLMdiSubWindow::OnFocusChanged);
    delete d;
    d = nullptr;
}

QWidget* KLMdiSubWindow::GetWidget() const
{
    // The content grid is built after the window's own events start flowing.
    QLayoutItem* item = d->contentLayout ? d->contentLayout->itemAtPosition(0, 0) : nullptr;
    return item ? item->widget() : nullptr;
}

// The window owns the widget it is given: replacing it or passing null deletes the previous one.
// Passing the current widget again changes nothing, which keeps it from being deleted and then
// reinserted.
void KLMdiSubWindow::SetWidget(QWidget* widget)
{
    QWidget* previous = GetWidget();
    if (widget && widget == previous)
        return;
    if (previous)
    {
        previous->removeEventFilter(this);
        d->contentLayout->removeWidget(previous);
        previous->hide();
        // Deletion waits for the event loop, so a call made from one of the old widget's own
        // handlers can still return into it.
        previous->deleteLater();
    }
    if (!widget)
        return;
    d->contentLayout->addWidget(widget, 0, 0);
    Content()->setWindowTitle(widget->windowTitle());
    widget->setCursor(Qt::ArrowCursor);
    widget->installEventFilter(this);
    // The window grows to fit but does not shrink: at 400x300 with a hint of 500x200 it becomes
    // 500x300. A hidden widget gets its resize event only before it is shown, so the size is also
    // recorded directly.
    resize(sizeHint().expandedTo(size()));
    d->normalGeometry.setSize(size());
}

Qt::WindowStates KLMdiSubWindow::GetState() const
{
    return d->state;
}

void KLMdiSubWindow::SetState(Qt::WindowStates state)
{
    if (state == d->state)
        return;
    const Qt::WindowStates old = d->state;
    d->maximizeButton->setVisible(!(state & Qt::WindowMaximized));
    d->minimizeButton->setVisible(!(state & Qt::WindowMinimized));
    d->restoreButton->setVisible(state & (Qt::WindowMinimized | Qt::WindowMaximized));
    // Stored before the signal, so a listener that calls GetState already sees the new value.
    d->state = state;
    emit StateChanged(old, state);
}

bool KLMdiSubWindow::IsMaximized() const
{
    return d->state & Qt::WindowMaximized;
}

bool KLMdiSubWindow::IsMinimized() const
{
    return d->state & Qt::WindowMinimized;
}

QRect KLMdiSubWindow::NormalGeometry() const
{
    return d->normalGeometry;
}

// Blocks the three Show methods, and with them the title buttons and the double-click. A direct
// call to SetState still takes effect.
void KLMdiSubWindow::IgnoreAllActions(bool ignore)
{
    d->ignoreAllActions = ignore;
}

void KLMdiSubWindow::AddMinimizeButton()
{
}

void KLMdiSubWindow::AddMaximizeButton()
{
}

QToolButton* KLMdiSubWindow::MinimizeButton() const
{
    return d->minimizeButton;
}

QToolButton* KLMdiSubWindow::RestoreButton() const
{
    return d->restoreButton;
}

QToolButton* KLMdiSubWindow::MaximizeButton() const
{
    return d->maximizeButton;
}

void KLMdiSubWindow::ShowMaximized()
{
    if (d->ignoreAllActions)
        return;
    SetState((d->state & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    IgnoreTitleMove(true);
    IgnoreResize(true);
    SetMainContentMargins(0, 0, 0, 0);
}

void KLMdiSubWindow::ShowMinimized()
{
    if (d->ignoreAllActions)
        return;
    // Must precede the resize below: with the minimized flag set, resizeEvent leaves the
    // remembered normal geometry alone. Flags other than the two handled here are kept.
    SetState((d->state & ~Qt::WindowMaximized) | Qt::WindowMinimized);
    IgnoreTitleMove(true);
    IgnoreResize(true);
    if (Content())
    {
        Content()->hide();
        resize(300, sizeHint().height());
    }
    SetMainContentMargins(0, 0, 0, 0);
}

void KLMdiSubWindow::ShowNormal()
{
    if (d->ignoreAllActions)
        return;
    SetState(d->state & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    IgnoreTitleMove(false);
    IgnoreResize(false);
    RestoreMainContentMargins();
}

void KLMdiSubWindow::OnTitleDoubleClicked(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (d->state & (Qt::WindowMinimized | Qt::WindowMaximized))
        ShowNormal();
    else
        ShowMaximized();
}

void KLMdiSubWindow::OnFocusChanged(QWidget*, QWidget* now)
{
    // The new focus widget is null when focus leaves the application, and then nothing changes.
    if (now && (now == this || isAncestorOf(now)))
        setWindowState(windowState() | Qt::WindowActive);
}

bool KLMdiSubWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!d)
        return false;
    const QEvent::Type type = event->type();
    if (watched == this && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick))
    {
        if (!(d->state & Qt::WindowActive) && !(windowState() & Qt::WindowActive))
            overrideWindowState(d->state | windowState() | Qt::WindowActive);
    }
    else if (watched == GetWidget() && type == QEvent::WindowTitleChange)
    {
        setWindowTitle(GetWidget()->windowTitle());
    }
    return KLWidget::eventFilter(watched, event);
}

void KLMdiSubWindow::moveEvent(QMoveEvent* event)
{
    // Remembers the last geometry seen while neither minimized nor maximized. A 400x300 window
    // minimized to a width of 300 still reports 400x300 from NormalGeometry.
    if (!(d->state & (Qt::WindowMinimized | Qt::WindowMaximized)))
        d->normalGeometry = geometry();
    QWidget::moveEvent(event);
}

void KLMdiSubWindow::resizeEvent(QResizeEvent* event)
{
    if (!(d->state & (Qt::WindowMinimized | Qt::WindowMaximized)))
        d->normalGeometry = geometry();
    QWidget::resizeEvent(event);
}
