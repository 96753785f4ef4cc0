#include "KLFileLock.h"

#include <QtCore/QDir>
#include <QtCore/QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QString lockSuffix = QStringLiteral(".lock");

bool FileLockIsKind(const struct stat& info, KLFileLock::Kind kind)
{
    return kind == KLFileLock::Socket ? S_ISSOCK(info.st_mode) : S_ISREG(info.st_mode);
}
} // namespace

std::unique_ptr<QLockFile> KLFileLock::Take(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + lockSuffix);
    // Only a lock whose process has died is stale; a live holder keeps its file
    // however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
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
        const std::unique_ptr<QLockFile> lock = Take(path);
        if (!lock)
            continue;
        // The file goes first, so that no one finds it without its lock; the
        // lock file goes when the lock is given up.
        if (exists && ::unlink(native.constData()) == 0)
            ++reclaimed;
    }
    return reclaimed;
}
