#pragma once
// Keeps a top-level window at the place it asked for while a window manager
// maps it. A reparenting manager (openbox) builds its frame at the screen's
// corner and moves it into place afterwards; when the window system reports
// the window's place while the frame is half-built, Qt records the corner,
// and the window's next resize asks the manager to move it there. Until the
// manager confirms the asked place, any place the window did not ask for is
// answered by asking for its own place again, a bounded number of times, so
// that a manager that insists on a place of its own keeps it. A move made in
// code, a drag by the window's own title bar included, becomes the new place.

#include "widgetkit_export.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

class QWidget;
class QWindow;

class WIDGETKIT_EXPORT KLWindowPlacement : public QObject
{
    Q_OBJECT
public:
    explicit KLWindowPlacement(QObject* parent = nullptr);

    // Called as the window is shown, before it is mapped; its geometry holds
    // the place asked for.
    void Place(QWidget* window);

    // Place() by a placement that lives as the window's child, made at the
    // first call: for windows whose own class does not place them.
    static void PlaceWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void PutBack();

    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_window;
    QPoint m_askedAt;
    int m_putBacks = 0;
    bool m_answerPending = false;
    bool m_exposed = false;
};
