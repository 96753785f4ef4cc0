// The run's log file and the two message handlers.

#include "VNExceptionHandling.h"

#include "VNApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>
#include <QtCore/QVector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace VNExceptionHandlingLog
{
// The crash handlers write into the same descriptor with one write(2) per line.
extern std::atomic<int> g_logDescriptor;
} // namespace VNExceptionHandlingLog

namespace
{
struct LogFileState
{
    std::mutex mutex;
    QFile file;
    QString fileName; // a file opened by descriptor keeps no name of its own
    QTextStream stream;
    // Messages held by HoldMessagesForLog until the log opens, and the output
    // they were taken from.
    bool holding = false;
    QtMessageHandler heldFrom = nullptr;
    QVector<QPair<QtMsgType, QString>> held;
};

LogFileState& LogState()
{
    static LogFileState state;
    return state;
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    LogFileState& state = LogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.held.append(qMakePair(type, message));
}
} // namespace

void HoldMessagesForLog()
{
    LogFileState& state = LogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.holding || state.file.isOpen())
        return;
    state.holding = true;
    state.heldFrom = qInstallMessageHandler(HoldMessage);
}

bool OpenLog()
{
    return OpenLogIn(QStringLiteral("log"), LogFileMessageHandler);
}

namespace
{
// True when path names the file open as fd: no one removed it in between.
bool LogPathNamesDescriptor(const QString& path, int fd)
{
    struct stat named;
    struct stat open;
    return ::stat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(fd, &open) == 0
        && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Makes name the log (the state's lock held). Appending mode keeps the
// handlers' raw writes and the stream's writes at the end of the file,
// whichever comes first, and another process appending whole lines too. The
// process holds a shared lock on the file for as long as it writes into it,
// which keeps another run from deleting it.
bool AttachLogFile(LogFileState& state, const QString& name, int createFlags)
{
    int fd = -1;
    // A log deleted between its opening and its lock is made again.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_APPEND | O_CLOEXEC | createFlags, 0666);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_SH) != 0 || !LogPathNamesDescriptor(name, fd))
        {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    if (!state.file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
    {
        ::close(fd);
        return false;
    }
    state.fileName = name;
    state.stream.setDevice(&state.file);
    state.stream.setCodec("UTF-8");
    VNExceptionHandlingLog::g_logDescriptor.store(fd);
    return true;
}

// Deletes the "*.txt" logs of the folder that no live process writes into:
// those of earlier runs. Another program of the user running at the same time
// keeps its log.
void RemoveEndedLogs(const QString& folder)
{
    const QDir logDir(folder);
    for (const QString& old : logDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::NoSort))
    {
        const QString path = logDir.filePath(old);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held while the file goes, so that no one takes it up meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && LogPathNamesDescriptor(path, fd))
            ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
    }
}

// Ends the holding of HoldMessagesForLog: with the log open, handler becomes
// Qt's output and takes the held messages; without it they go to the output
// they were taken from. Returns whether the log is open.
bool EndHolding(LogFileState& state, std::unique_lock<std::mutex>& lock, QtMessageHandler handler)
{
    QVector<QPair<QtMsgType, QString>> held;
    held.swap(state.held);
    const bool wasHolding = state.holding;
    state.holding = false;
    if (!state.file.isOpen())
    {
        if (wasHolding)
        {
            qInstallMessageHandler(state.heldFrom);
            // Written outside the lock: the earlier output may be ours.
            lock.unlock();
            for (const auto& message : held)
                qt_message_output(message.first, QMessageLogContext(), message.second);
        }
        return false;
    }
    qInstallMessageHandler(handler);
    lock.unlock();
    for (const auto& message : held)
        handler(message.first, QMessageLogContext(), message.second);
    return true;
}

QString LogFolder(const QString& folderName)
{
    return VNApplication::GetUserDataFolder() + QLatin1Char('/') + folderName;
}
} // namespace

bool OpenLogIn(const QString& folderName, QtMessageHandler handler)
{
    LogFileState& state = LogState();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.file.isOpen())
    {
        const QString folder = LogFolder(folderName);
        QDir data(VNApplication::GetUserDataFolder());
        if (!data.exists(folderName))
            data.mkpath(folderName);
        if (QFileInfo(folder).isDir())
        {
            RemoveEndedLogs(folder);
            const QString name = QStringLiteral("%1/%2.txt")
                                     .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss")));
            // A file of that name left now is the log of a live run started
            // in the same second: this run writes on after its lines.
            AttachLogFile(state, name, O_CREAT);
        }
    }
    return EndHolding(state, lock, handler);
}

bool JoinRunningLog()
{
    LogFileState& state = LogState();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.file.isOpen())
    {
        const QFileInfoList logs =
            QDir(LogFolder(QStringLiteral("log"))).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Time);
        if (!logs.isEmpty())
            AttachLogFile(state, logs.first().absoluteFilePath(), 0);
    }
    return EndHolding(state, lock, LogFileMessageHandler);
}

void WriteLogLine(const QString& text)
{
    LogFileState& state = LogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.stream << text << '\n';
    state.stream.flush();
}

QString GetLogFileName()
{
    LogFileState& state = LogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.fileName;
}

bool InstallConsoleMessageHandler()
{
    LogFileState& state = LogState();
    std::lock_guard<std::mutex> lock(state.mutex);
    qInstallMessageHandler(ConsoleMessageHandler);
    return true;
}

void LogFileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    WriteLogLine(text);
}

void ConsoleMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    switch (type)
    {
    case QtDebugMsg:
        std::fprintf(stdout, "Debug: %s\n", text.constData());
        std::fflush(stdout);
        break;
    case QtWarningMsg:
        std::fprintf(stdout, "Warning: %s\n", text.constData());
        std::fflush(stdout);
        break;
    case QtCriticalMsg:
        std::fprintf(stderr, "Critical: %s\n", text.constData());
        break;
    case QtFatalMsg:
        std::fprintf(stderr, "Fatal: %s\n", text.constData());
        std::abort();
    default:
        break;
    }
}
