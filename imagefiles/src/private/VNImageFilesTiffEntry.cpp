/*
 * Walks the first directory of a classic or big TIFF through a callback that gives a range of
 * bytes or null, so the same walk serves data in memory and data fetched on request. Find notes an
 * entry's type, count and where its values lie, and Integer then fetches one value from that note.
 * Each works out the byte order from the header again, so an Entry must be used with the bytes it
 * was found in.
 */
#include "VNImageFilesTiffEntry.h"

#include "VNImageFilesFileNumber.h"

namespace
{
// The file's byte order, from its first byte; null when the header cannot
// be read.
const unsigned char* TiffOrder(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size, bool& bigEndian)
{
    // Sixteen bytes take in big TIFF's directory offset at bytes 8 to 15; a shorter classic file
    // is turned away too. On null, bigEndian keeps its value.
    const unsigned char* header = size >= 16 ? bytes(0, 16) : nullptr;
    if (header)
        bigEndian = header[0] == 'M';
    return header;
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

BytesAt InMemory(const unsigned char* bytes, size_t size)
{
    return [bytes, size](quint64 at, quint64 count) -> const unsigned char* {
        // Subtracting rather than adding at and count keeps a huge offset from wrapping: with size
        // 100 and at 96, a count of 4 passes and 5 gives null.
        return at <= size && count <= size - at ? bytes + at : nullptr;
    };
}

Entry Find(const BytesAt& bytes, quint64 size, quint64 tag)
{
    Entry found;
    bool bigEndian = false;
    const unsigned char* header = TiffOrder(bytes, size, bigEndian);
    if (!header)
        return found;
    // Any version but 43 is walked as classic.
    const bool big = VNImageFilesFileNumber(header + 2, 2, bigEndian) == 43;
    // Widths of the entry count, an entry and a count or offset.
    const int countWidth = big ? 8 : 2;
    const int entryWidth = big ? 20 : 12;
    const int valueWidth = big ? 8 : 4;
    const quint64 directory =
        big ? VNImageFilesFileNumber(header + 8, 8, bigEndian) : VNImageFilesFileNumber(header + 4, 4, bigEndian);
    const unsigned char* counted = bytes(directory, quint64(countWidth));
    if (!counted)
        return found;
    const quint64 entries = VNImageFilesFileNumber(counted, countWidth, bigEndian);
    // The count comes from the file and may be absurd; the walk ends at the first entry that bytes
    // cannot give.
    for (quint64 i = 0, at = directory + quint64(countWidth); i < entries; ++i, at += quint64(entryWidth))
    {
        const unsigned char* entry = bytes(at, quint64(entryWidth));
        if (!entry)
            return found;
        if (VNImageFilesFileNumber(entry, 2, bigEndian) != tag)
            continue;
        found.found = true;
        found.type = VNImageFilesFileNumber(entry + 2, 2, bigEndian);
        found.count = VNImageFilesFileNumber(entry + 4, valueWidth, bigEndian);
        const quint64 width = quint64(TypeWidth(found.type));
        // Dividing avoids an overflow of count times width. In classic TIFF two SHORTs fit (2 <= 4
        // / 2) and lie at + 8; three are reached by the offset. An unknown type has width 0 and is
        // taken as an offset.
        const bool inside = width != 0 && found.count <= quint64(valueWidth) / width;
        found.values = inside ? at + 4 + quint64(valueWidth)
                              : VNImageFilesFileNumber(entry + 4 + valueWidth, valueWidth, bigEndian);
        return found;
    }
    return found;
}

Entry Find(const unsigned char* bytes, size_t size, quint64 tag)
{
    return Find(InMemory(bytes, size), size, tag);
}

bool Integer(const BytesAt& bytes, quint64 size, const Entry& entry, quint64 index, quint64& value)
{
    const int width = entry.type == 1 || entry.type == 3 || entry.type == 4 || entry.type == 16
                          ? TypeWidth(entry.type)
                          : 0;
    bool bigEndian = false;
    // The order matters: width 0 must go before the division, and values past size before the
    // subtraction. With size 100 and SHORTs at 96, index 1 passes and index 2 fails. An entry that
    // was not found has type 0 and fails here.
    if (width == 0 || index >= entry.count || entry.values > size || (size - entry.values) / quint64(width) <= index ||
        !TiffOrder(bytes, size, bigEndian))
        return false;
    const unsigned char* field = bytes(entry.values + index * quint64(width), quint64(width));
    if (!field)
        return false;
    value = VNImageFilesFileNumber(field, width, bigEndian);
    return true;
}

bool Integer(const unsigned char* bytes, size_t size, const Entry& entry, quint64 index, quint64& value)
{
    return Integer(InMemory(bytes, size), size, entry, index, value);
}
} // namespace VNImageFilesTiffEntry
