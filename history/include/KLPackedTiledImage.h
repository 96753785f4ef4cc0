#pragma once
// A tiled image as the undo data file holds it: its size and the bytes of
// each tile of its grid, compressed on their own, in the grid's order; or its
// plain pixels. Reading the bytes back is quick and uncompressing them slow,
// so command data read back from its file keeps its images packed and
// uncompresses one only when a step asks for its pixels: an undo needs the
// image before the change, a redo the one after it, never both.
//
// Not for two threads at once: the first call of Pixels on a packed image
// replaces the bytes with the pixels.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>

#include <memory>
#include <vector>

class HISTORY_EXPORT KLPackedTiledImage
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // An empty image (no pixels).
    KLPackedTiledImage() = default;
    // The plain pixels of image (its tiles shared).
    explicit KLPackedTiledImage(const Image& image);
    // An image of width x height whose tiles are the bytes of tiles, one per
    // slot of its grid in the grid's order, each as qCompress made it. tiles
    // may point into blocks, which the image keeps as long as it needs them.
    KLPackedTiledImage(unsigned width, unsigned height, std::vector<QByteArray> tiles,
                       std::vector<QByteArray> blocks = {});

    // The most bytes qCompress makes of one tile: its 4-byte size and zlib's
    // bound for a tile's bytes. A longer packed tile can only be damage.
    static constexpr quint32 MaxPackedTileBytes = 4 + KLTileData::Bytes + (KLTileData::Bytes >> 12)
                                                  + (KLTileData::Bytes >> 14) + (KLTileData::Bytes >> 25) + 13;

    // The slots of the grid of an image of width x height.
    static quint64 TileCount(unsigned width, unsigned height);

    // Gathers the tiles of an image of width x height as its record is
    // read, in the grid's order. With unpack, tiles are uncompressed on the
    // pool batch by batch while the next ones are still read, and Finish
    // gives the image with its pixels ready; without, or when a tile does not
    // make one tile, the packed image the bytes alone make.
    class HISTORY_EXPORT Reading
    {
    public:
        Reading(unsigned width, unsigned height, bool unpack);
        // Waits for the tiles still being uncompressed.
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        // The arrays a tile's bytes may point into.
        std::vector<QByteArray>& Blocks();
        // The next tile's bytes, as qCompress made them; no more than the
        // grid's count of tiles.
        void Add(QByteArray tile);
        // The image, once every tile was added.
        KLPackedTiledImage Finish();

    private:
        struct Parts;
        std::unique_ptr<Parts> m_parts;
    };

    // The pixels into image. Packed tiles are uncompressed first, all at
    // once on the pool; false, logged, when the count of tiles does not fit
    // the grid, or a tile's length word or stream does not make exactly one
    // tile: image then stays as it was, and so do the bytes (every later call
    // fails alike).
    bool Pixels(Image& image);

private:
    Image m_image;
    unsigned m_width = 0;
    unsigned m_height = 0;
    std::vector<QByteArray> m_tiles;
    std::vector<QByteArray> m_blocks;
    bool m_packed = false;
};
