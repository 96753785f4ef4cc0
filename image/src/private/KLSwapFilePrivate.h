#pragma once

#include <QtCore/QString>

#include <memory>

class KLFileLock;
class KLManagedFile;

// The swap file of this process inside the private swap folder. New files are
// created exclusively (no links followed) with mode 0600 under unpredictable
// names; a file left by an earlier run is reused only when we own it and can
// take the lock file beside it. The lock is held while the file is in use, so
// two processes never share a swap file, and files whose lock is free (their
// run was killed) are deleted when a swap file is opened.
class KLSwapFilePrivate
{
public:
    KLSwapFilePrivate();
    // Deletes the swap file, if one was opened, and gives up its lock.
    ~KLSwapFilePrivate();

    KLSwapFilePrivate(const KLSwapFilePrivate&) = delete;
    KLSwapFilePrivate& operator=(const KLSwapFilePrivate&) = delete;

    // Opens file (a device without a name) for reading and writing on the swap
    // file: with newSwapFile false a reusable earlier one if the folder has one,
    // otherwise a fresh one; earlier ones left unlocked and not reused are
    // deleted. Returns false when no swap file can be opened.
    bool Open(const QString& folder, bool newSwapFile, KLManagedFile* file);
    QString FileName() const { return m_fileName; }
    // The current size of the open swap file, read from its handle.
    qint64 Size() const;
    // Transfers of the open swap file at an explicit offset on the calling
    // thread. Positional reads and writes share no file position, so threads
    // move different slots at once, with neither a lock nor a hand-off to
    // another thread. Return the bytes moved: size, or fewer on end of file
    // or a device error (disk full).
    qint64 Read(char* data, qint64 size, qint64 offset) const;
    qint64 Write(const char* data, qint64 size, qint64 offset) const;

private:
    bool Reuse(const QString& path, KLManagedFile* file);
    bool Create(const QString& folder, KLManagedFile* file);
    bool Attach(int handle, const QString& path, std::unique_ptr<KLFileLock> lock, KLManagedFile* file);
    static QString GenerateFileName(const QString& folder);

    QString m_fileName;
    int m_handle = -1;
    std::unique_ptr<KLFileLock> m_lock;
};
