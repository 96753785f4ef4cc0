#pragma once
// Where undo data files live: a per-user folder below a base folder
// (base + "/VarnexLabs-<uid>/Varnex/tmp"), every level a real directory of
// ours with mode 0700, and files created exclusively (no links followed) with
// mode 0600 under unpredictable names. The tile swap file lives in the same
// folder below the system's temporary folder.

#include <QtCore/QString>

namespace KeloTemporaryFiles
{
// The folder's absolute path, made when missing; empty when a level cannot be
// made or is not ours.
QString PrepareFolder(const QString& base);
// A new name "~varnxtmp." followed by 32 random hexadecimal digits.
QString NewFileName();
// A file descriptor of a new file at path, write-only; -1 when the file
// exists or cannot be made.
int CreateExclusive(const QString& path);
// A read-only descriptor of the regular file at path, never through a link; -1
// on failure.
int OpenForRead(const QString& path);
} // namespace KeloTemporaryFiles
