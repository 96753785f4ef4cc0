#include "KLBatchServerLog.h"

#include "KLClientFaultLog.h"
#include "KLLog.h"
#include "VNExceptionHandling.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
thread_local KLBatchServerLog::Cause batchLogCause = KLBatchServerLog::Cause::Server;

// One line into the log, or without a log file onto the standard error
// output, as Qt's own output would write it.
void BatchLogWrite(const QString& line)
{
    if (!GetLogFileName().isEmpty())
    {
        WriteLogLine(line);
        return;
    }
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Room in the run's log: the bytes of the lines written or refused so far,
// and whether the log has said that the room is used up.
struct BatchLogRoom
{
    // False once the line does not fit; the first time, the log says so.
    bool Take(qint64 bytes, const QString& full)
    {
        if (used.fetch_add(bytes) + bytes <= most)
            return true;
        // Written here, not through Qt's output, which does not take a
        // message from inside its handler.
        if (!said.exchange(true))
            BatchLogWrite(KLLog::ErrorText(__DATE__, __TIME__, __LINE__, "src\\KLBatchServerLog", full.arg(most)));
        return false;
    }

    const qint64 most;
    std::atomic<qint64> used{0};
    std::atomic<bool> said{false};
};

BatchLogRoom batchLogClientRoom{KLBatchServerLog::MaxClientLogBytes};
BatchLogRoom batchLogEditorRoom{KLBatchServerLog::MaxClientLogBytes};
BatchLogRoom batchLogWholeRoom{KLBatchServerLog::MaxLogBytes};

bool BatchLogIsClientLine(const QMessageLogContext& context)
{
    return context.category && std::strcmp(context.category, KLLog::ClientLines().categoryName()) == 0;
}
} // namespace

namespace KLBatchServerLog
{
CauseScope::CauseScope(Cause cause)
    : m_previous(batchLogCause)
{
    batchLogCause = cause;
}

CauseScope::~CauseScope()
{
    batchLogCause = m_previous;
}

Cause CurrentCause()
{
    return batchLogCause;
}

bool OpenLogFile()
{
    if (OpenLogIn(QStringLiteral("batchlog"), LogFileMessageHandler))
        return true;
    // Without a log file the lines go to the standard error output within
    // the same bounds: clients decide how many lines come, and whoever reads
    // that output would have to take them all.
    qInstallMessageHandler(LogFileMessageHandler);
    return false;
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    Cause cause = batchLogCause;
    if (cause == Cause::Server && BatchLogIsClientLine(context))
        cause = Cause::Client;
    const QString line =
        cause == Cause::Server ? message : KLClientFaultLog::ClientText(message, MaxClientLineCharacters);
    const qint64 bytes = line.toUtf8().size() + 1;
    if (cause == Cause::Client
        && !batchLogClientRoom.Take(bytes, QStringLiteral("The lines that clients caused have reached %1 bytes: "
                                                          "their faults and session starts are no longer logged "
                                                          "in this run.")))
        return;
    if (cause == Cause::Editor
        && !batchLogEditorRoom.Take(bytes, QStringLiteral("The lines that the editor caused have reached %1 bytes: "
                                                          "they are no longer logged in this run.")))
        return;
    if (!batchLogWholeRoom.Take(bytes, QStringLiteral("The log has reached %1 bytes: no more lines are logged in "
                                                      "this run.")))
        return;
    BatchLogWrite(line);
}

QString LogFileName()
{
    return GetLogFileName();
}
} // namespace KLBatchServerLog
