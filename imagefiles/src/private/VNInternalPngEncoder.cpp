#include "VNInternalPngEncoder.h"

#include "KLHelperPool.h"
#include "KLPixelLoopCopies.h"
#include "VNInternalDeflateStrip.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>
#include <QtCore/QThreadPool>
#include <QtCore/QVector>
#include <QtCore/QtEndian>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The encoder's own parts; named, as the job's private state holds them.
namespace VNInternalPngEncoding
{
// Filtered bytes a strip aims at: enough to keep the deflater's window busy,
// small enough to give every pool thread work on a photo.
constexpr qint64 PngStripBytes = 1 << 20;

enum PngColourType : uchar
{
    PngGrey = 0,
    PngRgb = 2,
    PngRgba = 6
};

// What the pixels of some rows need of a colour type.
struct PngPixelKinds
{
    bool seeThrough = false;
    bool coloured = false;

    void Add(const PngPixelKinds& other)
    {
        seeThrough = seeThrough || other.seeThrough;
        coloured = coloured || other.coloured;
    }
    PngColourType Type() const { return seeThrough ? PngRgba : coloured ? PngRgb : PngGrey; }
};

struct PngStrip
{
    QByteArray deflated;
    // What the strip's own rows need, for a picture whose type was guessed.
    PngPixelKinds kinds;
    // The CRC-32 of the deflated bytes, taken on the strip's thread; the
    // chunk's CRC combines it with its other bytes.
    uLong crc = 0;
    uLong adler = 1;
    qint64 length = 0;
    bool ok = true;
};

// What every strip of one picture reads; shared by the job and its tasks.
struct PngPicture
{
    VNInternalPngEncoder::RowSource rows;
    std::function<bool()> isCancelled;
    int width = 0;
    int height = 0;
    int level = 6;
    PngColourType type = PngRgba;
    // The type is a guess from a few rows, to be checked against what every
    // strip's rows need.
    bool guessed = false;
    int channels = 4;
    // Set when the job is finished with a failure or destroyed unfinished:
    // the strips not yet begun then do nothing.
    std::atomic<bool> abandoned{false};

