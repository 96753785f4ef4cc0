#pragma once
// A window manager of the test's own on the X server of the DISPLAY
// variable, one that is busy: it maps a window as soon as it is asked and
// then tells the window where it stands, as window managers do, but while
// the test holds them it keeps the moves and resizes it is asked for until
// the test lets them go, and then makes them in the order asked. A window
// its program moved just before mapping it is thus told the place it stood
// at before, as a loaded window manager working through its requests in
// order tells a program that asked quickly.
#include "PanelScreen.h"

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QSocketNotifier>
#include <QtCore/QVector>

class LateWindowManager
{
public:
    LateWindowManager()
        : m_connection(m_x.Connection())
    {
        if (!m_x.IsValid())
            return;
        // Only one client of the server may be asked for the requests of
        // the windows on the root window: another window manager has them.
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> refused(
            xcb_request_check(m_connection,
                              xcb_change_window_attributes_checked(m_connection, m_x.Root(), XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        if (refused)
            return;
        m_manages = true;
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Answer(); });
        Answer();
    }
    ~LateWindowManager()
    {
        LetMovesGo();
        m_notifier.reset();
    }
    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    // False where the test runs on no X server or another window manager
    // runs on it.
    bool Manages() const { return m_manages; }

    void HoldMoves() { m_holding = true; }

    // Makes the held moves and resizes in the order they were asked, and
    // from then on each one as it comes.
    void LetMovesGo()
    {
        m_holding = false;
        if (!m_manages)
            return;
        Answer();
        for (const xcb_configure_request_event_t& request : qAsConst(m_held))
            Configure(request);
        m_held.clear();
        xcb_flush(m_connection);
    }

    // The places the window was told it stands at as it was mapped while a
    // move of it was held.
    QVector<QPoint> ToldLate(xcb_window_t window)
    {
        Answer();
        return m_toldLate.value(window);
    }

    // The window's inside as the server has it.
    QRect Geometry(xcb_window_t window) { return m_x.Inside(window); }

private:
    // Every request waiting, events already read by a round trip included:
    // the notifier only tells of what is still unread on the socket.
    void Answer()
    {
        if (!m_manages)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            switch (event->response_type & 0x7f)
            {
            case XCB_MAP_REQUEST:
                Map(reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
            {
                const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
                if (m_holding)
                    m_held << *request;
                else
                    Configure(*request);
                break;
            }
            default:
                // Errors of windows gone before their held requests were
                // made, and events this manager did not ask for.
                break;
            }
        }
        xcb_flush(m_connection);
    }

    void Map(xcb_window_t window)
    {
        xcb_map_window(m_connection, window);
        const QRect stands = Geometry(window);
        if (stands.isNull())
            return;
        xcb_configure_notify_event_t told = {};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.above_sibling = XCB_NONE;
        told.x = qint16(stands.x());
        told.y = qint16(stands.y());
        told.width = quint16(stands.width());
        told.height = quint16(stands.height());
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
        for (const xcb_configure_request_event_t& held : qAsConst(m_held))
            if (held.window == window && (held.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)))
            {
                m_toldLate[window] << stands.topLeft();
                break;
            }
    }

    void Configure(const xcb_configure_request_event_t& request)
    {
        // The values in the order of their bits in the mask.
        QVector<quint32> values;
        const quint16 mask = request.value_mask;
        if (mask & XCB_CONFIG_WINDOW_X)
            values << quint32(qint32(request.x));
        if (mask & XCB_CONFIG_WINDOW_Y)
            values << quint32(qint32(request.y));
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values << request.width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values << request.height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values << request.border_width;
        if (mask & XCB_CONFIG_WINDOW_SIBLING)
            values << request.sibling;
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
            values << request.stack_mode;
        xcb_configure_window(m_connection, request.window, mask, values.constData());
    }

    PanelScreenX m_x;
    xcb_connection_t* const m_connection;
    bool m_manages = false;
    bool m_holding = false;
    QVector<xcb_configure_request_event_t> m_held;
    QHash<xcb_window_t, QVector<QPoint>> m_toldLate;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
