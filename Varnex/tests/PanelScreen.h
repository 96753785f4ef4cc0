#pragma once
// The editor's windows on an X server of the test's own (xvfb-test.sh): a
// connection of the test's own that reads the server's view of the windows
// and sends keys as the server routes typed ones, the editor started in the
// probe's panel mode, and the reports it prints of its windows.
#include "ChildWait.h"
#include "VarnexTree.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Bounds for an editor start and for the X server to settle after a change,
// far above what a loaded machine takes and below the runner's watchdog.
inline constexpr int PanelScreenStartBound = 150000;
inline constexpr int PanelScreenSettleBound = 90000;

inline constexpr quint32 PanelScreenKeyF9 = 0xffc6;
inline constexpr quint32 PanelScreenKeyEscape = 0xff1b;
inline constexpr quint32 PanelScreenKeyF = 0x66;
inline constexpr quint32 PanelScreenKeyX = 0x78;

// A connection of the test's own to the X server of the DISPLAY variable.
class PanelScreenX
{
public:
    PanelScreenX()
        : m_connection(xcb_connect(nullptr, &m_screenNumber))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (screens.rem)
            m_screen = screens.data;
    }
    ~PanelScreenX() { xcb_disconnect(m_connection); }
    PanelScreenX(const PanelScreenX&) = delete;
    PanelScreenX& operator=(const PanelScreenX&) = delete;

    bool IsValid() const { return m_screen && !xcb_connection_has_error(m_connection); }
    xcb_connection_t* Connection() const { return m_connection; }
    xcb_window_t Root() const { return m_screen->root; }
    QRect Screen() const { return QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels); }

    // Whether a window manager announces itself on the root window.
    bool ManagerRuns() { return !Values(m_screen->root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }

    // Mapped and viewable, and not minimised by a window manager.
    bool Shown(xcb_window_t window) { return State(window) == QLatin1String("shown"); }

    // "shown", "minimised", "unmapped" or "unviewable" (mapped inside an
    // unmapped window), or "gone".
    QString State(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        if (!attributes)
            return QStringLiteral("gone");
        if (attributes->map_state == XCB_MAP_STATE_UNMAPPED)
            return QStringLiteral("unmapped");
        if (attributes->map_state == XCB_MAP_STATE_UNVIEWABLE)
            return QStringLiteral("unviewable");
        return Values(window, "_NET_WM_STATE").contains(Atom("_NET_WM_STATE_HIDDEN")) ? QStringLiteral("minimised")
                                                                                        : QStringLiteral("shown");
    }

    // The window's inside on the screen.
    QRect Inside(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(m_connection,
                                            xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0),
                                            nullptr),
            &std::free);
        if (!geometry || !origin)
            return QRect();
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    // The window with the frame a window manager drew around it.
    QRect Frame(xcb_window_t window)
    {
        const QRect inside = Inside(window);
        const QVector<quint32> extents = Values(window, "_NET_FRAME_EXTENTS");
        if (extents.size() != 4)
            return inside;
        return inside.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }

    // The top-level windows from the bottom of the stack up: the window
    // manager's list of its clients, else the root window's children.
    QVector<quint32> Stacking(bool manager)
    {
        if (manager)
            return Values(m_screen->root, "_NET_CLIENT_LIST_STACKING");
        QVector<quint32> windows;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr), &std::free);
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            windows << children[i];
        return windows;
    }

    // Sends the key's press and release where the keyboard input goes now,
    // as the server routes a typed key: to the window with the input focus.
    bool TypeKey(quint32 keysym, quint16 modifiers, xcb_window_t window)
    {
        return SendKey(keysym, modifiers, window, XCB_SEND_EVENT_DEST_ITEM_FOCUS);
    }

    // Sends the key's press and release to the window that holds the
    // keyboard grab, as an open menu does: the server routes typed keys to
    // it while the grab lasts, whichever window has the input focus.
    bool TypeGrabbedKey(quint32 keysym, quint16 modifiers, xcb_window_t window)
    {
        return SendKey(keysym, modifiers, window, window);
    }

    // The windows the window is transient for, as text.
    QString TransientFor(xcb_window_t window)
    {
        QStringList owners;
        for (const quint32 owner : Values(window, "WM_TRANSIENT_FOR"))
            owners << QString::number(owner);
        return owners.isEmpty() ? QStringLiteral("no window") : owners.join(QLatin1Char(','));
    }

    xcb_window_t Focus()
    {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr), &std::free);
        return focus ? focus->focus : XCB_NONE;
    }

