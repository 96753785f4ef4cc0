#pragma once
// Waits for a child process within a bound well below the test runner's
// watchdog. A child that is still running then is a hang: every thread's
// stack is taken with gdb (when installed) for the failure message, and the
// child is killed.

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

namespace ChildWait
{
// Attaching to a large sanitized child on a loaded machine takes a while.
constexpr int DumpBound = 60000;

// The stacks of every thread of the running process, or why there are none.
inline QString ThreadDump(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return QStringLiteral("(gdb is not installed: no thread dump)");
    QProcess dump;
    dump.setProcessChannelMode(QProcess::MergedChannels);
    dump.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
                     QStringLiteral("thread apply all bt")});
    if (!dump.waitForFinished(DumpBound))
    {
        dump.kill();
        dump.waitForFinished();
        return QStringLiteral("(gdb did not end within %1 ms)").arg(DumpBound);
    }
    return QString::fromLocal8Bit(dump.readAll());
}

// True when the process has ended (or never started) within bound; otherwise
// fills *report with its thread dump and kills it.
inline bool Finish(QProcess& process, int bound, QString* report)
{
    if (process.waitForFinished(bound) || process.state() == QProcess::NotRunning)
        return true;
    *report = QStringLiteral("The child did not end within %1 ms.\n%2\n").arg(bound).arg(ThreadDump(process.processId()));
    process.kill();
    process.waitForFinished();
    return false;
}
} // namespace ChildWait
