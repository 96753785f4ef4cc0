#include "VNImageFilesFileBytes.h"

#include "VNImageFilesReadFile.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VNImageFilesFileBytes
{
namespace
{
// Copies of a file that keeps changing are given up after this many.
constexpr int CopyAttempts = 4;
// Bytes read beyond those asked for, so that walking a file's structure
// costs few reads.
constexpr quint64 ReadAhead = 1 << 16;

QMutex& FileBytesHookLock()
{
    static QMutex lock;
    return lock;
}

std::function<void(const QString&)>& FileBytesHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

QString FileBytesError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads count bytes at at; false on an error or the file's end.
bool ReadAt(int descriptor, quint64 at, char* into, quint64 count, int& error)
{
    while (count > 0)
    {
        const ssize_t step = ::pread(descriptor, into, size_t(std::min<quint64>(count, 1 << 30)), off_t(at));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
        {
            error = step < 0 ? errno : 0;
            return false;
        }
        into += step;
        at += quint64(step);
        count -= quint64(step);
    }
    return true;
}

// What tells one version of a file from another.
bool SameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The leading bytes of a file read into one buffer as far as they are asked
// for; the buffer is handed over at the end.
class FilePrefix
{
public:
    FilePrefix(int descriptor, quint64 size)
        : m_descriptor(descriptor)
        , m_size(size)
    {
    }
    ~FilePrefix() { std::free(m_buffer); }
    FilePrefix(const FilePrefix&) = delete;
    FilePrefix& operator=(const FilePrefix&) = delete;

    // Null past the file's size, or when the file ended early or could not
    // be read (Failed then says so).
    const unsigned char* At(quint64 at, quint64 count)
    {
        if (at > m_size || count > m_size - at)
            return nullptr;
        if (!Load(at + count))
            return nullptr;
        return m_buffer + at;
    }
    bool Failed() const { return m_failed; }
    int Error() const { return m_error; }
    // The buffer, of at least length bytes, for a free() of its own.
    unsigned char* Release(quint64 length)
    {
        unsigned char* buffer = m_buffer;
        m_buffer = nullptr;
        // Returns what was read ahead.
        if (length < m_capacity)
            if (void* smaller = std::realloc(buffer, size_t(std::max<quint64>(length, 1))))
                buffer = static_cast<unsigned char*>(smaller);
        return buffer;
    }

private:
    bool Load(quint64 end)
    {
        if (end <= m_loaded)
            return true;
        if (m_failed)
            return false;
        const quint64 target = std::min(m_size, std::max(end, std::max(m_loaded + ReadAhead, m_loaded + m_loaded / 2)));
        if (target > m_capacity)
        {
            void* grown = std::realloc(m_buffer, size_t(target));
            if (!grown)
                throw std::bad_alloc();
            m_buffer = static_cast<unsigned char*>(grown);
            m_capacity = target;
        }
        if (!ReadAt(m_descriptor, m_loaded, reinterpret_cast<char*>(m_buffer + m_loaded), target - m_loaded,
                    m_error))
        {
            m_failed = true;
            return false;
        }
        m_loaded = target;
        return true;
    }

    int m_descriptor;
    quint64 m_size;
    unsigned char* m_buffer = nullptr;
    quint64 m_capacity = 0;
    quint64 m_loaded = 0;
    bool m_failed = false;
    int m_error = 0;
};

// A read lease on the file while it is copied, where the system grants one:
// then no program has the file open for writing, and one that opens it so
// waits until the lease is dropped, so no write can be under way while the
// bytes are copied, not even one that began before and is not done. No
// lease is granted while any program merely holds the file open for writing
// (also one that writes nothing), nor on a file of another user or a file
// system without leases: the checks after the copy then find a change made
// while it was copied, except one written by a program held up in the
// middle of its write.
bool TakeReadLease(int descriptor)
{
    // A program that opens the file for writing breaks the lease, and the
    // system tells the lease's holder with a signal, SIGIO unless another is
    // set, whose default action ends the process. SIGURG is dropped unless a
    // handler is set for it; the lease is dropped soon after the copy anyway.
    return ::fcntl(descriptor, F_SETSIG, SIGURG) == 0 && ::fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0;
}

// Whether the file still holds the bytes of the copy.
bool StillHolds(int descriptor, const unsigned char* copy, quint64 length)
{
    constexpr quint64 Block = 1 << 20;
    std::unique_ptr<char[]> block(new char[size_t(std::min(Block, length))]);
    int error = 0;
    for (quint64 at = 0; at < length; at += Block)
    {
        const quint64 count = std::min(Block, length - at);
        if (!ReadAt(descriptor, at, block.get(), count, error) || std::memcmp(block.get(), copy + at, size_t(count)))
            return false;
    }
    return true;
}
} // namespace

Outcome Copy(const QString& fileName, const Needed& needed, Magick::Blob& blob, QString& reason)
{
    QFile file(VNImageFilesReadFile::LocalName(fileName));
    if (VNImageFilesReadFile::Open(file, reason) != VNImageFilesReadFile::Opened::Open)
        return Outcome::Failed;
    const int descriptor = file.handle();
    for (int attempt = 0; attempt < CopyAttempts; ++attempt)
    {
        const bool leased = TakeReadLease(descriptor);
        // The lease goes with the copy, however it ends.
        auto dropLease = qScopeGuard([&] {
            if (leased)
                ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        });
        struct stat before;
        if (::fstat(descriptor, &before) != 0)
        {
            reason = FileBytesError(errno);
            return Outcome::Failed;
        }
        if (before.st_size <= 0)
        {
            reason = QStringLiteral("the file is empty");
            return Outcome::Failed;
        }
        const quint64 size = quint64(before.st_size);
        FilePrefix prefix(descriptor, size);
        const quint64 length = needed(size, [&prefix](quint64 at, quint64 count) { return prefix.At(at, count); });
        if (length != 0)
            prefix.At(0, length);
        if (prefix.Failed() && prefix.Error() != 0)
        {
            reason = FileBytesError(prefix.Error());
            return Outcome::Failed;
        }
        // A file that ended early was cut while it was read: it is read
        // again below.
        if (!prefix.Failed() && length == 0)
            return Outcome::Refused;
        dropLease.dismiss();
        if (leased)
            ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
        std::function<void(const QString&)> hook;
        {
            QMutexLocker locker(&FileBytesHookLock());
            hook = FileBytesHook();
        }
        if (hook)
            hook(fileName);
        struct stat after;
        if (::fstat(descriptor, &after) != 0)
        {
            reason = FileBytesError(errno);
            return Outcome::Failed;
        }
        // The times tell a change made after the copy began; the bytes read
        // once more tell one that was still being written when it began.
        if (prefix.Failed() || !SameVersion(before, after))
            continue;
        unsigned char* bytes = prefix.Release(length);
        if (!StillHolds(descriptor, bytes, length))
        {
            std::free(bytes);
            continue;
        }
        blob.updateNoCopy(bytes, size_t(length), Magick::Blob::MallocAllocator);
        return Outcome::Copied;
    }
    reason = QStringLiteral("it changed while it was read, %1 times in a row").arg(CopyAttempts);
    return Outcome::Changed;
}

void SetCopiedHook(const std::function<void(const QString& fileName)>& hook)
{
    QMutexLocker locker(&FileBytesHookLock());
    FileBytesHook() = hook;
}
} // namespace VNImageFilesFileBytes
