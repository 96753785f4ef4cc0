#include "KLWindowPlacement.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace
{
// A place that comes back after this many put-backs is the window manager's
// choice, not a stale report.
constexpr int kMaxPutBacks = 3;
} // namespace

KLWindowPlacement::KLWindowPlacement(QObject* parent)
    : QObject(parent)
{
}

void KLWindowPlacement::PlaceWindow(QWidget* window)
{
    auto* placement = window->findChild<KLWindowPlacement*>(QString(), Qt::FindDirectChildrenOnly);
    if (!placement)
        placement = new KLWindowPlacement(window);
    placement->Place(window);
}

void KLWindowPlacement::Place(QWidget* widget)
{
    Stop();
    QWindow* window = widget->windowHandle();
    if (!window)
        return;
    m_widget = widget;
    m_window = window;
    m_askedAt = widget->pos();
    m_putBacks = 0;
    m_answerPending = false;
    m_exposed = false;
    // The native window asks for the place as its own, so that a window
    // manager maps the window there instead of placing it by a rule of its own.
    window->setPosition(m_askedAt);
    widget->installEventFilter(this);
    window->installEventFilter(this);
}

void KLWindowPlacement::Stop()
{
    if (m_widget)
        m_widget->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    m_widget = nullptr;
    m_window = nullptr;
}

void KLWindowPlacement::PutBack()
{
    ++m_putBacks;
    m_answerPending = true;
    // Not a place of the caller's: a dialog is centred again when shown again.
    const bool moved = m_widget->testAttribute(Qt::WA_Moved);
    m_widget->move(m_askedAt);
    m_widget->setAttribute(Qt::WA_Moved, moved);
}

bool KLWindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_widget || !m_window)
        return QObject::eventFilter(watched, event);
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed() && !m_exposed)
    {
        // Every report from before the map has come in; without a put-back
        // waiting for its answer the place holds.
        m_exposed = true;
        if (!m_answerPending && m_widget->pos() == m_askedAt)
            Stop();
    }
    else if (watched == m_widget && event->type() == QEvent::Move)
    {
        if (!event->spontaneous())
            m_askedAt = m_widget->pos(); // the caller's move, or the user's by the title bar
        else if (m_widget->pos() == m_askedAt)
        {
            m_answerPending = false;
            if (m_exposed)
                Stop();
        }
        else if (m_putBacks < kMaxPutBacks)
            PutBack();
        else
            Stop();
    }
    else if (watched == m_widget && event->type() == QEvent::Hide)
        Stop();
    return QObject::eventFilter(watched, event);
}