private:
    bool SendKey(quint32 keysym, quint16 modifiers, xcb_window_t window, xcb_window_t destination)
    {
        const xcb_keycode_t code = KeyCode(keysym);
        if (!code)
            return false;
        for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)})
        {
            xcb_key_press_event_t key = {};
            key.response_type = type;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = m_screen->root;
            key.event = window;
            key.child = XCB_NONE;
            key.state = modifiers;
            key.same_screen = 1;
            xcb_send_event(m_connection, 1, destination,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&key));
        }
        return xcb_flush(m_connection) > 0;
    }

    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, quint16(qstrlen(name)), name), nullptr),
            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property of 32-bit values (windows, atoms, numbers), empty if unset.
    QVector<quint32> Values(xcb_window_t window, const char* name)
    {
        QVector<quint32> values;
        const xcb_atom_t property = Atom(name);
        if (property == XCB_ATOM_NONE)
            return values;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return values;
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            values << data[i];
        return values;
    }

    xcb_keycode_t KeyCode(quint32 keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, quint8(count)), nullptr),
            &std::free);
        if (!mapping || !mapping->keysyms_per_keycode)
            return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int i = 0; i < count; ++i)
            if (keysyms[i * mapping->keysyms_per_keycode] == keysym)
                return xcb_keycode_t(setup->min_keycode + i);
        return 0;
    }

    int m_screenNumber = 0;
    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
};

// What the editor reported of its windows.
struct PanelScreenReport
{
    struct Panel
    {
        QString name;
        quint32 window = 0;
        bool floating = false;
        bool visible = false;
        QRect rect;
    };
    quint32 main = 0;
    bool active = false;
    // The modal window up, if any, and its class.
    quint32 modal = 0;
    QString modalClass;
    // The open menu or pop-up, if any.
    quint32 popup = 0;
    QHash<QString, QRect> bars;
    QList<Panel> panels;
    QStringList unknown;
    // The batch page in front, if any, inside the editor's window: its
    // window, the part of the document area in view, each text it shows with
    // the width that text needs, and the lists that show a scroll bar.
    struct Text
    {
        QRect rect;
        int needed = 0;
        QString text;
    };
    QRect page;
    QRect viewport;
    // The buttons of the page's title bar by their tips, and its output
    // settings column inside the editor's window.
    QString pageButtons;
    QRect settings;
    QList<Text> texts;
    QStringList scrollBars;

    const Panel* Find(const QString& name) const
    {
        for (const Panel& panel : panels)
            if (panel.name == name)
                return &panel;
        return nullptr;
    }
};

