#include "KLPackedTiledImage.h"

#include "KLParallelFor.h"

#include <QtCore/QtEndian>

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFuture>

#include <libdeflate.h>

#include <atomic>

namespace
{
const char* const kPackedTiledImagePath = "src\\KLPackedTiledImage";

// The calling thread's decompressor: one serves one thread at a time, and
// making one for every tile would cost more than the tile itself.
libdeflate_decompressor* PackedTileDecompressor()
{
    struct Owner
    {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        ~Owner() { libdeflate_free_decompressor(decompressor); }
    };
    thread_local Owner owner;
    return owner.decompressor;
}

// Uncompresses one tile as qCompress packed it (the uncompressed length,
// big-endian, then a zlib stream) straight into out, a tile's bytes: true
// only for the length of one tile and a whole stream, its checksum right,
// that makes exactly one tile.
bool PackedTileUnpack(const QByteArray& packed, uchar* out)
{
    if (packed.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(packed.constData());
    if (qFromBigEndian<quint32>(bytes) != quint32(KLTileData::Bytes))
        return false;
    libdeflate_decompressor* decompressor = PackedTileDecompressor();
    return decompressor
           && libdeflate_zlib_decompress(decompressor, bytes + 4, size_t(packed.size()) - 4, out,
                                         size_t(KLTileData::Bytes), nullptr)
                  == LIBDEFLATE_SUCCESS;
}

// Uncompresses tile i of tiles into its place in image: false when its bytes
// do not make one tile. Every index writes its own slot.
bool PackedTilePlace(const std::vector<QByteArray>& tiles, int i, KLPackedTiledImage::Image& image)
{
    // A tile of its own, not shared with the fill tiles of the new image.
    KLPackedTiledImage::Image::Tile fresh(new KLTileData);
    {
        KLTileWriteLock lock(fresh.data());
        if (!PackedTileUnpack(tiles[size_t(i)], reinterpret_cast<uchar*>(lock.Data())))
            return false;
    }
    const quint32 across = image.GetTilesAcross();
    *image.GetTile(quint32(i) % across, quint32(i) / across) = fresh;
    return true;
}

// Tiles handed to the pool at once while a record is read: enough to be
// worth a task, few enough that the pool starts soon after the first bytes.
constexpr int kReadingTilesPerBatch = 16;
} // namespace

struct KLPackedTiledImage::Reading::Parts
{
    unsigned width = 0;
    unsigned height = 0;
    bool unpack = false;
    std::vector<QByteArray> tiles;
    std::vector<QByteArray> blocks;
    Image image;
    // The first tile not yet handed to the pool.
    int handed = 0;
    std::vector<QFuture<void>> batches;
    std::atomic<bool> damaged{false};

    // Hands the tiles added since the last batch to the pool.
    void Hand()
    {
        const int from = handed;
        const int to = int(tiles.size());
        handed = to;
        // The vector holds its whole count already: the tiles stay put while
        // later ones are added.
        batches.push_back(QtConcurrent::run([this, from, to] {
            for (int i = from; i < to && !damaged.load(std::memory_order_relaxed); ++i)
                if (!PackedTilePlace(tiles, i, image))
                    damaged = true;
        }));
    }
    void Wait()
    {
        for (QFuture<void>& batch : batches)
            batch.waitForFinished();
        batches.clear();
    }
};

KLPackedTiledImage::Reading::Reading(unsigned width, unsigned height, bool unpack)
    : m_parts(std::make_unique<Parts>())
{
    m_parts->width = width;
    m_parts->height = height;
    m_parts->unpack = unpack;
    m_parts->tiles.reserve(size_t(TileCount(width, height)));
    if (unpack)
        m_parts->image = Image(width, height);
}

KLPackedTiledImage::Reading::~Reading()
{
    m_parts->Wait();
}

std::vector<QByteArray>& KLPackedTiledImage::Reading::Blocks()
{
    return m_parts->blocks;
}

void KLPackedTiledImage::Reading::Add(QByteArray tile)
{
    Parts& parts = *m_parts;
    parts.tiles.push_back(std::move(tile));
    if (parts.unpack && int(parts.tiles.size()) - parts.handed == kReadingTilesPerBatch)
        parts.Hand();
}

KLPackedTiledImage KLPackedTiledImage::Reading::Finish()
{
    Parts& parts = *m_parts;
    if (parts.unpack && parts.handed < int(parts.tiles.size()))
        parts.Hand();
    parts.Wait();
    if (parts.unpack && !parts.damaged && parts.tiles.size() == TileCount(parts.width, parts.height))
        return KLPackedTiledImage(parts.image);
    return KLPackedTiledImage(parts.width, parts.height, std::move(parts.tiles), std::move(parts.blocks));
}

KLPackedTiledImage::KLPackedTiledImage(const Image& image)
    : m_image(image)
{
}

KLPackedTiledImage::KLPackedTiledImage(unsigned width, unsigned height, std::vector<QByteArray> tiles,
                                       std::vector<QByteArray> blocks)
    : m_width(width)
    , m_height(height)
    , m_tiles(std::move(tiles))
    , m_blocks(std::move(blocks))
    , m_packed(true)
{
}

quint64 KLPackedTiledImage::TileCount(unsigned width, unsigned height)
{
    const auto along = [](unsigned length) { return quint64(length / 128 + (length % 128 != 0 ? 1 : 0)); };
    return along(width) * along(height);
}

bool KLPackedTiledImage::Pixels(Image& image)
{
    if (!m_packed)
    {
        image = m_image;
        return true;
    }
    if (TileCount(m_width, m_height) != quint64(m_tiles.size()))
    {
        KL_LOG_ERROR(kPackedTiledImagePath, QStringLiteral("Damaged undo data: the tiles do not fill the image."));
        return false;
    }
    // Built aside and handed over whole, so damaged bytes never leave a
    // partly filled image behind.
    Image result(m_width, m_height);
    std::atomic<bool> damaged{false};
    KLParallelFor(int(m_tiles.size()), [&](int i) {
        if (!damaged.load(std::memory_order_relaxed) && !PackedTilePlace(m_tiles, i, result))
            damaged = true;
    });
    if (damaged)
    {
        KL_LOG_ERROR(kPackedTiledImagePath,
                     QStringLiteral("Damaged undo data: a tile does not uncompress to a whole tile."));
        return false;
    }
    m_image = result;
    m_tiles = std::vector<QByteArray>();
    m_blocks = std::vector<QByteArray>();
    m_packed = false;
    image = result;
    return true;
}
