#include "KLBatchServerLog.h"

#include "VNApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace VNExceptionHandlingLog
{
// Where the shared crash handlers write their lines.
extern std::atomic<int> g_logDescriptor;
} // namespace VNExceptionHandlingLog

namespace
{
struct BatchLogState
{
    std::mutex mutex;
    QFile file;
    QString fileName;
    QTextStream stream;
};

BatchLogState& BatchLog()
{
    static BatchLogState state;
    return state;
}
} // namespace

namespace KLBatchServerLog
{
bool OpenLogFile()
{
    BatchLogState& state = BatchLog();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.file.isOpen())
    {
        const QString dataFolder = VNApplication::GetUserDataFolder();
        const QString folder = dataFolder + QStringLiteral("/batchlog");
        QDir data(dataFolder);
        if (!data.exists(QStringLiteral("batchlog")))
            data.mkpath(QStringLiteral("batchlog"));
        if (QFileInfo(folder).isDir())
        {
            QDir logDir(folder);
            for (const QString& old : logDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::NoSort))
                logDir.remove(old);
            const QString name = folder + QLatin1Char('/')
                + QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss")) + QStringLiteral(".txt");
            // Appending keeps the crash handlers' raw lines and the stream's
            // buffered ones from overwriting each other.
            const int fd = ::open(QFile::encodeName(name).constData(),
                                  O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
            if (fd >= 0)
            {
                if (state.file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle))
                {
                    state.fileName = name;
                    state.stream.setDevice(&state.file);
                    state.stream.setCodec("UTF-8");
                    VNExceptionHandlingLog::g_logDescriptor.store(fd);
                }
                else
                    ::close(fd);
            }
        }
    }
    if (!state.file.isOpen())
        return false;
    qInstallMessageHandler(LogFileMessageHandler);
    return true;
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    BatchLogState& state = BatchLog();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.stream << message << '\n';
}

QString LogFileName()
{
    BatchLogState& state = BatchLog();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.fileName;
}
} // namespace KLBatchServerLog
