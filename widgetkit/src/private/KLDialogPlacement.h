#pragma once
// Keeps a dialog at the place computed over its parent while a window
// manager maps it. The place goes to the native window as a place of the
// dialog's own, so the manager maps the dialog there instead of placing it by
// a rule of its own. While a reparenting manager (openbox) maps the dialog,
// the window system now and then reports the place of the manager's
// half-built frame (the screen's corner) and nothing reports the real place
// afterwards: the dialog's next resize would move it to that corner. Once the
// native window is mapped the place is asked for again, and the manager
// answers with the place it gave.

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

class QWidget;
class QWindow;

class KLDialogPlacement : public QObject
{
public:
    // The dialog's geometry holds the place computed for it.
    void Place(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_dialog;
    QPointer<QWindow> m_window;
    QPoint m_placedAt;
};
