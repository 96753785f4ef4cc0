#include "MainWindowInputFocus.h"

#include <QtCore/QCoreApplication>

#include <xcb/xcb.h>

MainWindowInputFocus::MainWindowInputFocus(QWidget* top)
    : m_top(top)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

MainWindowInputFocus::~MainWindowInputFocus()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool MainWindowInputFocus::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || !m_top || !m_top->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus in and out have the same layout.
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    if (focus->event != xcb_window_t(m_top->internalWinId()))
        return false;
    // Sent only because the pointer lies over the window while the keyboard
    // goes elsewhere.
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    // The focus moving on to an inner window stays with the window.
    if (type == XCB_FOCUS_OUT && focus->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return false;
    m_focused = type == XCB_FOCUS_IN;
    return false;
}
