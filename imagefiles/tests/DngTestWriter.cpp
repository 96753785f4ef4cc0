/*
 * Builds small DNG files in memory for tests. Write turns the samples into blobs and gathers the
 * tags into IFDs that refer to each other and to the blobs by index; once header, blobs and IFDs
 * have their places, DngIfdBytes replaces the indexes with file offsets. CutLengths works out the
 * same strip positions on its own, so a change to the blob order or padding in Write has to be
 * repeated there.
 */
#include "DngTestWriter.h"

#include <QtCore/QFile>

#include <algorithm>
#include <vector>

namespace DngTest
{
namespace
{
// One IFD entry; values of up to four bytes sit in the entry, longer ones in
// the data that follows the IFD. A pointer entry holds the offset of another
// IFD or of a blob, filled in once the layout is known.
struct DngEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data;
    // An index into Write's list of IFDs, or -1 for none. The data of a pointer entry stays empty
    // until DngIfdBytes fills in a four-byte offset, which still fits the entry, so the size
    // computed earlier holds.
    int pointsToIfd = -1;
    int pointsToBlob = -1;
};

using DngIfd = std::vector<DngEntry>;

const quint16 DngShort = 3, DngLong = 4, DngByte = 1, DngAscii = 2, DngRational = 5, DngSRational = 10;

// Copies the values in the machine's own byte order, which agrees with the file's little-endian
// "II" mark on a little-endian host.
QByteArray DngShorts(std::initializer_list<quint16> values)
{
    QByteArray bytes;
    for (quint16 v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    return bytes;
}

// Also serves the rational types, whose values are pairs of numerator and denominator.
QByteArray DngLongs(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

DngEntry DngLongEntry(quint16 tag, qint32 value)
{
    return {tag, DngLong, 1, DngLongs({value})};
}

// The added zero fills the value up to the entry's four bytes, while the count stays 1.
DngEntry DngShortEntry(quint16 tag, quint16 value)
{
    return {tag, DngShort, 1, DngShorts({value, 0})};
}

// The size of an IFD with its out-of-line data.
quint32 DngIfdSize(const DngIfd& ifd)
{
    // Two bytes for the number of entries, 12 for each entry and four for the offset of the next
    // IFD: 11 entries take 2 + 132 + 4 = 138 bytes before any longer data. Write places the IFDs
    // by this sum, so it must match what DngIfdBytes produces, padding included.
    quint32 size = 2 + quint32(ifd.size()) * 12 + 4;
    for (const DngEntry& entry : ifd)
        if (entry.data.size() > 4)
            size += quint32(entry.data.size() + entry.data.size() % 2);
    return size;
}

QByteArray DngIfdBytes(const DngIfd& ifd, quint32 at, const std::vector<quint32>& ifdOffsets,
                       const std::vector<quint32>& blobOffsets)
{
    // Offsets count from the start of the file, hence the IFD's own position is part of the sum.
    quint32 dataOffset = at + 2 + quint32(ifd.size()) * 12 + 4;
    QByteArray bytes = DngShorts({quint16(ifd.size())});
    QByteArray data;
    // A copy of each entry, so that filling in a pointer leaves the caller's IFD unchanged.
    for (DngEntry entry : ifd)
    {
        if (entry.pointsToIfd >= 0)
            entry.data = DngLongs({qint32(ifdOffsets[size_t(entry.pointsToIfd)])});
        if (entry.pointsToBlob >= 0)
            entry.data = DngLongs({qint32(blobOffsets[size_t(entry.pointsToBlob)])});
        bytes.append(DngShorts({entry.tag, entry.type}));
        bytes.append(DngLongs({qint32(entry.count)}));
        if (entry.data.size() <= 4)
            bytes.append(entry.data.leftJustified(4, '\0'));
        else
        {
            bytes.append(DngLongs({qint32(dataOffset + quint32(data.size()))}));
            data.append(entry.data);
            if (data.size() % 2)
                data.append('\0');
        }
    }
    // No next IFD: any further ones are reached through pointer entries only.
    bytes.append(DngLongs({0}));
    return bytes + data;
}

QByteArray DngPixels(const Mosaic& mosaic)
{
    const int left = mosaic.activeArea.isNull() ? 0 : mosaic.activeArea.left();
    const int top = mosaic.activeArea.isNull() ? 0 : mosaic.activeArea.top();
    QByteArray pixels;
    pixels.reserve(mosaic.width * mosaic.height * 2);
    for (int y = 0; y < mosaic.height; ++y)
        for (int x = 0; x < mosaic.width; ++x)
        {
            // Rises to the right and downwards from 256 and stays below 3328: the last pixel of a
            // 64 x 48 mosaic gets 256 + 2016 + 1002 = 3274.
            quint16 value = quint16(256 + (x * 2048) / mosaic.width + (y * 1024) / mosaic.height);
            // The patch and its colour pattern count from the corner of the active area: if that
            // starts at sensor column 1, this column is even here.
            const QPoint inArea(x - left, y - top);
            if (!mosaic.patch.isNull() && mosaic.patch.contains(inArea))
            {
                // RGGB: red at even rows and columns, blue at odd ones.
                const bool evenRow = (inArea.y() % 2) == 0, evenColumn = (inArea.x() % 2) == 0;
                value = quint16(evenRow && evenColumn     ? mosaic.patchRed
                                : !evenRow && !evenColumn ? mosaic.patchBlue
                                                          : mosaic.patchGreen);
            }
            pixels.append(reinterpret_cast<const char*>(&value), 2);
        }
    return pixels;
}

QByteArray DngPreviewBytes(const Preview& preview)
{
    if (preview.kind == Preview::Bytes)
        return preview.bytes;
    const int samples = preview.kind == Preview::RGB ? 3 : 1;
    QByteArray bytes;
    for (int y = 0; y < preview.height; ++y)
        for (int x = 0; x < preview.width; ++x)
            for (int s = 0; s < samples; ++s)
                bytes.append(char((x * 255 / qMax(1, preview.width - 1) + s * 80 + y) % 256));
    // qMax keeps a preview one pixel wide from dividing by zero. Each sample is shifted by 80 to
    // tell the channels apart, and the sum wraps at 256: 255 + 160 becomes 159.
    return bytes;
}
} // namespace

QByteArray Write(const Mosaic& mosaic)
{
    // The picture is blob 0 with or without a preview, so its strip entry can name that index; a
    // preview becomes blob 1.
    std::vector<QByteArray> blobs = {DngPixels(mosaic)};
    const qint32 pixelBytes = qint32(blobs[0].size());
    // Nine fractions, row by row: 10000/10000 on the diagonal and 0/1 elsewhere.
    const QByteArray identity =
        DngLongs({10000, 10000, 0, 1, 0, 1, 0, 1, 10000, 10000, 0, 1, 0, 1, 0, 1, 10000, 10000});

    // The picture's IFD.
    DngIfd raw = {
        DngLongEntry(254, 0),
        DngLongEntry(256, mosaic.width),
        DngLongEntry(257, mosaic.height),
        DngShortEntry(258, 16),
        DngShortEntry(259, 1),
        DngShortEntry(262, mosaic.linearGrey ? 34892 : 32803),
        {273, DngLong, 1, QByteArray(), -1, 0},
        DngShortEntry(277, 1),
        DngLongEntry(278, mosaic.height),
        DngLongEntry(279, pixelBytes),
        DngShortEntry(284, 1),
    };
    if (!mosaic.linearGrey)
    {
        raw.push_back({33421, DngShort, 2, DngShorts({2, 2})});
        raw.push_back({33422, DngByte, 4, QByteArray("\0\1\1\2", 4)});
    }
    raw.push_back(DngLongEntry(50717, 4095));
    if (!mosaic.activeArea.isNull())
    {
        const QRect& a = mosaic.activeArea;
        // QRect's bottom and right are the last row and column inside, so 1 is added to get the
        // edges past them: a 48 x 40 area at x 8, y 4 is written as 4, 8, 44, 56.
        raw.push_back({50829, DngLong, 4, DngLongs({a.top(), a.left(), a.bottom() + 1, a.right() + 1})});
    }

    // The main IFD's camera tags.
    DngIfd camera = {
        {271, DngAscii, 8, QByteArray("Varnex\0\0", 8)},
        {272, DngAscii, 8, QByteArray("Probe 1\0", 8)},
        DngShortEntry(274, quint16(mosaic.orientation)),
        {50706, DngByte, 4, QByteArray("\1\4\0\0", 4)},
        {50708, DngAscii, 16, QByteArray("Varnex Probe 1\0\0", 16)},
        {50721, DngSRational, 9, identity},
    };
    if (mosaic.asShotNeutral)
        camera.push_back({50728, DngRational, 3, DngLongs({1, 2, 1, 1, 1, 2})});

    std::vector<DngIfd> ifds;
    // An exposure time of 1/250, an f-number of 56/10 = 5.6 and ISO 400.
    DngIfd exif = {
        {33434, DngRational, 1, DngLongs({1, 250})},
        {33437, DngRational, 1, DngLongs({56, 10})},
        DngShortEntry(34855, 400),
    };
    if (mosaic.preview.kind == Preview::None)
    {
        DngIfd main = raw;
        main.insert(main.end(), camera.begin(), camera.end());
        ifds.push_back(main);
    }
    else
    {
        const Preview& p = mosaic.preview;
        blobs.push_back(DngPreviewBytes(p));
        // An announced size changes only the tag; the strip itself is stored whole, so the two can
        // disagree on purpose.
        const qint32 previewBytes = p.announcedBytes >= 0 ? qint32(p.announcedBytes) : qint32(blobs[1].size());
        const int samples = p.kind == Preview::Grey ? 1 : 3;
        DngIfd main = {
            DngLongEntry(254, 1),
            DngLongEntry(256, p.width),
            DngLongEntry(257, p.height),
            samples == 3 ? DngEntry{258, DngShort, 3, DngShorts({8, 8, 8})} : DngShortEntry(258, 8),
            DngShortEntry(262, samples == 3 ? (p.kind == Preview::Bytes ? 6 : 2) : 1),
            {273, DngLong, 1, QByteArray(), -1, 1},
            DngShortEntry(277, quint16(samples)),
            DngLongEntry(278, p.height),
            DngLongEntry(279, previewBytes),
            DngShortEntry(284, 1),
            {330, DngLong, 1, QByteArray(), 1, -1},
        };
        if (p.compressionTag)
            main.insert(main.begin() + 4, DngShortEntry(259, p.kind == Preview::Bytes ? 7 : 1));
        main.insert(main.end(), camera.begin(), camera.end());
        ifds.push_back(main);
        // Must come second, since the preview's IFD points to index 1.
        ifds.push_back(raw);
    }
    if (mosaic.exif)
    {
        // The size before the push is the index that the EXIF IFD then gets: 1 without a preview,
        // 2 with one.
        ifds[0].push_back({34665, DngLong, 1, QByteArray(), int(ifds.size()), -1});
        ifds.push_back(exif);
    }
    // TIFF wants the entries of each IFD in ascending tag order.
    for (DngIfd& ifd : ifds)
        std::stable_sort(ifd.begin(), ifd.end(), [](const DngEntry& a, const DngEntry& b) { return a.tag < b.tag; });

    // The layout: header, blobs, then the IFDs.
    std::vector<quint32> blobOffsets, ifdOffsets;
    // The header takes eight bytes: the four-byte mark and the offset of the first IFD. A default
    // mosaic has 64 x 48 x 2 = 6144 bytes of samples, so its first IFD starts at 6152.
    quint32 at = 8;
    for (const QByteArray& blob : blobs)
    {
        blobOffsets.push_back(at);
        at += quint32(blob.size() + blob.size() % 2);
    }
    for (const DngIfd& ifd : ifds)
    {
        ifdOffsets.push_back(at);
        at += DngIfdSize(ifd);
    }
    // The explicit length keeps the zero byte that ends the mark.
    QByteArray file("II*\0", 4);
    file.append(DngLongs({qint32(ifdOffsets[0])}));
    for (const QByteArray& blob : blobs)
    {
        file.append(blob);
        if (blob.size() % 2)
            file.append('\0');
    }
    // Same order as in the layout loop, or the offsets already handed out would point elsewhere.
    for (size_t i = 0; i < ifds.size(); ++i)
        file.append(DngIfdBytes(ifds[i], ifdOffsets[i], ifdOffsets, blobOffsets));
    return file;
}

QList<int> CutLengths(const Mosaic& mosaic)
{
    // LibRaw reads the first 64 bytes at once and looks for signatures in
    // them, whatever they hold.
    constexpr int header = 64;
    // The strips lie end to end from byte 8, each padded to an even size.
    std::vector<int> sizes = {int(DngPixels(mosaic).size())};
    if (mosaic.preview.kind != Preview::None)
        sizes.push_back(int(DngPreviewBytes(mosaic.preview).size()));
    std::vector<QPair<int, int>> strips;
    int at = 8;
    for (int size : sizes)
    {
        strips.push_back(qMakePair(at, at + size));
        at += size + size % 2;
    }
    const int total = int(Write(mosaic).size());
    QList<int> lengths;
    // Stops short of the total, so the whole file is not among the cuts.
    for (int length = 0; length < total; ++length)
    {
        // For the default strip from 8 to 6152, the lengths 10 to 6150 count as inside. Those up
        // to 64 are kept all the same, so the list jumps from 64 to 6151.
        const bool inside = std::any_of(strips.begin(), strips.end(), [length](const QPair<int, int>& strip) {
            return length > strip.first + 1 && length < strip.second - 1;
        });
        if (length <= header || !inside)
            lengths.append(length);
    }
    return lengths;
}

bool WriteFile(const Mosaic& mosaic, const QString& path)
{
    QFile file(path);
    const QByteArray bytes = Write(mosaic);
    // A write that takes fewer bytes counts as a failure, just like a file that does not open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace DngTest
