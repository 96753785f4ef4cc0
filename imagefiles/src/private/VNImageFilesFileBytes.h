#pragma once
// The leading bytes of a file that the general reader reads, copied into
// memory once so that every check and every decode reads the same bytes.
// The copy is only as long as the file's format needs (see
// VNImageFilesNeededLength), and it is a copy of one version of the file: a
// file that changed while it was copied (its size, its modification or
// change time, or the bytes read once more from it) is copied again, a few
// times at most, and then refused, rather than giving a picture made of the
// parts of two versions. Where the system grants a read lease, no program
// can write the file while it is copied; where it does not (another program
// holds the file open for writing, the file is another user's), the checks
// alone tell a change. A file that is held open but not changed is copied
// as any other.

#include "VNImageFilesNeededLength.h"

#include <Magick++.h>

#include <QtCore/QString>

#include <functional>

namespace VNImageFilesFileBytes
{
// How many leading bytes of a file of fileSize bytes are needed, read
// through bytes; 0 refuses the file (the caller knows why).
using Needed = std::function<quint64(quint64 fileSize, const VNImageFilesNeededLength::BytesAt& bytes)>;

enum class Outcome
{
    Copied,
    // The file cannot be opened or read, is no regular file or is empty;
    // reason says why.
    Failed,
    // needed refused the file.
    Refused,
    // The file kept changing while it was copied.
    Changed
};

// Copies the needed bytes of the file into blob.
Outcome Copy(const QString& fileName, const Needed& needed, Magick::Blob& blob, QString& reason);

// Called with the file's name after each copy and before the file is
// looked at again for a change; for tests that change a file at exactly
// that moment. Empty by default.
void SetCopiedHook(const std::function<void(const QString& fileName)>& hook);
} // namespace VNImageFilesFileBytes
