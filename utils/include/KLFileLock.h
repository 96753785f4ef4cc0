#pragma once

#include "utils_export.h"

#include <QtCore/QString>

#include <memory>

class QLockFile;

// The lock file path + ".lock" beside a file that one process uses for as long
// as it runs (the tile store's swap file, the batch server's socket). Only a
// live process holds such a lock, so a free lock marks a file that a run which
// ended without cleaning up (a crash, a kill) left behind.
class UTILS_EXPORT KLFileLock
{
public:
    enum Kind
    {
        RegularFile,
        Socket
    };

    // The lock of path, taken at once; null while a live process holds it.
    static std::unique_ptr<QLockFile> Take(const QString& path);
    // Deletes each file of folder that matches nameFilter, is of kind and has
    // a lock file whose owner is gone, together with that lock file; a file
    // without a lock file, or of another kind, is left alone. Returns the
    // number of files deleted.
    static int ReclaimUnlocked(const QString& folder, const QString& nameFilter, Kind kind);
};
