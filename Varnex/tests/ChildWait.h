#pragma once
// Waits for a child process within a bound well below the test runner's
// watchdog. A child that is still running then is a hang: every thread's
// stack is taken with gdb (when installed) for the failure message, and the
// child is killed.

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <cstdio>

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

// The dump goes whole into a file of the test entry's own output folder (the
// test runner cuts long failure messages after a few lines) and onto standard
// error; the message names the file.
inline QString KeepDump(qint64 pid, const QString& dump)
{
    const QString folder = qEnvironmentVariableIsSet("VARNEX_TEST_OUTPUT_DIR")
                               ? qEnvironmentVariable("VARNEX_TEST_OUTPUT_DIR")
                               : QDir::tempPath();
    QFile file(QDir(folder).filePath(QStringLiteral("hang-%1-%2.txt")
                                         .arg(pid)
                                         .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz")))));
    fprintf(stderr, "%s\n", dump.toLocal8Bit().constData());
    if (!file.open(QIODevice::WriteOnly) || file.write(dump.toLocal8Bit()) < 0)
        return QStringLiteral("(the thread dump could not be written to %1; it is on standard error)").arg(file.fileName());
    return QStringLiteral("every thread's stack is in %1 and on standard error").arg(file.fileName());
}

// True when the process has ended (or never started) within bound; otherwise
// fills *report with its thread dump and kills it.
inline bool Finish(QProcess& process, int bound, QString* report)
{
    if (process.waitForFinished(bound) || process.state() == QProcess::NotRunning)
        return true;
    const QString dump = ThreadDump(process.processId());
    *report = QStringLiteral("The child did not end within %1 ms; %2.\n%3\n")
                  .arg(bound)
                  .arg(KeepDump(process.processId(), dump))
                  .arg(dump);
    process.kill();
    process.waitForFinished();
    return false;
}
} // namespace ChildWait
