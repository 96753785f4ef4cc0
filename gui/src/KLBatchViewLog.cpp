// The batch log of a run: one numbered, time-stamped line per file, error and
// log message, and a closing summary, in the Windows-1251 code page with CRLF
// line ends, in the user data folder's "BatchProcessingLogs".

#include "private/KLBatchViewPrivate.h"

#include "KLBatchDocument.h"
#include "KLLog.h"
#include "VNApplication.h"

#include <QtCore/QDir>
#include <QtCore/QRegExp>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

namespace
{
const char* const BatchLogSource = "src\\KLBatchView.cpp";
const char* const BatchLogCodec = "Windows-1251";
const char* const BatchLogLineEnd = "\r\n";

void BatchLogNotOpen()
{
    KL_LOG_ERROR(BatchLogSource, QStringLiteral("Error to add log record. Log file is not open."));
}
} // namespace

QString KLBatchView::Private::MakeLogFileName()
{
    const QString userData = VNApplication::GetUserDataFolder();
    const QString folderName = QStringLiteral("BatchProcessingLogs");
    QDir userDir(userData);
    if (!userDir.exists(folderName))
        userDir.mkpath(folderName);
    m_startTime = QDateTime::currentDateTime();
    const QString folder = userData + QDir::separator() + folderName + QDir::separator();
    QString base;
    if (m_pDocument)
    {
        base = m_pDocument->GetDocumentName();
        base.remove(QRegExp(QStringLiteral("<|>|\\:|\\\"|\\/|\\\\|\\||\\?|\\*|\\'|\\s")));
    }
    const QString stem = folder + base + m_startTime.toString(QStringLiteral("yyyy-MM-dd_hh-mm"));
    QString path = stem + QStringLiteral(".txt");
    for (int n = 1; QFile::exists(path); ++n)
        path = stem + QStringLiteral("(%1)").arg(n) + QStringLiteral(".txt");
    return path;
}

// A log still open is closed without its summary; a log that does not open
// leaves the run without one.
void KLBatchView::Private::OpenLog()
{
    if (m_logFile.isOpen())
        m_logFile.close();
    m_logFile.setFileName(MakeLogFileName());
    if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        KL_LOG_ERROR(BatchLogSource, QStringLiteral("Error to open batch log file \"%1\"").arg(m_logFile.fileName()));
}

void KLBatchView::Private::AddLogRecord(const QStringList& fields)
{
    if (!m_logFile.isOpen())
    {
        BatchLogNotOpen();
        return;
    }
    QTextStream stream(&m_logFile);
    stream.setCodec(BatchLogCodec);
    m_logRecords += 1;
    stream << m_logRecords << ", "
           << QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy, hh:mm:ss.zzz"));
    // Fields go in as they are: a comma inside one is not quoted.
    for (const QString& field : fields)
        stream << ", " << field;
    stream << BatchLogLineEnd;
}

void KLBatchView::Private::CloseLog(bool terminated)
{
    if (!m_logFile.isOpen())
    {
        BatchLogNotOpen();
        return;
    }
    {
        QTextStream stream(&m_logFile);
        stream.setCodec(BatchLogCodec);
        const QString stamp = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
        stream << BatchLogLineEnd;
        if (m_pDocument)
            stream << m_pDocument->GetDocumentName() << BatchLogLineEnd << m_pDocument->GetFileName()
                   << BatchLogLineEnd;
        stream << QObject::tr("Started at: ") << m_startTime.toString(stamp) << BatchLogLineEnd;
        stream << QObject::tr("Finished at: ") << m_finishTime.toString(stamp) << BatchLogLineEnd;
        stream << (terminated ? QObject::tr("Image processing terminated.")
                              : QObject::tr("Image processing finished OK."))
               << BatchLogLineEnd;
        stream << QObject::tr("File count: ") << m_processed + m_pendingErrors + m_errors << BatchLogLineEnd;
        stream << QObject::tr("OK: %1, error: %2").arg(m_processed).arg(m_pendingErrors + m_errors);
    }
    m_logFile.close();
}
