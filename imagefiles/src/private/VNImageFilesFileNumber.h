#pragma once
// An unsigned number as a file stores it, in the file's byte order: the
// header and tag readers of the general reader's formats share it.

#include <QtCore/QtGlobal>

// The number of width bytes (at most 8) at at; callers check that they lie
// within the file.
inline quint64 VNImageFilesFileNumber(const unsigned char* at, int width, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | at[bigEndian ? i : width - 1 - i];
    return value;
}
