#pragma once
// The entries of a TIFF file's first directory (classic or big TIFF) as the
// file states them, before libtiff reads, converts, corrects or ignores
// their values: the checks of a TIFF file judge what the file says, not
// what libtiff made of it.

#include "VNImageFilesNeededLength.h"

#include <QtCore/QtGlobal>

#include <cstddef>

namespace VNImageFilesTiffEntry
{
struct Entry
{
    // False when the first directory has no entry of the tag, or cannot be
    // walked up to one.
    bool found = false;
    quint64 type = 0;
    quint64 count = 0;
    // Where the values lie: within the entry when they fit there, else at
    // the offset that the entry gives, which may lie past the end of the
    // file.
    quint64 values = 0;
};

// The bytes of one value of a TIFF field type; 0 for a type that TIFF does
// not know.
int TypeWidth(quint64 type);

// The bytes of a file of size bytes, in memory or read from the file where
// they are asked for.
using BytesAt = VNImageFilesNeededLength::BytesAt;
BytesAt InMemory(const unsigned char* bytes, size_t size);

// The first entry of the tag in the first directory.
Entry Find(const BytesAt& bytes, quint64 size, quint64 tag);
Entry Find(const unsigned char* bytes, size_t size, quint64 tag);
// The value at index of an entry of unsigned integers (BYTE, SHORT, LONG,
// LONG8) in the file's byte order; false when the type holds no such
// values or the value lies past the end of the file.
bool Integer(const BytesAt& bytes, quint64 size, const Entry& entry, quint64 index, quint64& value);
bool Integer(const unsigned char* bytes, size_t size, const Entry& entry, quint64 index, quint64& value);
} // namespace VNImageFilesTiffEntry
