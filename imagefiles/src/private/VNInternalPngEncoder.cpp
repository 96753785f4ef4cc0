#include "VNInternalPngEncoder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QVector>
#include <QtCore/QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr int PngCompressionLevel = 6;
// Filtered bytes a strip aims at: enough to keep the deflater's window busy,
// small enough to give every pool thread work on a photo.
constexpr qint64 PngStripBytes = 1 << 20;
constexpr int PngDictionaryBytes = 32768;

enum PngColourType : uchar
{
    PngGrey = 0,
    PngRgb = 2,
    PngRgba = 6
};

struct PngLayout
{
    const uchar* pixels;
    int width;
    int height;
    int stride;
    int channels;
    PngColourType type;
    int RowBytes() const { return width * channels; }
};

struct PngStrip
{
    QByteArray deflated;
    uLong adler = 1;
    qint64 length = 0;
    bool ok = true;
};

// The smallest colour type that keeps every pixel.
PngColourType PngChooseType(const uchar* pixels, int width, int height, int stride)
{
    bool opaque = true;
    bool grey = true;
    for (int y = 0; y < height && (opaque || grey); ++y)
    {
        const uchar* p = pixels + qint64(y) * stride;
        for (int x = 0; x < width; ++x, p += 4)
        {
            opaque = opaque && p[3] == 255;
            grey = grey && p[0] == p[1] && p[1] == p[2];
        }
    }
    if (opaque && grey)
        return PngGrey;
    return opaque ? PngRgb : PngRgba;
}

// One image row in the stream's sample order.
void PngPackRow(const PngLayout& layout, int y, uchar* out)
{
    const uchar* p = layout.pixels + qint64(y) * layout.stride;
    switch (layout.type)
    {
    case PngGrey:
        for (int x = 0; x < layout.width; ++x, p += 4)
            out[x] = p[0];
        break;
    case PngRgb:
        for (int x = 0; x < layout.width; ++x, p += 4, out += 3)
        {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    case PngRgba:
        for (int x = 0; x < layout.width; ++x, p += 4, out += 4)
        {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = p[3];
        }
        break;
    }
}

inline uchar PngPaeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

inline int PngSigned(int value)
{
    return std::abs(int(qint8(uchar(value))));
}

// Filters one row the way that gives the smallest sum of the filtered bytes
// taken as signed values; out gets the filter byte then the row. above is
// the row before, zeros for the first row.
void PngFilterRow(const uchar* row, const uchar* above, int bytes, int bpp, uchar* out)
{
    quint64 sums[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < bytes; ++i)
    {
        const int x = row[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        sums[0] += quint64(PngSigned(x));
        sums[1] += quint64(PngSigned(x - a));
        sums[2] += quint64(PngSigned(x - b));
        sums[3] += quint64(PngSigned(x - ((a + b) >> 1)));
        sums[4] += quint64(PngSigned(x - PngPaeth(a, b, c)));
    }
    const int chosen = int(std::min_element(sums, sums + 5) - sums);
    out[0] = uchar(chosen);
    ++out;
    for (int i = 0; i < bytes; ++i)
    {
        const int x = row[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        switch (chosen)
        {
        case 0:
            out[i] = uchar(x);
            break;
        case 1:
            out[i] = uchar(x - a);
            break;
        case 2:
            out[i] = uchar(x - b);
            break;
        case 3:
            out[i] = uchar(x - ((a + b) >> 1));
            break;
        default:
            out[i] = uchar(x - PngPaeth(a, b, i >= bpp ? above[i - bpp] : 0));
            break;
        }
    }
}

// The filtered bytes of rows [first, last).
QByteArray PngFilterRows(const PngLayout& layout, int first, int last)
{
    const int bytes = layout.RowBytes();
    QByteArray filtered(int(qint64(last - first) * (bytes + 1)), Qt::Uninitialized);
    std::vector<uchar> current(static_cast<size_t>(bytes));
    std::vector<uchar> above(static_cast<size_t>(bytes), 0);
    if (first > 0)
        PngPackRow(layout, first - 1, above.data());
    uchar* out = reinterpret_cast<uchar*>(filtered.data());
    for (int y = first; y < last; ++y, out += bytes + 1)
    {
        PngPackRow(layout, y, current.data());
        PngFilterRow(current.data(), above.data(), bytes, layout.channels, out);
        current.swap(above);
    }
    return filtered;
}

// Rows [first, last) as raw deflate data; the rows just before them (up to
// 32 KiB filtered) are the dictionary. The last strip finishes the stream,
// the others end on a full byte.
PngStrip PngDeflateStrip(const PngLayout& layout, int first, int last, const std::function<bool()>& isCancelled)
{
    PngStrip strip;
    if (isCancelled && isCancelled())
    {
        strip.ok = false;
        return strip;
    }
    const QByteArray filtered = PngFilterRows(layout, first, last);
    strip.length = filtered.size();
    strip.adler = adler32(1, reinterpret_cast<const Bytef*>(filtered.constData()), uInt(filtered.size()));
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (deflateInit2(&z, PngCompressionLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        throw std::bad_alloc();
    if (first > 0)
    {
        const int rowsBefore = std::min(first, PngDictionaryBytes / (layout.RowBytes() + 1) + 1);
        const QByteArray before = PngFilterRows(layout, first - rowsBefore, first);
        const int size = std::min(before.size(), PngDictionaryBytes);
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(before.constData()) + before.size() - size,
                             uInt(size));
    }
    // Room for the worst case plus the flush marker.
    strip.deflated.resize(int(deflateBound(&z, uLong(filtered.size())) + 16));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(filtered.constData()));
    z.avail_in = uInt(filtered.size());
    z.next_out = reinterpret_cast<Bytef*>(strip.deflated.data());
    z.avail_out = uInt(strip.deflated.size());
    const bool lastStrip = last == layout.height;
    const int result = deflate(&z, lastStrip ? Z_FINISH : Z_SYNC_FLUSH);
    strip.ok = result == (lastStrip ? Z_STREAM_END : Z_OK) && z.avail_in == 0;
    strip.deflated.resize(int(z.total_out));
    deflateEnd(&z);
    return strip;
}

void PngAppendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png.append(reinterpret_cast<const char*>(length), 4);
    const int start = png.size();
    png.append(type, 4);
    png.append(data);
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData()) + start,
                                        uInt(png.size() - start))),
                          crc);
    png.append(reinterpret_cast<const char*>(crc), 4);
}

