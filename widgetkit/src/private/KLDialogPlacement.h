#pragma once
// Keeps a dialog at the place it asked for while a window manager maps it.
// A reparenting manager (openbox) builds its frame at the screen's corner and
// moves it into place afterwards; when the window system reports the dialog's
// place while the frame is half-built, Qt records the corner, and the dialog's
// next resize asks the manager to move it there. Until the manager confirms
// the asked place, any place the dialog did not ask for is answered by asking
// for its own place again, a bounded number of times, so that a manager that
// insists on a place of its own keeps it.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

class QWidget;
class QWindow;

class KLDialogPlacement : public QObject
{
public:
    // Called as the dialog is shown; its geometry holds the place asked for.
    void Place(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void PutBack();

    QPointer<QWidget> m_dialog;
    QPointer<QWindow> m_window;
    QPoint m_askedAt;
    int m_putBacks = 0;
    bool m_answerPending = false;
    bool m_exposed = false;
};
