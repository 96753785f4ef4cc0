#include "KLSwapFilePrivate.h"

#include "KLFileLock.h"
#include "KLManagedFile.h"

#include <QtCore/QDir>
#include <QtCore/QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Repeats a positional transfer (step, given the bytes already moved) until
// size bytes are moved, the file ends or the device fails; an interrupted
// step is tried again.
template <class Step>
qint64 Transfer(qint64 size, Step step)
{
    qint64 done = 0;
    while (done < size)
    {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
} // namespace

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
                break;
        }
    }
    // A swap file of a run that ended without cleaning up (killed or crashed)
    // may hold gigabytes, and no later run would otherwise remove it: every
    // one whose lock is free goes, the one just reused being locked by now.
    KLFileLock::ReclaimUnlocked(folder, QStringLiteral("*.swap"), KLFileLock::RegularFile);
    return m_lock || Create(folder, file);
}

qint64 KLSwapFilePrivate::Size() const
{
    struct stat info;
    return ::fstat(m_handle, &info) == 0 ? qint64(info.st_size) : 0;
}

qint64 KLSwapFilePrivate::Read(char* data, qint64 size, qint64 offset) const
{
    return Transfer(size, [&](qint64 done) {
        return ::pread(m_handle, data + done, size_t(size - done), off_t(offset + done));
    });
}

qint64 KLSwapFilePrivate::Write(const char* data, qint64 size, qint64 offset) const
{
    return Transfer(size, [&](qint64 done) {
        return ::pwrite(m_handle, data + done, size_t(size - done), off_t(offset + done));
    });
}

bool KLSwapFilePrivate::Reuse(const QString& path, KLManagedFile* file)
{
    std::unique_ptr<KLFileLock> lock = KLFileLock::Take(path);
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
        // The lock comes before the file, so that another run reclaiming
        // unlocked swap files never takes one being made.
        std::unique_ptr<KLFileLock> lock = KLFileLock::Take(path);
        if (!lock)
            return false;
        const int handle =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (handle < 0)
        {
            if (errno == EEXIST)
                continue; // a name already taken: draw another
            return false;
        }
        return Attach(handle, path, std::move(lock), file);
    }
}

bool KLSwapFilePrivate::Attach(int handle, const QString& path, std::unique_ptr<KLFileLock> lock, KLManagedFile* file)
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
