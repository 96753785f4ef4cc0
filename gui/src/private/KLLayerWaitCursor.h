#pragma once
// The wait cursor of a long layer operation: set as the application's
// override cursor for the holder's lifetime and removed on every way out,
// also when an exception passes.

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

class KLLayerWaitCursor
{
public:
    KLLayerWaitCursor() { Show(); }
    ~KLLayerWaitCursor() { Hide(); }
    KLLayerWaitCursor(const KLLayerWaitCursor&) = delete;
    KLLayerWaitCursor& operator=(const KLLayerWaitCursor&) = delete;

    void Show()
    {
        if (m_shown)
            return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
    void Hide()
    {
        if (!m_shown)
            return;
        QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};
