#pragma once
// Replacing a file only by a complete one, for bytes already in memory: the
// rules of VNImageFilesSafeFile (a temporary file beside the target, synced
// and renamed over it only when everything was written; modes, links and
// targets that are not regular files respected).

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
