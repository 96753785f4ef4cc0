#include "KLSystemReport.h"

#include "KLVersion.h"
#include "VNExceptionHandling.h"

#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

namespace
{
constexpr int SystemReportChunk = 5242880;
const QString SystemReportRule = QString(80, QLatin1Char('-'));

// The log packed chunk by chunk: each chunk's UTF-8 compressed at level 9,
// as lower-case hexadecimal digits, on a line of its own.
void SystemReportAppendLog(QFile& log, const QString& separator, QString& report)
{
    QTextStream stream(&log);
    // The log is written in UTF-8, whatever the locale.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    QString carried;
    while (!stream.atEnd() || !carried.isEmpty())
    {
        QString chunk = carried + stream.read(SystemReportChunk - carried.size());
        carried.clear();
        // A character in two UTF-16 units stays whole in one chunk.
        if (!stream.atEnd() && chunk.size() > 1 && QChar(chunk.at(chunk.size() - 1)).isHighSurrogate())
        {
            carried = chunk.right(1);
            chunk.chop(1);
        }
        if (chunk.isEmpty())
            break;
        report += separator;
        report += QString::fromLatin1(qCompress(chunk.toUtf8(), 9).toHex());
    }
}
} // namespace

QString BuildSystemReport(const QString& separator)
{
    QString report;
    QFile log(GetLogFileName());
    if (!log.fileName().isEmpty() && log.open(QIODevice::ReadOnly))
    {
        report += QStringLiteral("Log begin %1").arg(separator) + SystemReportRule;
        SystemReportAppendLog(log, separator, report);
        report += separator;
        report += SystemReportRule + QStringLiteral("%1Log end").arg(separator);
        report += separator + separator;
    }
    report += separator;
    report += QStringLiteral("Varnex version: %1 build: %2").arg(g_VarnexVersion, GetBuildNumber());
    report += separator;
    return report;
}
