#include "VNInternalPngEncoder.h"

#include "KLParallelFor.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QVector>
#include <QtCore/QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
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
    int level;
    int RowBytes() const { return width * channels; }
};

struct PngStrip
{
    QByteArray deflated;
    // The CRC-32 of the deflated bytes, taken on the strip's thread; the
    // chunk's CRC combines it with its other bytes.
    uLong crc = 0;
    uLong adler = 1;
    qint64 length = 0;
    bool ok = true;
};

// Rows a band of the colour type scan takes.
constexpr int PngScanBand = 64;

// The smallest colour type that keeps every pixel. Bands of rows are scanned
// on the pool at once; a band stops once it, or another band, has seen a
// see-through and a coloured pixel.
PngColourType PngChooseType(const uchar* pixels, int width, int height, int stride)
{
    std::atomic<bool> seeThrough{false};
    std::atomic<bool> coloured{false};
    KLParallelFor((height + PngScanBand - 1) / PngScanBand, [&](int band) {
        const int last = std::min(height, (band + 1) * PngScanBand);
        for (int y = band * PngScanBand; y < last; ++y)
        {
            if (seeThrough.load(std::memory_order_relaxed) && coloured.load(std::memory_order_relaxed))
                return;
            // Accumulated over the row without branches, so that the loop
            // runs on vectors.
            const uchar* p = pixels + qint64(y) * stride;
            uchar alphas = 255;
            uchar differences = 0;
            for (int x = 0; x < width; ++x, p += 4)
            {
                alphas &= p[3];
                differences |= uchar((p[0] ^ p[1]) | (p[1] ^ p[2]));
            }
            if (alphas != 255)
                seeThrough.store(true, std::memory_order_relaxed);
            if (differences != 0)
                coloured.store(true, std::memory_order_relaxed);
        }
    });
    if (!seeThrough && !coloured)
        return PngGrey;
    return seeThrough ? PngRgba : PngRgb;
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

// The Paeth predictor: of a (left), b (above) and c (above left), the one
// nearest to a + b - c, ties to a, then b. Written without branches, so that
// the filter loop runs on vectors.
inline uchar PngPaeth(uchar a, uchar b, uchar c)
{
    const int pa = std::abs(int(b) - int(c));
    const int pb = std::abs(int(a) - int(c));
    const int pc = std::abs(int(a) + int(b) - 2 * int(c));
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The sum of the bytes taken as signed values, by magnitude.
quint64 PngSignedSum(const uchar* bytes, int count)
{
    quint64 sum = 0;
    // 32-bit partial sums vectorise; a chunk cannot overflow them.
    constexpr int Chunk = 1 << 16;
    for (int from = 0; from < count; from += Chunk)
    {
        const int to = std::min(count, from + Chunk);
        quint32 part = 0;
        for (int i = from; i < to; ++i)
            part += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
        sum += part;
    }
    return sum;
}

// Filters one row the way that gives the smallest sum of the filtered bytes
// taken as signed values (the first of equal sums); out gets the filter byte
// then the row. above is the row before, zeros for the first row. scratch
// holds 4 x bytes: the sub, up, average and Paeth candidates, each computed
// over the whole row in a loop of its own.
void PngFilterRow(const uchar* row, const uchar* above, int bytes, int bpp, uchar* out, uchar* scratch)
{
    uchar* const sub = scratch;
    uchar* const up = scratch + bytes;
    uchar* const average = scratch + 2 * bytes;
    uchar* const paeth = scratch + 3 * bytes;
    const int lead = std::min(bpp, bytes);
    // The first pixel has no left neighbours: they count as zeros, and
    // Paeth's prediction is then the byte above.
    for (int i = 0; i < lead; ++i)
    {
        sub[i] = row[i];
        up[i] = uchar(row[i] - above[i]);
        average[i] = uchar(row[i] - (above[i] >> 1));
        paeth[i] = up[i];
    }
    for (int i = lead; i < bytes; ++i)
        sub[i] = uchar(row[i] - row[i - bpp]);
    for (int i = lead; i < bytes; ++i)
        up[i] = uchar(row[i] - above[i]);
    for (int i = lead; i < bytes; ++i)
        average[i] = uchar(row[i] - ((row[i - bpp] + above[i]) >> 1));
    for (int i = lead; i < bytes; ++i)
        paeth[i] = uchar(row[i] - PngPaeth(row[i - bpp], above[i], above[i - bpp]));
    const uchar* const candidates[5] = {row, sub, up, average, paeth};
    int chosen = 0;
    quint64 smallest = PngSignedSum(row, bytes);
    for (int type = 1; type < 5; ++type)
    {
        const quint64 sum = PngSignedSum(candidates[type], bytes);
        if (sum < smallest)
        {
            smallest = sum;
            chosen = type;
        }
    }
    out[0] = uchar(chosen);
    std::memcpy(out + 1, candidates[chosen], size_t(bytes));
}

// The filtered bytes of rows [first, last).
QByteArray PngFilterRows(const PngLayout& layout, int first, int last)
{
    const int bytes = layout.RowBytes();
    QByteArray filtered(int(qint64(last - first) * (bytes + 1)), Qt::Uninitialized);
    std::vector<uchar> current(static_cast<size_t>(bytes));
    std::vector<uchar> above(static_cast<size_t>(bytes), 0);
    std::vector<uchar> scratch(static_cast<size_t>(bytes) * 4);
    if (first > 0)
        PngPackRow(layout, first - 1, above.data());
    uchar* out = reinterpret_cast<uchar*>(filtered.data());
    for (int y = first; y < last; ++y, out += bytes + 1)
    {
        PngPackRow(layout, y, current.data());
        PngFilterRow(current.data(), above.data(), bytes, layout.channels, out, scratch.data());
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
    if (deflateInit2(&z, layout.level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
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
    strip.crc = crc32(0, reinterpret_cast<const Bytef*>(strip.deflated.constData()), uInt(strip.deflated.size()));
    deflateEnd(&z);
    return strip;
}

// One IDAT chunk: head, the strip's deflated bytes, tail; the CRC is
// combined from the strip's rather than taken over its bytes again.
void PngAppendData(QByteArray& png, const QByteArray& head, const PngStrip& strip, const QByteArray& tail)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(head.size() + strip.deflated.size() + tail.size()), length);
    png.append(reinterpret_cast<const char*>(length), 4);
    const QByteArray type("IDAT");
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.constData()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(head.constData()), uInt(head.size()));
    crc = crc32_combine(crc, strip.crc, z_off_t(strip.deflated.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tail.constData()), uInt(tail.size()));
    png.append(type).append(head).append(strip.deflated).append(tail);
    uchar check[4];
    qToBigEndian<quint32>(quint32(crc), check);
    png.append(reinterpret_cast<const char*>(check), 4);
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

// The profile's name, its compression method (deflate) and the profile as
// a zlib stream.
QByteArray PngProfileChunk(const QByteArray& profile)
{
    QByteArray chunk("icc\0\0", 5);
    uLongf size = compressBound(uLong(profile.size()));
    QByteArray packed(int(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(profile.constData()),
                  uLong(profile.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    chunk.append(packed.constData(), int(size));
    return chunk;
}

// The zlib header of a deflate stream with a 32 KiB window; its level field
// tells the level class as zlib writes it.
QByteArray PngZlibHeader(int level)
{
    const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int header = (0x78 << 8) | (levelClass << 6);
    return QByteArray(1, char(0x78)).append(char((header + 31 - header % 31) & 0xff));
}
} // namespace

namespace VNInternalPngEncoder
{
bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png, const Options& options,
            const std::function<bool()>& isCancelled, const std::function<void(int)>& stripDone)
{
    png.clear();
    if (!pixels || width <= 0 || height <= 0)
        return false;
    const PngColourType type =
        options.colourType < 0 ? PngChooseType(pixels, width, height, stride) : PngColourType(options.colourType);
    PngLayout layout{pixels, width, height, stride, 0, type, options.level};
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
    if (!options.iccProfile.isEmpty())
        PngAppendChunk(png, "iCCP", PngProfileChunk(options.iccProfile));
    const QByteArray zlibHeader = PngZlibHeader(layout.level);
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
        // The zlib header opens the first strip's chunk, the check value of
        // all rows closes the last one's.
        QByteArray tail;
        if (s == strips - 1)
        {
            uchar check[4];
            qToBigEndian<quint32>(quint32(adler), check);
            tail = QByteArray(reinterpret_cast<const char*>(check), 4);
        }
        PngAppendData(png, s == 0 ? zlibHeader : QByteArray(), strip, tail);
        if (stripDone)
            stripDone(int(qint64(s + 1) * 100 / strips));
    }
    if (!ok)
        return false;
    PngAppendChunk(png, "IEND", QByteArray());
    return true;
}
} // namespace VNInternalPngEncoder
