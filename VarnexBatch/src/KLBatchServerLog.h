#pragma once
// The batch server's own log: one UTF-8 file per run in the user data
// folder's "batchlog" folder, named after the start time; the logs of earlier
// runs are deleted when it opens, those of servers still running are kept.
// Each Qt message is one line, written as it is (escape sequences kept) and
// reaches the file at once, so that a server that is killed leaves the lines
// of its run. The crash handlers of the shared module write their lines into
// the same file.
//
// Clients decide what many lines say and how often they come: the lines of
// their category (KLLog::ClientLines: their faults, the sessions they start)
// and every line logged by work done for them (Cause), whichever code writes
// it. Such a line is cut to MaxClientLineCharacters, and the lines of the
// editor and those of the other clients each take at most MaxClientLogBytes
// of a run's log, so that other clients cannot crowd out the editor's lines;
// past its room, a cause's lines are left out, which the log says once. The
// whole log of a run stops at MaxLogBytes. Where the log file cannot be
// opened, the lines go to the standard error output within the same bounds.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace KLBatchServerLog
{
constexpr qint64 MaxClientLogBytes = 16 * 1024 * 1024;
constexpr qint64 MaxLogBytes = 64 * 1024 * 1024;
// Well above the lines that cut what a client sent (KLClientFaultLog), which
// stay as they are.
constexpr int MaxClientLineCharacters = 1000;

// Who the work that a thread does is for.
enum class Cause
{
    Server,
    Editor,
    Client
};

// While it lives, the lines that the current thread logs are of the cause.
class CauseScope
{
public:
    explicit CauseScope(Cause cause);
    ~CauseScope();
    CauseScope(const CauseScope&) = delete;
    CauseScope& operator=(const CauseScope&) = delete;

private:
    const Cause m_previous;
};
// The cause of the current thread's lines; Server outside any scope.
Cause CurrentCause();

// Opens the log once and installs LogFileMessageHandler, which without a log
// file writes onto the standard error output; false when there is no log
// file. A later call tries again.
bool OpenLogFile();
void LogFileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// The open log file's path; empty without one.
QString LogFileName();
} // namespace KLBatchServerLog
