#include "VNImageFilesNeededLength.h"

#include "VNImageFilesFileNumber.h"
#include "VNImageFilesTiffEntry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace VNImageFilesNeededLength
{
namespace
{
constexpr quint64 Largest = std::numeric_limits<quint64>::max();

// Sums and products that stay at the largest count instead of wrapping: a
// count that large never fits in a file, so it asks for the whole file.
quint64 NeededPlus(quint64 a, quint64 b)
{
    return b > Largest - a ? Largest : a + b;
}

quint64 NeededTimes(quint64 a, quint64 b)
{
    return a != 0 && b > Largest / a ? Largest : a * b;
}

// Fields of a file read through BytesAt; a field past the end of the file
// makes the reading fail, after which the whole file is needed.
class NeededFields
{
public:
    NeededFields(const BytesAt& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }
    bool Failed() const { return m_failed; }
    quint64 Number(quint64 at, int width)
    {
        const unsigned char* field = m_failed ? nullptr : m_bytes(at, quint64(width));
        if (!field)
        {
            m_failed = true;
            return 0;
        }
        return VNImageFilesFileNumber(field, width, m_bigEndian);
    }

private:
    const BytesAt& m_bytes;
    bool m_bigEndian;
    bool m_failed = false;
};

// Chunks up to the end of IEND; libpng reads nothing after it.
quint64 PngLength(quint64 fileSize, const BytesAt& bytes)
{
    NeededFields fields(bytes, true);
    quint64 at = 8;
    while (at < fileSize)
    {
        const quint64 length = fields.Number(at, 4);
        const quint64 type = fields.Number(at + 4, 4);
        // libpng refuses a length above 2^31 - 1.
        if (fields.Failed() || length > 0x7fffffffu)
            return fileSize;
        at = NeededPlus(at, 12 + length);
        if (type == 0x49454e44u)
            return std::min(at, fileSize);
    }
    return fileSize;
}

// Markers and their segments, and the entropy-coded data after each start of
// scan, up to the end-of-image marker, as libjpeg's marker reader meets them:
// bytes other than a marker are passed over (libjpeg warns of them and
// passes them over too), fill bytes before a marker are allowed.
quint64 JpegLength(quint64 fileSize, const BytesAt& bytes)
{
    constexpr quint64 Block = 1 << 16;
    quint64 at = 2;
    while (at < fileSize)
    {
        const quint64 count = std::min(Block, fileSize - at);
        const unsigned char* block = bytes(at, count);
        if (!block)
            return fileSize;
        const void* mark = std::memchr(block, 0xff, size_t(count));
        if (!mark)
        {
            at += count;
            continue;
        }
        at += quint64(static_cast<const unsigned char*>(mark) - block);
        const unsigned char* marker = bytes(at, 4);
        if (!marker)
            return fileSize;
        const unsigned char code = marker[1];
        if (code == 0xd9)
            return at + 2;
        if (code == 0xff)
            at += 1;
        // Stuffed zero, restart markers, TEM and SOI stand alone.
        else if (code == 0x00 || code == 0x01 || code == 0xd8 || (code >= 0xd0 && code <= 0xd7))
            at += 2;
        else
            at = NeededPlus(at, 2 + (quint64(marker[2]) << 8 | marker[3]));
    }
    return fileSize;
}

// Unknown types count as 8 bytes a value, the widest there is, so that a
// value that might lie outside its entry is never taken to lie inside it.
quint64 TiffTypeSize(quint64 type)
{
    const int width = VNImageFilesTiffEntry::TypeWidth(type);
    return width != 0 ? quint64(width) : 8;
}

// The directories of a TIFF file as libtiff and ImageMagick's coder read
// them for the first picture: the first directory with every value it
// points to and the strips or tiles (and an old-style JPEG stream) it lays
// out; the EXIF, GPS and interoperability directories with their values;
// and of every later directory of the chain its entry count, its entries and
// its link, which libtiff walks to count the directories.
class TiffNeeded
{
    // The fields that size the rows of an uncompressed strip.
    enum LayoutIndex
    {
        Width,
        Length,
        BitsPerSample,
        Samples,
        RowsPerStrip,
        Compression,
        Photometric,
        LayoutFields
    };
    static quint64 LayoutField(quint64 tag)
    {
        switch (tag)
        {
        case 256:
            return Width;
        case 257:
            return Length;
        case 258:
            return BitsPerSample;
        case 277:
            return Samples;
        case 278:
            return RowsPerStrip;
        case 259:
            return Compression;
        case 262:
            return Photometric;
        default:
            return LayoutFields;
        }
    }

public:
    TiffNeeded(const BytesAt& bytes, bool bigEndian, bool big)
        : m_fields(bytes, bigEndian)
        , m_big(big)
    {
    }

    quint64 Of(quint64 fileSize)
    {
        quint64 directory = m_fields.Number(m_big ? 8 : 4, m_big ? 8 : 4);
        Reach(m_big ? 16 : 8);
        // libtiff stops at a loop in the chain; so does the walk.
        std::vector<quint64> seen;
        for (int index = 0; directory != 0 && !m_fields.Failed() && index < 4096; ++index)
        {
            if (std::find(seen.begin(), seen.end(), directory) != seen.end())
                break;
            seen.push_back(directory);
            directory = Directory(directory, index == 0, 0);
        }
        if (m_fields.Failed() || m_unbounded || m_end > fileSize)
            return fileSize;
        return std::max<quint64>(m_end, 1);
    }

private:
    void Reach(quint64 end) { m_end = std::max(m_end, end); }

    // The value at index of an entry of count values of the type at at.
    quint64 Value(quint64 entry, quint64 type, quint64 count, quint64 index)
    {
        const quint64 size = TiffTypeSize(type);
        const quint64 inlineSize = m_big ? 8 : 4;
        const quint64 field = m_big ? entry + 12 : entry + 8;
        const quint64 at = NeededTimes(size, count) <= inlineSize ? field : m_fields.Number(field, int(inlineSize));
        return m_fields.Number(NeededPlus(at, NeededTimes(index, size)), int(std::min<quint64>(size, 8)));
    }

    // Reaches the pieces of a pair of offset and byte count entries. Pieces
    // without a byte count, or with a count of 0, have the size that libtiff
    // works out for them, up to the end of the file: the whole file is
    // needed then.
    void Pieces(const quint64 offsets[3], const quint64 counts[3])
    {
        if (offsets[2] > counts[2])
            m_unbounded = true;
        const quint64 pieces = std::min(offsets[2], counts[2]);
        for (quint64 piece = 0; piece < pieces && !m_fields.Failed() && !m_unbounded; ++piece)
        {
            const quint64 count = Value(counts[0], counts[1], counts[2], piece);
            m_unbounded = count == 0;
            Reach(NeededPlus(Value(offsets[0], offsets[1], offsets[2], piece), count));
        }
    }

    // libtiff reads the rows of a single uncompressed strip whole from its
    // start, past a stated byte count that is too small for them (it takes
    // the count for wrong and works out its own).
    void SingleRawStrip(const quint64 strips[3], const quint64 layout[LayoutFields])
    {
        if (strips[2] != 1 || layout[Compression] != 1 || m_fields.Failed())
            return;
        // Subsampled rows are sized otherwise: the whole file then.
        if (layout[Photometric] == 6)
        {
            m_unbounded = true;
            return;
        }
        const quint64 rowBits = NeededTimes(layout[Width], NeededTimes(layout[BitsPerSample], layout[Samples]));
        const quint64 rows = std::min(layout[RowsPerStrip], layout[Length]);
        Reach(NeededPlus(Value(strips[0], strips[1], strips[2], 0),
                         NeededTimes(NeededPlus(rowBits, 7) / 8, rows)));
    }

    // Gives the link to the next directory.
    quint64 Directory(quint64 at, bool full, int depth)
    {
        const int countWidth = m_big ? 8 : 2;
        const quint64 entrySize = m_big ? 20 : 12;
        const quint64 entries = m_fields.Number(at, countWidth);
        const quint64 first = at + quint64(countWidth);
        const quint64 link = NeededPlus(first, NeededTimes(entries, entrySize));
        Reach(NeededPlus(link, m_big ? 8 : 4));
        const quint64 next = m_fields.Number(link, m_big ? 8 : 4);
        if (!full || m_fields.Failed())
            return next;
        // Entry, type, count of the strip or tile offsets and byte counts.
        quint64 strips[3] = {}, stripCounts[3] = {}, tiles[3] = {}, tileCounts[3] = {};
        quint64 jpegStream = 0, jpegLength = 0;
        // As libtiff defaults them.
        quint64 layout[LayoutFields] = {0, 0, 1, 1, Largest, 1, 0};
        for (quint64 index = 0; index < entries && !m_fields.Failed(); ++index)
        {
            const quint64 entry = first + index * entrySize;
            const quint64 tag = m_fields.Number(entry, 2);
            const quint64 type = m_fields.Number(entry + 2, 2);
            const quint64 count = m_fields.Number(entry + 4, m_big ? 8 : 4);
            const quint64 size = NeededTimes(TiffTypeSize(type), count);
            if (size > (m_big ? 8u : 4u))
                Reach(NeededPlus(m_fields.Number(m_big ? entry + 12 : entry + 8, m_big ? 8 : 4), size));
            quint64* pair = tag == 273 ? strips : tag == 279 ? stripCounts : tag == 324 ? tiles
                                                                : tag == 325 ? tileCounts : nullptr;
            if (pair)
            {
                pair[0] = entry;
                pair[1] = type;
                pair[2] = count;
            }
            else if (const quint64 field = LayoutField(tag); field < LayoutFields && count > 0)
                layout[field] = Value(entry, type, count, 0);
            else if (tag == 513 && count > 0)
                jpegStream = Value(entry, type, count, 0);
            else if (tag == 514 && count > 0)
                jpegLength = Value(entry, type, count, 0);
            // EXIF, GPS and interoperability directories.
            else if ((tag == 34665 || tag == 34853 || tag == 40965) && count > 0 && depth < 2)
            {
                const quint64 inner = Value(entry, type, count, 0);
                if (inner != 0)
                    Directory(inner, true, depth + 1);
            }
        }
        Pieces(strips, stripCounts);
        Pieces(tiles, tileCounts);
        SingleRawStrip(strips, layout);
        if (jpegStream != 0)
            Reach(NeededPlus(jpegStream, jpegLength));
        return next;
    }

    NeededFields m_fields;
    bool m_big;
    quint64 m_end = 0;
    // Some piece's end is not stated.
    bool m_unbounded = false;
};

quint64 TiffLength(quint64 fileSize, const BytesAt& bytes)
{
    const unsigned char* head = bytes(0, 4);
    if (!head)
        return fileSize;
    const bool bigEndian = head[0] == 'M';
    TiffNeeded needed(bytes, bigEndian, head[bigEndian ? 3 : 2] == 43);
    return needed.Of(fileSize);
}

// The run-length pixels of a BMP file up to their end-of-bitmap code.
quint64 BmpRunsEnd(quint64 at, bool fourBit, quint64 fileSize, const BytesAt& bytes)
{
    while (at < fileSize)
    {
        const unsigned char* pair = bytes(at, 2);
        if (!pair)
            return fileSize;
        at += 2;
        if (pair[0] != 0 || pair[1] == 0)
            continue;
        if (pair[1] == 1)
            return at;
        if (pair[1] == 2)
            at += 2;
        else
        {
            // Absolute pixels, padded to a word.
            const quint64 pixelBytes = fourBit ? (quint64(pair[1]) + 1) / 2 : quint64(pair[1]);
            at += (pixelBytes + 1) & ~quint64(1);
        }
    }
    return fileSize;
}

// The headers and the palette up to where the pixels start, then the rows
// that the header declares (or the run-length codes up to their end), and
// beyond them what the headers point at: the colour profile of a version 5
// header, embedded or the name of a linked one, which its writers put after
// the pixels, and the file's length that the file header states (the coder
// refuses a file shorter than that).
quint64 BmpLength(quint64 fileSize, const BytesAt& bytes)
{
    NeededFields fields(bytes, false);
    const quint64 pixels = fields.Number(10, 4);
    const quint64 headerSize = fields.Number(14, 4);
    quint64 width = 0, height = 0, bitsPerPixel = 0, compression = 0;
    if (headerSize == 12)
    {
        width = fields.Number(18, 2);
        height = fields.Number(20, 2);
        bitsPerPixel = fields.Number(24, 2);
    }
    else
    {
        width = quint64(std::llabs(qint64(qint32(quint32(fields.Number(18, 4))))));
        height = quint64(std::llabs(qint64(qint32(quint32(fields.Number(22, 4))))));
        bitsPerPixel = fields.Number(28, 2);
        compression = headerSize >= 20 ? fields.Number(30, 4) : 0;
    }
    if (fields.Failed() || pixels < 14 + headerSize)
        return fileSize;
    quint64 end = fileSize;
    // Plain rows, also with bit fields.
    if (compression == 0 || compression == 3 || compression == 6)
    {
        const quint64 rowBytes = NeededPlus(NeededTimes(width, bitsPerPixel), 31) / 32 * 4;
        end = NeededPlus(pixels, NeededTimes(rowBytes, height));
    }
    else if ((compression == 1 && bitsPerPixel == 8) || (compression == 2 && bitsPerPixel == 4))
        end = BmpRunsEnd(pixels, compression == 2, fileSize, bytes);
    end = std::max(end, fields.Number(2, 4));
    if (headerSize >= 124)
    {
        // The profile's place counts from the start of the header.
        const quint64 profile = fields.Number(14 + 112, 4);
        const quint64 profileSize = fields.Number(14 + 116, 4);
        if (profileSize != 0)
            end = std::max(end, NeededPlus(NeededPlus(14, profile), profileSize));
    }
    return fields.Failed() ? fileSize : std::min(end, fileSize);
}

// The sections that the header and their lengths declare, then the merged
// picture: its raw rows, or its run-length counts and the bytes they count.
// Deflated pictures end where their decoder finds their end.
quint64 PsdLength(quint64 fileSize, const BytesAt& bytes)
{
    NeededFields fields(bytes, true);
    const quint64 version = fields.Number(4, 2);
    const quint64 channels = fields.Number(12, 2);
    const quint64 height = fields.Number(14, 4);
    const quint64 width = fields.Number(18, 4);
    const quint64 depth = fields.Number(22, 2);
    if (fields.Failed() || (version != 1 && version != 2))
        return fileSize;
    const int lengthWidth = version == 2 ? 8 : 4;
    quint64 at = 26;
    at = NeededPlus(at + 4, fields.Number(at, 4));
    at = NeededPlus(at + 4, fields.Number(at, 4));
    at = NeededPlus(at + quint64(lengthWidth), fields.Number(at, lengthWidth));
    const quint64 compression = fields.Number(at, 2);
    at += 2;
    const quint64 rows = NeededTimes(channels, height);
    if (compression == 0)
        at = NeededPlus(at, NeededTimes(rows, NeededPlus(NeededTimes(width, depth), 7) / 8));
    else if (compression == 1)
    {
        const int countWidth = version == 2 ? 4 : 2;
        const quint64 table = NeededTimes(rows, quint64(countWidth));
        if (table > fileSize)
            return fileSize;
        const unsigned char* counts = bytes(at, table);
        if (!counts)
            return fileSize;
        quint64 packed = 0;
        for (quint64 row = 0; row < rows; ++row)
            packed = NeededPlus(packed, VNImageFilesFileNumber(counts + row * quint64(countWidth), countWidth, true));
        at = NeededPlus(NeededPlus(at, table), packed);
    }
    else
        return fileSize;
    return fields.Failed() ? fileSize : std::min(at, fileSize);
}
} // namespace

quint64 Of(const std::string& coder, quint64 fileSize, const BytesAt& bytes)
{
    quint64 length = fileSize;
    if (coder == "PNG")
        length = PngLength(fileSize, bytes);
    else if (coder == "JPEG")
        length = JpegLength(fileSize, bytes);
    else if (coder == "TIFF")
        length = TiffLength(fileSize, bytes);
    else if (coder == "BMP")
        length = BmpLength(fileSize, bytes);
    else if (coder == "PSD")
        length = PsdLength(fileSize, bytes);
    return std::max<quint64>(1, std::min(length, fileSize));
}
} // namespace VNImageFilesNeededLength
