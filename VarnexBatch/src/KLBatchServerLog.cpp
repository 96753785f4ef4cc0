#include "KLBatchServerLog.h"

#include "VNExceptionHandling.h"

namespace KLBatchServerLog
{
bool OpenLogFile()
{
    return OpenLogIn(QStringLiteral("batchlog"), LogFileMessageHandler);
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    WriteLogLine(message);
}

QString LogFileName()
{
    return GetLogFileName();
}
} // namespace KLBatchServerLog
