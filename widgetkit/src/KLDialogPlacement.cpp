#include "KLDialogPlacement.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

void KLDialogPlacement::Place(QWidget* dialog)
{
    QWindow* window = dialog->windowHandle();
    if (!window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_dialog = dialog;
    m_window = window;
    m_placedAt = dialog->geometry().topLeft();
    window->setPosition(m_placedAt);
    window->installEventFilter(this);
}

bool KLDialogPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
    {
        QWindow* window = m_window;
        m_window = nullptr;
        window->removeEventFilter(this);
        // Unless the caller has moved the dialog meanwhile.
        if (m_dialog && !m_dialog->testAttribute(Qt::WA_Moved))
            window->setPosition(m_placedAt);
    }
    return QObject::eventFilter(watched, event);
}