inline PanelScreenReport PanelScreenParse(const QStringList& lines)
{
    PanelScreenReport report;
    auto rect = [](const QStringList& words, int at) {
        return QRect(words.at(at).toInt(), words.at(at + 1).toInt(), words.at(at + 2).toInt(), words.at(at + 3).toInt());
    };
    for (const QString& line : lines)
    {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("WINDOW") && words.size() == 2)
            report.main = words.at(1).toUInt();
        else if (words.first() == QLatin1String("BAR") && words.size() == 6)
            report.bars.insert(words.at(1), rect(words, 2));
        else if (words.first() == QLatin1String("PANEL") && words.size() == 9)
            report.panels << PanelScreenReport::Panel{words.at(1), words.at(2).toUInt(), words.at(3) == QLatin1String("1"),
                                                      words.at(4) == QLatin1String("1"), rect(words, 5)};
        else if (words.first() == QLatin1String("ACTIVE") && words.size() == 2)
            report.active = words.at(1) == QLatin1String("1");
        else if (words.first() == QLatin1String("MODAL") && words.size() == 3)
        {
            report.modal = words.at(1).toUInt();
            report.modalClass = words.at(2);
        }
        else if (words.first() == QLatin1String("POPUP") && words.size() == 2)
            report.popup = words.at(1).toUInt();
        else if (words.first() == QLatin1String("UNKNOWN"))
            report.unknown << line.mid(8);
        else if (words.first() == QLatin1String("PAGE") && words.size() == 5)
            report.page = rect(words, 1);
        else if (words.first() == QLatin1String("VIEWPORT") && words.size() == 5)
            report.viewport = rect(words, 1);
        else if (words.first() == QLatin1String("PAGEBUTTONS"))
            report.pageButtons = line.mid(12);
        else if (words.first() == QLatin1String("SETTINGS") && words.size() == 5)
            report.settings = rect(words, 1);
        else if (words.first() == QLatin1String("TEXT") && words.size() >= 7)
            report.texts << PanelScreenReport::Text{rect(words, 1), words.at(5).toInt(), words.mid(6).join(QLatin1Char(' '))};
        else if (words.first() == QLatin1String("SCROLLBAR") && words.size() == 3)
            report.scrollBars << words.at(1) + QLatin1Char(' ') + words.at(2);
    }
    return report;
}

inline QString PanelScreenText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The editor in the probe's panel mode on the test's X server, with a home
// of its own; its lines are read as they come.
class PanelScreenEditor
{
public:
    // The arguments name files to open; each of the variables is set.
    explicit PanelScreenEditor(const VarnexTestTree::Tree& tree, const QStringList& arguments = QStringList(),
                               const QStringList& variables = QStringList())
    {
        tree.Prepare(m_process, "panels");
        m_process.setArguments(arguments);
        QProcessEnvironment environment = m_process.processEnvironment();
        for (const QString& variable : variables)
            environment.insert(variable, QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("HOME"), tree.Path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), tree.Path(QStringLiteral("home/config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), tree.Path(QStringLiteral("home/cache")));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~PanelScreenEditor()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

    // The next report, once it is complete; an empty one when the editor
    // ended or the bound passed first. An editor still running then has
    // stopped answering: every thread's stack is kept, and the lines name
    // where.
    PanelScreenReport NextReport()
    {
        const int number = ++m_reports;
        const QString ready = QStringLiteral("READY %1").arg(number);
        QElapsedTimer clock;
        clock.start();
        while (!m_lines.contains(ready))
        {
            if (m_process.state() == QProcess::NotRunning)
                return PanelScreenReport();
            if (clock.elapsed() > PanelScreenStartBound)
            {
                const qint64 pid = m_process.processId();
                m_lines << QStringLiteral("(no report %1 within %2 ms; %3)")
                               .arg(number)
                               .arg(PanelScreenStartBound)
                               .arg(ChildWait::KeepDump(pid, ChildWait::ThreadDump(pid)));
                return PanelScreenReport();
            }
            if (!m_process.canReadLine())
                m_process.waitForReadyRead(1000);
            while (m_process.canReadLine())
                m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
        const int start = m_lines.lastIndexOf(QStringLiteral("READY %1").arg(number - 1)) + 1;
        return PanelScreenParse(m_lines.mid(start, m_lines.indexOf(ready) - start));
    }

    void Command(const QByteArray& command) { m_process.write(command + '\n'); }

    // Closes the editor as a user would; true once it ended well.
    bool Close(QString* report)
    {
        Command("close");
        return Ended(PanelScreenStartBound, report);
    }

    // True once the editor ended well within the bound.
    bool Ended(int bound, QString* report)
    {
        return ChildWait::Finish(m_process, bound, report) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    QString Lines() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QProcess m_process;
    QStringList m_lines;
    int m_reports = 0;
};
