#include "KLPackedTiledImage.h"

#include "KLParallelFor.h"

#include <QtCore/QtEndian>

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
} // namespace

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
    const quint32 across = result.GetTilesAcross();
    std::atomic<bool> damaged{false};
    KLParallelFor(int(m_tiles.size()), [&](int i) {
        if (damaged.load(std::memory_order_relaxed))
            return;
        // A tile of its own, not shared with the fill tiles of the new image;
        // every index writes its own slot.
        Image::Tile fresh(new KLTileData);
        bool unpacked = false;
        {
            KLTileWriteLock lock(fresh.data());
            unpacked = PackedTileUnpack(m_tiles[size_t(i)], reinterpret_cast<uchar*>(lock.Data()));
        }
        if (!unpacked)
        {
            damaged = true;
            return;
        }
        *result.GetTile(quint32(i) % across, quint32(i) / across) = fresh;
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
