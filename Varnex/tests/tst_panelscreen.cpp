// The editor's floating windows on an X server of the test's own, once under
// the openbox window manager and once with no window manager, each time on a
// fresh home and on the second start with the layout the first one saved:
// every floating window that its menu entry shows as ticked (the tool and
// image style panels, the Navigator opened from the Module menu) is mapped,
// stacked above the editor's window, inside the screen, and clear of the menu
// bar, the tool bars, the docked panels and the other floating windows; and a
// shortcut typed right after the start reaches the editor without a click.
// Skipped where Xvfb, openbox or the X tools the test asks are not installed.
#include "VarnexTree.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

namespace
{
constexpr int PanelScreenTimeout = 120000;
const QStringList PanelScreenTools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop"),
                                   QStringLiteral("xwininfo"), QStringLiteral("xdotool")};

// An X server on a display it picks itself, with or without openbox, and the
// X tools run against it; all of it ends with the object.
class PanelScreenServer
{
public:
    ~PanelScreenServer()
    {
        for (QProcess* process : {&m_manager, &m_server})
        {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000))
            {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    bool Start(bool windowManager)
    {
        m_server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 30000 && m_server.state() != QProcess::NotRunning)
        {
            m_server.waitForReadyRead(1000);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        if (!windowManager)
            return true;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_manager.setProcessEnvironment(environment);
        m_manager.setProgram(QStandardPaths::findExecutable(QStringLiteral("openbox")));
        m_manager.setArguments({QStringLiteral("--sm-disable")});
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager.start();
        // The manager announces itself on the root window once it manages.
        clock.restart();
        while (!Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains("window id"))
        {
            if (clock.elapsed() > 30000 || m_manager.state() == QProcess::NotRunning)
                return false;
            m_manager.waitForFinished(100);
        }
        return true;
    }

    QString Display() const { return m_display; }

    QByteArray Tool(const QString& name, const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStandardPaths::findExecutable(name), arguments);
        tool.waitForFinished(30000);
        return tool.readAllStandardOutput();
    }

    // The window's place on the screen, and whether it is viewable.
    QRect Geometry(WId id, bool* viewable) const
    {
        const QString info = QString::fromLocal8Bit(Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)}));
        auto field = [&info](const char* name) {
            const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
            return pattern.match(info).captured(1).toInt();
        };
        *viewable = info.contains(QLatin1String("Map State: IsViewable"));
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    }

    // The windows from the bottom of the stack to its top: the manager's
    // list of its clients, else the root window's children.
    QList<WId> Stacking(bool windowManager) const
    {
        QList<WId> ids;
        const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        if (windowManager)
        {
            const QString list = QString::fromLatin1(
                Tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
            QRegularExpressionMatchIterator matches = hex.globalMatch(list.section(QLatin1Char('#'), 1));
            while (matches.hasNext())
                ids << matches.next().captured().toULongLong(nullptr, 16);
            return ids;
        }
        // xwininfo lists the children from the top of the stack down.
        const QString tree = QString::fromLatin1(Tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}));
        for (const QString& line : tree.split(QLatin1Char('\n')))
        {
            const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^\\s+(0x[0-9a-fA-F]+) ")).match(line);
            if (match.hasMatch())
                ids.prepend(match.captured(1).toULongLong(nullptr, 16));
        }
        return ids;
    }

private:
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};

// What the editor reported of its windows.
struct PanelScreenReport
{
    WId main = 0;
    QHash<QString, QRect> bars;
    struct Panel
    {
        QString name;
        WId id = 0;
        bool ticked = false;
    };
    QList<Panel> panels;
};

PanelScreenReport PanelScreenParse(const QStringList& lines)
{
    PanelScreenReport report;
    for (const QString& line : lines)
    {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("WINDOW") && words.size() == 7)
            report.main = words.at(2).toULongLong();
        else if (words.first() == QLatin1String("BAR") && words.size() == 6)
            report.bars.insert(words.at(1), QRect(words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt(), words.at(5).toInt()));
        else if (words.first() == QLatin1String("PANEL") && words.size() == 8)
            report.panels << PanelScreenReport::Panel{words.at(1), WId(words.at(2).toULongLong()), words.at(3) == QLatin1String("1")};
    }
    return report;
}

