#include "VNImageFilesTiffEntry.h"

#include "VNImageFilesFileNumber.h"

namespace
{
bool TiffBigEndian(const unsigned char* bytes)
{
    return bytes[0] == 'M';
}
} // namespace

namespace VNImageFilesTiffEntry
{
int TypeWidth(quint64 type)
{
    switch (type)
    {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return 8;
    default:
        return 0;
    }
}

Entry Find(const unsigned char* bytes, size_t size, quint64 tag)
{
    Entry found;
    if (size < 16)
        return found;
    const bool bigEndian = TiffBigEndian(bytes);
    const bool big = VNImageFilesFileNumber(bytes + 2, 2, bigEndian) == 43;
    // Widths of the entry count, an entry and a count or offset.
    const int countWidth = big ? 8 : 2;
    const int entryWidth = big ? 20 : 12;
    const int valueWidth = big ? 8 : 4;
    const quint64 directory =
        big ? VNImageFilesFileNumber(bytes + 8, 8, bigEndian) : VNImageFilesFileNumber(bytes + 4, 4, bigEndian);
    if (directory > size || size - directory < quint64(countWidth))
        return found;
    const quint64 entries = VNImageFilesFileNumber(bytes + directory, countWidth, bigEndian);
    for (quint64 i = 0, at = directory + quint64(countWidth); i < entries && size - at >= quint64(entryWidth);
         ++i, at += quint64(entryWidth))
    {
        if (VNImageFilesFileNumber(bytes + at, 2, bigEndian) != tag)
            continue;
        found.found = true;
        found.type = VNImageFilesFileNumber(bytes + at + 2, 2, bigEndian);
        found.count = VNImageFilesFileNumber(bytes + at + 4, valueWidth, bigEndian);
        const quint64 width = quint64(TypeWidth(found.type));
        const quint64 field = at + 4 + quint64(valueWidth);
        const bool inside = width != 0 && found.count <= quint64(valueWidth) / width;
        found.values = inside ? field : VNImageFilesFileNumber(bytes + field, valueWidth, bigEndian);
        return found;
    }
    return found;
}

bool Integer(const unsigned char* bytes, size_t size, const Entry& entry, quint64 index, quint64& value)
{
    const int width = entry.type == 1 || entry.type == 3 || entry.type == 4 || entry.type == 16
                          ? TypeWidth(entry.type)
                          : 0;
    if (width == 0 || index >= entry.count || entry.values > size || (size - entry.values) / quint64(width) <= index)
        return false;
    value = VNImageFilesFileNumber(bytes + entry.values + index * quint64(width), width, TiffBigEndian(bytes));
    return true;
}
} // namespace VNImageFilesTiffEntry
