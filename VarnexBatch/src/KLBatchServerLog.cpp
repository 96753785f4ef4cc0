#include "KLBatchServerLog.h"

#include "VNExceptionHandling.h"

namespace KLBatchServerLog
{
bool OpenLogFile()
{
    return OpenLogIn(QStringLiteral("batchlog"), LogFileMessageHandler, true);
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    WriteLogLine(message, false);
}

QString LogFileName()
{
    return GetLogFileName();
}
} // namespace KLBatchServerLog
