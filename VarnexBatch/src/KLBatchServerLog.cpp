#include "KLBatchServerLog.h"

#include "KLClientFaultLog.h"
#include "KLLog.h"
#include "VNExceptionHandling.h"

#include <atomic>
#include <cstring>

namespace
{
thread_local KLBatchServerLog::Cause batchLogCause = KLBatchServerLog::Cause::Server;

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
            WriteLogLine(KLLog::ErrorText(__DATE__, __TIME__, __LINE__, "src\\KLBatchServerLog", full.arg(most)));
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
    return OpenLogIn(QStringLiteral("batchlog"), LogFileMessageHandler);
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
    WriteLogLine(line);
}

QString LogFileName()
{
    return GetLogFileName();
}
} // namespace KLBatchServerLog
