#pragma once
// Replacing a file only by a complete one. The bytes go to a temporary file
// created exclusively, under an unpredictable name, in the target's folder;
// it is synced and renamed over the target only when everything was written,
// so a failed or cancelled write leaves the earlier file (or none) and no
// temporary file behind. A replaced file keeps its mode, a symbolic link
// stays a link (the file it points to is replaced), and an existing target
// that is not a regular file is never replaced.

#include <QtCore/QString>

#include <functional>

namespace VNImageFilesSafeCommit
{
enum class Result
{
    Written,
    Failed,
    // The cancel check answered true just before the rename.
    Cancelled
};

// Failures are logged under logSource. The cancel check is asked once more
// after the bytes are on disk, before the target is touched.
Result Commit(const QString& fileName, const char* data, size_t size, const std::function<bool()>& isCancelled,
              const char* logSource);
} // namespace VNImageFilesSafeCommit
