#include "KLBatchServerLog.h"

#include "KLLog.h"
#include "VNExceptionHandling.h"

#include <atomic>
#include <cstring>

namespace
{
// The bytes of the clients' lines written or refused so far in this run.
std::atomic<qint64> batchLogClientBytes{0};
std::atomic<bool> batchLogClientLinesStopped{false};

bool BatchLogIsClientLine(const QMessageLogContext& context)
{
    return context.category && std::strcmp(context.category, KLLog::ClientLines().categoryName()) == 0;
}
} // namespace

namespace KLBatchServerLog
{
bool OpenLogFile()
{
    return OpenLogIn(QStringLiteral("batchlog"), LogFileMessageHandler);
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (BatchLogIsClientLine(context))
    {
        const qint64 bytes = message.toUtf8().size() + 1;
        if (batchLogClientBytes.fetch_add(bytes) + bytes > MaxClientLogBytes)
        {
            // Written here, not through Qt's output, which does not take a
            // message from inside its handler.
            if (!batchLogClientLinesStopped.exchange(true))
                WriteLogLine(KLLog::ErrorText(__DATE__, __TIME__, __LINE__, "src\\KLBatchServerLog",
                                              QStringLiteral("The lines that clients caused have reached %1 bytes: "
                                                             "their faults and session starts are no longer logged "
                                                             "in this run.")
                                                  .arg(MaxClientLogBytes)));
            return;
        }
    }
    WriteLogLine(message);
}

QString LogFileName()
{
    return GetLogFileName();
}
} // namespace KLBatchServerLog
