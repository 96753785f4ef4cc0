#include "KLDialogPlacement.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace
{
// A place that comes back after this many put-backs is the window manager's
// choice, not a stale report.
constexpr int kMaxPutBacks = 3;
} // namespace

void KLDialogPlacement::Place(QWidget* dialog)
{
    Stop();
    QWindow* window = dialog->windowHandle();
    if (!window)
        return;
    m_dialog = dialog;
    m_window = window;
    m_askedAt = dialog->pos();
    m_putBacks = 0;
    m_answerPending = false;
    m_exposed = false;
    // The native window asks for the place as its own, so that a window
    // manager maps the dialog there instead of placing it by a rule of its own.
    window->setPosition(m_askedAt);
    dialog->installEventFilter(this);
    window->installEventFilter(this);
}

void KLDialogPlacement::Stop()
{
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    m_dialog = nullptr;
    m_window = nullptr;
}

void KLDialogPlacement::PutBack()
{
    ++m_putBacks;
    m_answerPending = true;
    // Not a place of the caller's: the dialog is centred again when shown again.
    const bool moved = m_dialog->testAttribute(Qt::WA_Moved);
    m_dialog->move(m_askedAt);
    m_dialog->setAttribute(Qt::WA_Moved, moved);
}

bool KLDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dialog || !m_window)
        return QObject::eventFilter(watched, event);
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed() && !m_exposed)
    {
        // Every report from before the map has come in; without a put-back
        // waiting for its answer the place holds.
        m_exposed = true;
        if (!m_answerPending && m_dialog->pos() == m_askedAt)
            Stop();
    }
    else if (watched == m_dialog && event->type() == QEvent::Move)
    {
        if (!event->spontaneous())
            m_askedAt = m_dialog->pos(); // the caller's move, or the user's by the title bar
        else if (m_dialog->pos() == m_askedAt)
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
    else if (watched == m_dialog && event->type() == QEvent::Hide)
        Stop();
    return QObject::eventFilter(watched, event);
}
