#include "KLPackedTiledImage.h"

#include "KLTileUnpacking.h"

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

KLPackedTiledImage::KLPackedTiledImage(unsigned width, unsigned height, std::shared_ptr<KLTileUnpacking> unpacking)
    : m_width(width)
    , m_height(height)
    , m_unpacking(std::move(unpacking))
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
    if (!m_unpacking)
    {
        if (TileCount(m_width, m_height) != quint64(m_tiles.size()))
        {
            KL_LOG_ERROR(kPackedTiledImagePath, QStringLiteral("Damaged undo data: the tiles do not fill the image."));
            return false;
        }
        m_unpacking = std::make_shared<KLTileUnpacking>(m_tiles.size());
        m_unpacking->Add(std::move(m_tiles), m_blocks);
        m_tiles = std::vector<QByteArray>();
        m_blocks = std::vector<QByteArray>();
    }
    // Built aside and handed over whole, so damaged bytes never leave a
    // partly filled image behind.
    std::vector<Image::Tile> tiles;
    if (!m_unpacking->Finish(tiles))
    {
        KL_LOG_ERROR(kPackedTiledImagePath,
                     QStringLiteral("Damaged undo data: a tile does not uncompress to a whole tile."));
        return false;
    }
    Image result(m_width, m_height);
    const quint32 across = result.GetTilesAcross();
    for (size_t i = 0; i < tiles.size(); ++i)
        *result.GetTile(quint32(i) % across, quint32(i) / across) = tiles[i];
    m_image = result;
    m_unpacking.reset();
    m_packed = false;
    image = result;
    return true;
}