// The editor in the probe's panel mode on the test's X server, with the
// Navigator opened; its lines are read as they come.
class PanelScreenEditor
{
public:
    PanelScreenEditor(const VarnexTestTree::Tree& tree, const PanelScreenServer& server)
    {
        tree.Prepare(m_process, "panels");
        QProcessEnvironment environment = m_process.processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), server.Display());
        environment.insert(QStringLiteral("VARNEX_PROBE_NAVIGATOR"), QStringLiteral("1"));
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

    // Reads on until the line came; false when the editor ended or the time ran out.
    bool WaitFor(const QString& wanted)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_lines.contains(wanted))
        {
            if (clock.elapsed() > PanelScreenTimeout || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(1000);
            while (m_process.canReadLine())
                m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
        return true;
    }

    bool Close()
    {
        m_process.write("close\n");
        return m_process.waitForFinished(PanelScreenTimeout) && m_process.exitCode() == 0;
    }

    QStringList Lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};
} // namespace

class tst_PanelScreen : public QObject
{
    Q_OBJECT
private slots:
    void panels_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("openbox") << true;
        QTest::newRow("no window manager") << false;
    }

    void panels()
    {
        QFETCH(bool, windowManager);
        for (const QString& tool : PanelScreenTools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
        PanelScreenServer server;
        QVERIFY(server.Start(windowManager));
        VarnexTestTree::Tree tree;
        QVERIFY(tree.Make(QStringLiteral("Varnex"), false, VarnexTestTree::Tree::Everything & ~VarnexTestTree::Tree::Plugins));
        QVERIFY(tree.CopyPlugins({QStringLiteral(VARNEX_PLUGIN_IMAGEFILES), QStringLiteral(VARNEX_PLUGIN_EDITTOOLS),
                                  QStringLiteral(VARNEX_PLUGIN_PRIMETOOLS)}));
        const QRect screen(0, 0, 1280, 1024);

        for (const char* start : {"first start", "second start"})
        {
            PanelScreenEditor editor(tree, server);
            QVERIFY2(editor.WaitFor(QStringLiteral("READY")), start);
            const PanelScreenReport report = PanelScreenParse(editor.Lines());
            QVERIFY2(report.main != 0, qPrintable(editor.Lines().join(QLatin1Char('\n'))));
            QVERIFY(report.bars.contains(QStringLiteral("menubar")));
            QStringList ticked;
            QList<QRect> placed;
            for (const PanelScreenReport::Panel& panel : report.panels)
            {
                if (!panel.ticked)
                    continue;
                const QString what = QStringLiteral("%1, %2").arg(QLatin1String(start), panel.name);
                ticked << panel.name;
                bool viewable = false;
                auto mapped = [&server, &panel, &viewable] {
                    server.Geometry(panel.id, &viewable);
                    return viewable;
                };
                QTRY_VERIFY2_WITH_TIMEOUT(mapped(), qPrintable(what + QStringLiteral(" is not mapped")), PanelScreenTimeout);
                QTRY_VERIFY2_WITH_TIMEOUT(server.Stacking(windowManager).indexOf(panel.id)
                                              > server.Stacking(windowManager).indexOf(report.main),
                                          qPrintable(what + QStringLiteral(" lies under the editor's window")),
                                          PanelScreenTimeout);
                const QRect frame = server.Geometry(panel.id, &viewable);
                QVERIFY2(screen.contains(frame), qPrintable(what));
                for (auto bar = report.bars.cbegin(); bar != report.bars.cend(); ++bar)
                    QVERIFY2(!frame.intersects(bar.value()), qPrintable(what + QStringLiteral(" covers ") + bar.key()));
                for (const QRect& other : qAsConst(placed))
                    QVERIFY2(!frame.intersects(other), qPrintable(what + QStringLiteral(" covers another panel")));
                placed << frame;
            }
            QVERIFY2(ticked.contains(QStringLiteral("m_pStylePanel")), qPrintable(ticked.join(QLatin1Char(' '))));
            QVERIFY2(ticked.contains(QStringLiteral("NavigatorToolWidget")), qPrintable(ticked.join(QLatin1Char(' '))));

            // The image style panel's shortcut, typed with no click before:
            // off and on again, so the second start finds it as before.
            server.Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+F9")});
            QVERIFY2(editor.WaitFor(QStringLiteral("TOGGLED style 0")), start);
            server.Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+F9")});
            QVERIFY2(editor.WaitFor(QStringLiteral("TOGGLED style 1")), start);
            QVERIFY2(editor.Close(), start);
        }
    }
};

VARNEX_TEST_MAIN(tst_PanelScreen)
#include "tst_panelscreen.moc"