    int RowBytes() const { return width * channels; }
    size_t PixelRowBytes() const { return size_t(width) * 4; }
    bool Stopped() const { return abandoned.load(std::memory_order_relaxed) || (isCancelled && isCancelled()); }
};

// What rows of bytes blue, green, red, alpha need, accumulated over each row
// without branches so that the loop runs on vectors.
PngPixelKinds PngScanRows(const uchar* p, int width, int rows)
{
    PngPixelKinds kinds;
    for (int y = 0; y < rows; ++y)
    {
        uchar alphas = 255;
        uchar differences = 0;
        for (int x = 0; x < width; ++x, p += 4)
        {
            alphas &= p[3];
            differences |= uchar((p[0] ^ p[1]) | (p[1] ^ p[2]));
        }
        kinds.seeThrough = kinds.seeThrough || alphas != 255;
        kinds.coloured = kinds.coloured || differences != 0;
    }
    return kinds;
}

// The colour type the first, middle and last rows need. Reading every row
// first would cost a whole extra pass over the picture's tiles, which for a
// document larger than the tile store's memory means reading them back from
// the swap file twice; the strips check the guess on the rows they read
// anyway, and a picture guessed wrong is encoded again with the right type.
PngColourType PngGuessType(const PngPicture& picture)
{
    PngPixelKinds kinds;
    std::vector<uchar> row(picture.PixelRowBytes());
    for (int y : {0, picture.height / 2, picture.height - 1})
    {
        picture.rows(y, y + 1, row.data());
        kinds.Add(PngScanRows(row.data(), picture.width, 1));
    }
    return kinds.Type();
}

// One image row of bytes blue, green, red, alpha in the stream's sample
// order.
void PngPackRow(const PngPicture& picture, const uchar* p, uchar* out)
{
    switch (picture.type)
    {
    case PngGrey:
        for (int x = 0; x < picture.width; ++x, p += 4)
            out[x] = p[0];
        break;
    case PngRgb:
        for (int x = 0; x < picture.width; ++x, p += 4, out += 3)
        {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    case PngRgba:
        for (int x = 0; x < picture.width; ++x, p += 4, out += 4)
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
// over the whole row in a loop of its own. A pixel loop (KLPixelLoopCopies.h):
// on byte lanes the wider copies filter a row several times as fast.
struct PngFilterRow
{
    static void Run(const uchar* row, const uchar* above, int bytes, int bpp, uchar* out, uchar* scratch);
};

void PngFilterRow::Run(const uchar* row, const uchar* above, int bytes, int bpp, uchar* out, uchar* scratch)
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

// The buffers and deflater of one pool thread, kept from strip to strip: a
// strip then neither clears nor faults in fresh memory, and the deflater's
// tables are made once.
struct PngStripBuffers
{
    std::vector<uchar> pixels, filtered, current, above, scratch;
    std::unique_ptr<VNInternalDeflateStrip::Deflater> deflater;

    VNInternalDeflateStrip::Deflater& Deflater(int level)
    {
        if (!deflater || deflater->Level() != level)
            deflater = std::make_unique<VNInternalDeflateStrip::Deflater>(level);
        return *deflater;
    }
    static void Fit(std::vector<uchar>& buffer, size_t size)
    {
        if (buffer.size() < size)
            buffer.resize(size);
    }
};

// Rows [first, last) as raw deflate data, read, filtered and deflated on
// their own; the last strip finishes the stream, the others leave it open.
PngStrip PngDeflateStrip(const PngPicture& picture, int first, int last)
{
    PngStrip strip;
    if (picture.Stopped())
    {
        strip.ok = false;
        return strip;
    }
    thread_local PngStripBuffers buffers;
    const int bytes = picture.RowBytes();
    // The row above the first one is read as well: the filters look at it.
    const int readFrom = std::max(0, first - 1);
    const size_t pixelRow = picture.PixelRowBytes();
    PngStripBuffers::Fit(buffers.pixels, size_t(last - readFrom) * pixelRow);
    picture.rows(readFrom, last, buffers.pixels.data());
    const size_t filteredBytes = size_t(last - first) * size_t(bytes + 1);
    PngStripBuffers::Fit(buffers.filtered, filteredBytes);
    PngStripBuffers::Fit(buffers.current, size_t(bytes));
    PngStripBuffers::Fit(buffers.scratch, size_t(bytes) * 4);
    buffers.above.assign(size_t(bytes), 0);
    uchar* current = buffers.current.data();
    uchar* above = buffers.above.data();
    if (picture.guessed)
        strip.kinds = PngScanRows(buffers.pixels.data() + size_t(first - readFrom) * pixelRow, picture.width,
                                  last - first);
    if (first > 0)
        PngPackRow(picture, buffers.pixels.data(), above);
    uchar* out = buffers.filtered.data();
    for (int y = first; y < last; ++y, out += bytes + 1)
    {
        PngPackRow(picture, buffers.pixels.data() + size_t(y - readFrom) * pixelRow, current);
        KLPixelLoopCopies::Run<PngFilterRow>(current, above, bytes, picture.channels, out, buffers.scratch.data());
        std::swap(current, above);
    }
    const uchar* const input = buffers.filtered.data();
    strip.length = qint64(filteredBytes);
    strip.adler = libdeflate_adler32(1, input, filteredBytes);
    strip.ok = buffers.Deflater(picture.level).Deflate(input, filteredBytes, last == picture.height, strip.deflated);
    strip.crc = libdeflate_crc32(0, strip.deflated.constData(), size_t(strip.deflated.size()));
    return strip;
}

// A strip's result. The thread that collects the strips may hold one of the
// pool's threads itself (a prompted save runs its job there) and mostly
// waits: while it waits, its place is given to the pool, which then runs
// another strip on it, so that every core encodes.
PngStrip PngStripResult(const QFuture<PngStrip>& strip, QThreadPool* pool)
{
    if (strip.isFinished())
        return strip.result();
    struct PoolPlace
    {
        explicit PoolPlace(QThreadPool* pool)
            : pool(pool)
        {
            pool->releaseThread();
        }
        ~PoolPlace() { pool->reserveThread(); }
        QThreadPool* const pool;
    } place(pool);
    return strip.result();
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

QByteArray PngHeaderChunk(const PngPicture& picture)
{
    uchar header[13];
    qToBigEndian<quint32>(quint32(picture.width), header);
    qToBigEndian<quint32>(quint32(picture.height), header + 4);
    header[8] = 8;
    header[9] = picture.type;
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
} // namespace VNInternalPngEncoding

namespace VNInternalPngEncoder
{
using namespace VNInternalPngEncoding;

struct Job::Private
{
    // Guesses the colour type, when asked to choose it, and hands the strips
    // to the pool; runs on the pool.
    void Plan(int colourType);
    // Hands the strips of the picture's type to the pool.
    void StartStrips();
    // The strips' results once all are done; when the guessed type does not
    // keep every pixel, the picture is encoded again with the type that does.
    // False when a strip failed.
    bool CollectStrips(std::vector<PngStrip>& results, const std::function<void(int)>& stripDone);
    // Waits for the plan and every strip begun.
    void Wait();

    std::shared_ptr<PngPicture> picture;
    QByteArray iccProfile;
    // The pool of the helpers of the thread that started the job, where
    // the plan and the strips run as its helpers.
    KLHelperPool helpers;
    bool started = false;
    QFuture<void> plan;
    // Written by the plan; read once it is finished.
    QVector<QFuture<PngStrip>> strips;
    bool planned = false;
};

void Job::Private::Plan(int colourType)
{
    try
    {
        if (picture->Stopped())
            return;
        picture->guessed = colourType < 0;
        picture->type = picture->guessed ? PngGuessType(*picture) : PngColourType(colourType);
        if (picture->Stopped())
            return;
        StartStrips();
        planned = true;
    }
    catch (...)
    {
        // The rows could not be read: Finish fails.
    }
}

void Job::Private::StartStrips()
{
    picture->channels = picture->type == PngGrey ? 1 : picture->type == PngRgb ? 3 : 4;
    const int height = picture->height;
    const int rowsPerStrip = int(std::max<qint64>(1, PngStripBytes / (picture->RowBytes() + 1)));
    const int count = (height + rowsPerStrip - 1) / rowsPerStrip;
    strips.reserve(count);
    for (int s = 0; s < count; ++s)
    {
        const int first = s * rowsPerStrip;
        const int last = std::min(height, first + rowsPerStrip);
        strips.append(QtConcurrent::run(helpers.pool, [shared = picture, first, last, prepare = helpers.prepare] {
            if (prepare)
                prepare();
            try
            {
                return PngDeflateStrip(*shared, first, last);
            }
            catch (...)
            {
                PngStrip failed;
                failed.ok = false;
                return failed;
            }
        }));
    }
}

bool Job::Private::CollectStrips(std::vector<PngStrip>& results, const std::function<void(int)>& stripDone)
{
    bool ok = planned;
    PngPixelKinds kinds;
    const int count = strips.size();
    // Every strip is waited for, also after a failure: the running ones
    // read the caller's rows.
    for (int s = 0; s < count; ++s)
    {
        results.push_back(PngStripResult(strips[s], helpers.pool));
        strips[s] = QFuture<PngStrip>();
        ok = ok && results.back().ok;
        if (!ok)
            picture->abandoned = true;
        kinds.Add(results.back().kinds);
        if (ok && stripDone)
            stripDone(int(qint64(s + 1) * 100 / count));
    }
    strips.clear();
    if (!ok || !picture->guessed || kinds.Type() == picture->type)
        return ok;
    results.clear();
    picture->guessed = false;
    picture->type = kinds.Type();
    StartStrips();
    return CollectStrips(results, stripDone);
}

void Job::Private::Wait()
{
    if (!started)
        return;
    plan.waitForFinished();
    for (QFuture<PngStrip>& strip : strips)
        strip.waitForFinished();
}

Job::Job(RowSource rows, int width, int height, const Options& options, std::function<bool()> isCancelled)
    : d(new Private)
{
    d->picture = std::make_shared<PngPicture>();
    PngPicture& picture = *d->picture;
    picture.rows = std::move(rows);
    picture.isCancelled = std::move(isCancelled);
    picture.width = width;
    picture.height = height;
    picture.level = options.level;
    d->iccProfile = options.iccProfile;
    if (!picture.rows || width <= 0 || height <= 0)
        return;
    d->started = true;
    d->helpers = KLCurrentHelperPool();
    Private* const job = d.get();
    const int colourType = options.colourType;
    d->plan = QtConcurrent::run(d->helpers.pool, [job, colourType] {
        if (job->helpers.prepare)
            job->helpers.prepare();
        job->Plan(colourType);
    });
}

Job::~Job()
{
    d->picture->abandoned = true;
    d->Wait();
}

bool Job::Finish(QByteArray& png, const std::function<void(int)>& stripDone)
{
    png.clear();
    if (!d->started)
        return false;
    d->plan.waitForFinished();
    std::vector<PngStrip> results;
    if (!d->CollectStrips(results, stripDone))
        return false;
    const PngPicture& picture = *d->picture;
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    png.append(signature, 8);
    PngAppendChunk(png, "IHDR", PngHeaderChunk(picture));
    if (!d->iccProfile.isEmpty())
        PngAppendChunk(png, "iCCP", PngProfileChunk(d->iccProfile));
    const QByteArray zlibHeader = PngZlibHeader(picture.level);
    const size_t strips = results.size();
    uLong adler = 1;
    for (size_t s = 0; s < strips; ++s)
    {
        PngStrip& strip = results[s];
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
        // Each strip's bytes are in the stream now.
        strip.deflated = QByteArray();
    }
    PngAppendChunk(png, "IEND", QByteArray());
    return true;
}

bool Encode(const uchar* pixels, int width, int height, int stride, QByteArray& png, const Options& options,
            const std::function<bool()>& isCancelled, const std::function<void(int)>& stripDone)
{
    png.clear();
    if (!pixels)
        return false;
    const RowSource rows = [pixels, width, stride](int first, int last, uchar* out) {
        const size_t bytes = size_t(width) * 4;
        for (int y = first; y < last; ++y, out += bytes)
            std::memcpy(out, pixels + qint64(y) * stride, bytes);
    };
    Job job(rows, width, height, options, isCancelled);
    return job.Finish(png, stripDone);
}
} // namespace VNInternalPngEncoder
