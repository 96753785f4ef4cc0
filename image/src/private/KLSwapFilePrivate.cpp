#include "KLSwapFilePrivate.h"

#include "KLManagedFile.h"

#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

KLSwapFilePrivate::KLSwapFilePrivate() = default;

KLSwapFilePrivate::~KLSwapFilePrivate()
{
    if (m_lock)
        ::unlink(QFile::encodeName(m_fileName).constData());
}

bool KLSwapFilePrivate::Open(const QString& folder, bool newSwapFile, KLManagedFile* file)
{
    if (!newSwapFile)
    {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.swap")}, QDir::Files, QDir::Unsorted);
        for (const QString& name : names)
        {
            if (Reuse(folder + QLatin1Char('/') + name, file))
                return true;
        }
    }
    return Create(folder, file);
}

qint64 KLSwapFilePrivate::Size() const
{
    struct stat info;
    return ::fstat(m_handle, &info) == 0 ? qint64(info.st_size) : 0;
}

bool KLSwapFilePrivate::Reuse(const QString& path, KLManagedFile* file)
{
    std::unique_ptr<QLockFile> lock = TakeLock(path);
    if (!lock)
        return false;
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info;
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || ::fchmod(handle, 0600) != 0)
    {
        ::close(handle);
        return false;
    }
    return Attach(handle, path, std::move(lock), file);
}

bool KLSwapFilePrivate::Create(const QString& folder, KLManagedFile* file)
{
    for (;;)
    {
        const QString path = GenerateFileName(folder);
        const int handle =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0)
        {
            if (errno == EEXIST)
                continue; // a name already taken: draw another
            return false;
        }
        std::unique_ptr<QLockFile> lock = TakeLock(path);
        if (!lock)
        {
            ::close(handle);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        return Attach(handle, path, std::move(lock), file);
    }
}

bool KLSwapFilePrivate::Attach(int handle, const QString& path, std::unique_ptr<QLockFile> lock, KLManagedFile* file)
{
    if (!file->open(handle, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
    {
        ::close(handle);
        return false;
    }
    m_fileName = path;
    m_handle = handle;
    m_lock = std::move(lock);
    return true;
}

QString KLSwapFilePrivate::GenerateFileName(const QString& folder)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + QUuid::createUuid().toString() + QStringLiteral(".swap"));
}

std::unique_ptr<QLockFile> KLSwapFilePrivate::TakeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Only a lock whose process has died is stale; a live holder keeps its file
    // however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}
