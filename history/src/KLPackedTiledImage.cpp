#include "KLPackedTiledImage.h"

#include "KLParallelFor.h"

#include <atomic>
#include <cstring>

namespace
{
const char* const kPackedTiledImagePath = "src\\KLPackedTiledImage";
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
    const quint32 across = result.GetTilesAcross();
    std::atomic<bool> damaged{false};
    KLParallelFor(int(m_tiles.size()), [&](int i) {
        if (damaged.load(std::memory_order_relaxed))
            return;
        const QByteArray bytes = qUncompress(m_tiles[size_t(i)]);
        if (bytes.size() != KLTileData::Bytes)
        {
            damaged = true;
            return;
        }
        // A tile of its own, not shared with the fill tiles of the new image;
        // every index writes its own slot.
        Image::Tile fresh(new KLTileData);
        {
            KLTileWriteLock lock(fresh.data());
            std::memcpy(lock.Data(), bytes.constData(), size_t(KLTileData::Bytes));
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
