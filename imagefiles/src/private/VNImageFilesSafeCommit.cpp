/*
 * Writes bytes from memory through a VNImageFilesSafeFile in its required order, Open, Stream,
 * Commit, and maps its result onto this one.
 */
#include "VNImageFilesSafeCommit.h"

#include "VNImageFilesSafeFile.h"

namespace VNImageFilesSafeCommit
{
Result Commit(const QString& fileName, const char* data, size_t size, const std::function<bool()>& isCancelled,
              const char* logSource)
{
    // Unless Commit succeeds, the temporary file is discarded and the target keeps its content.
    VNImageFilesSafeFile file(fileName, logSource);
    if (!file.Open())
        return Result::Failed;
    // A short write shows in the stream's error state, which Commit checks.
    std::fwrite(data, 1, size, file.Stream());
    switch (file.Commit(isCancelled))
    {
    case VNImageFilesSafeFile::Result::Written:
        return Result::Written;
    case VNImageFilesSafeFile::Result::Cancelled:
        return Result::Cancelled;
    case VNImageFilesSafeFile::Result::Failed:
        break;
    }
    return Result::Failed;
}
} // namespace VNImageFilesSafeCommit
