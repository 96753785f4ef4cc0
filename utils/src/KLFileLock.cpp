#include "KLFileLock.h"

#include "KLFileObject.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
const QString lockSuffix = QStringLiteral(".lock");

// Another process may give up a lock file, removing it, between our opening
// and locking it; the lock is then taken again on the file now at the path.
// Each round needs another process to give the lock up in between.
constexpr int lockRounds = 8;

bool FileLockIsKind(const struct stat& info, KLFileLock::Kind kind)
{
    return kind == KLFileLock::Socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
}

// What QLockFile writes: the process, the program's file name and the machine.
QByteArray FileLockContents()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QFileInfo(program).fileName().toUtf8()
        + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// Why the lock file at lockPath cannot be used; error is that of the failed
// opening, 0 when it opened.
QString FileLockProblem(const QByteArray& lockPath, int error)
{
    const QString path = QFile::decodeName(lockPath);
    const QString object = KLFileObject::Describe(path);
    if (object.isEmpty())
        return QStringLiteral("The lock file %1 cannot be made: %2.")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return QStringLiteral("The lock file %1 is %2, not a regular file of this user; it is not used.").arg(path, object);
}
} // namespace

KLFileLock::KLFileLock(int handle, const QByteArray& lockPath)
    : m_handle(handle)
    , m_lockPath(lockPath)
{
}

KLFileLock::~KLFileLock()
{
    // Whoever opened the file before it went finds, once the lock is free,
    // that it is no longer the one at the path.
    ::unlink(m_lockPath.constData());
    ::close(m_handle);
}

std::unique_ptr<KLFileLock> KLFileLock::Take(const QString& path, QString* problem)
{
    if (problem)
        problem->clear();
    const QByteArray lockPath = QFile::encodeName(path + lockSuffix);
    for (int round = 0; round < lockRounds; ++round)
    {
        const int handle = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0)
        {
            if (problem)
                *problem = FileLockProblem(lockPath, errno);
            return nullptr;
        }
        struct stat held;
        if (::fstat(handle, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid())
        {
            ::close(handle);
            if (problem)
                *problem = FileLockProblem(lockPath, 0);
            return nullptr;
        }
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(handle);
            return nullptr;
        }
        struct stat named;
        if (::lstat(lockPath.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        {
            // The contents are for readers only: the lock is held without them.
            const QByteArray contents = FileLockContents();
            if (::ftruncate(handle, 0) == 0)
                (void)!::pwrite(handle, contents.constData(), size_t(contents.size()), 0);
            return std::unique_ptr<KLFileLock>(new KLFileLock(handle, lockPath));
        }
        ::close(handle);
    }
    return nullptr;
}

int KLFileLock::ReclaimUnlocked(const QString& folder, const QString& nameFilter, Kind kind)
{
    int reclaimed = 0;
    const QStringList locks =
        QDir(folder).entryList({nameFilter + lockSuffix}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& lockName : locks)
    {
        const QString path = folder + QLatin1Char('/') + lockName.chopped(lockSuffix.size());
        const QByteArray native = QFile::encodeName(path);
        struct stat info;
        const bool exists = ::lstat(native.constData(), &info) == 0;
        if (exists && (!FileLockIsKind(info, kind) || info.st_uid != ::geteuid()))
            continue;
        const std::unique_ptr<KLFileLock> lock = Take(path);
        if (!lock)
            continue;
        // The file goes first, so that no one finds it without its lock; the
        // lock file goes when the lock is given up.
        if (exists && ::unlink(native.constData()) == 0)
            ++reclaimed;
    }
    return reclaimed;
}
