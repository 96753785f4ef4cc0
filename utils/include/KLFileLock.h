#pragma once

#include "utils_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

// The lock file path + ".lock" beside a file that one process uses for as long
// as it runs (the tile store's swap file, the batch server's socket). The lock
// is the system's lock on the open lock file, which goes with the process that
// holds it however that process ends: a lock file whose lock nobody holds
// marks a file that a run which ended without cleaning up (a crash, a kill)
// left behind, whatever the lock file holds (nothing, when the run ended
// before writing it). The lock file names the holder's process, machine and
// program as QLockFile writes them, for whoever looks.
class UTILS_EXPORT KLFileLock
{
public:
    enum Kind
    {
        RegularFile,
        Socket
    };

    // Removes the lock file and then gives up the lock.
    ~KLFileLock();
    KLFileLock(const KLFileLock&) = delete;
    KLFileLock& operator=(const KLFileLock&) = delete;

    // The lock of path, taken at once; null while a live process holds it,
    // or when the lock file cannot be made or is no regular file of ours. In
    // the latter cases problem says what is wrong with the lock file, in
    // words for the log (its path, kind and owner); it is emptied otherwise.
    static std::unique_ptr<KLFileLock> Take(const QString& path, QString* problem = nullptr);
    // Deletes each file of folder that matches nameFilter, is of kind and has
    // a lock file whose owner is gone, together with that lock file; a file
    // without a lock file, or of another kind, is left alone. Returns the
    // number of files deleted.
    static int ReclaimUnlocked(const QString& folder, const QString& nameFilter, Kind kind);

private:
    KLFileLock(int handle, const QByteArray& lockPath);

    int m_handle;
    QByteArray m_lockPath;
};