QByteArray PngHeaderChunk(const PngLayout& layout)
{
    uchar header[13];
    qToBigEndian<quint32>(quint32(layout.width), header);
    qToBigEndian<quint32>(quint32(layout.height), header + 4);
    header[8] = 8;
    header[9] = layout.type;
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    return QByteArray(reinterpret_cast<const char*>(header), 13);
}
} // namespace

namespace VNInternalPngEncoder
{
bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png,
            const std::function<bool()>& isCancelled, const std::function<void(int)>& stripDone)
{
    png.clear();
    if (!pixels || width <= 0 || height <= 0)
        return false;
    PngLayout layout{pixels, width, height, stride, 0, PngChooseType(pixels, width, height, stride)};
    layout.channels = layout.type == PngGrey ? 1 : layout.type == PngRgb ? 3 : 4;
    const int rowsPerStrip = int(std::max<qint64>(1, PngStripBytes / (layout.RowBytes() + 1)));
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;

    QVector<QFuture<PngStrip>> pending;
    if (strips > 1)
    {
        pending.reserve(strips);
        for (int s = 0; s < strips; ++s)
        {
            const int first = s * rowsPerStrip;
            const int last = std::min(height, first + rowsPerStrip);
            pending.append(QtConcurrent::run(
                [layout, first, last, isCancelled] { return PngDeflateStrip(layout, first, last, isCancelled); }));
        }
    }

    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    png.append(signature, 8);
    PngAppendChunk(png, "IHDR", PngHeaderChunk(layout));
    // zlib header: deflate with a 32 KiB window, default compression.
    QByteArray data("\x78\x9c", 2);
    uLong adler = 1;
    bool ok = true;
    // Every strip is waited for, also after a failure: the running ones
    // read the caller's pixels.
    for (int s = 0; s < strips; ++s)
    {
        PngStrip strip;
        try
        {
            strip = strips == 1 ? PngDeflateStrip(layout, 0, height, isCancelled) : pending[s].result();
        }
        catch (...)
        {
            strip.ok = false;
        }
        ok = ok && strip.ok;
        if (!ok)
            continue;
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.length));
        data.append(strip.deflated);
        if (s == strips - 1)
        {
            uchar check[4];
            qToBigEndian<quint32>(quint32(adler), check);
            data.append(reinterpret_cast<const char*>(check), 4);
        }
        PngAppendChunk(png, "IDAT", data);
        data.clear();
        if (stripDone)
            stripDone(int(qint64(s + 1) * 100 / strips));
    }
    if (!ok)
        return false;
    PngAppendChunk(png, "IEND", QByteArray());
    return true;
}
} // namespace VNInternalPngEncoder
