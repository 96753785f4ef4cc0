#pragma once
// Undo data files live in the per-user temporary folder (KLPrivateFolder),
// created exclusively (no links followed) with mode 0600 under unpredictable
// names.

#include <QtCore/QString>

namespace KeloTemporaryFiles
{
// A new name "~varnxtmp." followed by 32 random hexadecimal digits.
QString NewFileName();
// A file descriptor of a new file at path, write-only; -1 when the file
// exists or cannot be made.
int CreateExclusive(const QString& path);
// A read-only descriptor of the regular file at path, never through a link
// and never waiting in the open; -1 on failure.
int OpenForRead(const QString& path);
// Removes the name path (a link itself, never its target). The file system
// gives a large file's blocks back only when its last descriptor closes,
// which takes tens of milliseconds for an undo image: the name goes at once
// and a descriptor held over the unlink is closed on the pool.
void Remove(const QString& path);
} // namespace KeloTemporaryFiles
