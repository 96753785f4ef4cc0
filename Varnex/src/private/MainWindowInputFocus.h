#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// Whether the X server gives the keyboard to the editor's window, as the
// server's own focus events to that window say. A dialog shown and closed
// again before the window manager had focused it (the start-up notice as the
// window maps) leaves the toolkit counting no window active, though the
// server sends the window every key: without this, no shortcut of the window
// went off until a click. Elsewhere than on X the window is never known to
// have the keyboard.
class MainWindowInputFocus : public QAbstractNativeEventFilter
{
public:
    explicit MainWindowInputFocus(QWidget* top);
    ~MainWindowInputFocus() override;

    bool HasInputFocus() const { return m_focused; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    QPointer<QWidget> m_top;
    bool m_focused = false;
};
