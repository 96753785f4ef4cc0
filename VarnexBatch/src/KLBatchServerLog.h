#pragma once
// The batch server's own log: one UTF-8 file per run in the user data
// folder's "batchlog" folder, named after the start time; earlier logs are
// deleted when it opens. Each Qt message is one line, written as it is
// (escape sequences kept) and reaches the file at once, so that a server that
// is killed leaves the lines of its run. The crash handlers
// of the shared module write their lines into the same file.
//
// The lines that clients cause as often as they like (KLLog::ClientLines:
// their faults, the sessions they start) take at most MaxClientLogBytes of a
// run's log; past it they are left out, which the log says once. Every other
// line is always written.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace KLBatchServerLog
{
constexpr qint64 MaxClientLogBytes = 16 * 1024 * 1024;

// Opens the log once and installs LogFileMessageHandler; false (and Qt's
// output left as it was) when there is no log file. A later call tries again.
bool OpenLogFile();
void LogFileMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
// The open log file's path; empty without one.
QString LogFileName();
} // namespace KLBatchServerLog
