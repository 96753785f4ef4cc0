#pragma once
// Opening a file that a reader reads. Only a regular file (also behind a
// link) is read: a pipe, a device or a socket named like an image would
// hold the open, or the reads after it, until some other program wrote to
// it, and never give an image.

#include <QtCore/QFile>
#include <QtCore/QString>

namespace VNImageFilesReadFile
{
enum class Opened
{
    Open,
    // The name names nothing.
    Missing,
    // The name names something other than a regular file.
    NotRegular,
    // The file could not be opened.
    Failed
};

// The name as the file system takes it: a name that starts with a colon is
// a file here, never a Qt resource.
QString LocalName(const QString& fileName);
// Opens file, which holds the local name, for reading. What the name names
// is looked at first and nothing but a regular file is opened; the open
// itself never waits (so a regular file swapped for a pipe in between is
// found out on what was opened, not waited for) and the file reads as
// usual once open. reason says why the file is not open, in the system's
// words.
Opened Open(QFile& file, QString& reason);
// Whether the name names something other than a regular file, for a
// library that opens the file itself; false when it names nothing.
bool IsOtherThanFile(const QString& fileName);
} // namespace VNImageFilesReadFile
