/*
 * Copies rectangles of 32-bit pixels between images and a caller's block. The tiled Read and Write
 * walk the tiles under the area and hand each overlapping part to CopyPiece, while the QImage
 * versions pass the whole area as a single part. CopyPiece serves both directions, chosen at
 * compile time, and places a part in the block by its offset from the area's corner, so the order
 * of the tiles does not matter.
 */
#include "KLBlockTransfer.h"

#include "KLImage"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>

namespace
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
// Must match the tile size in RGBAImage: tile indices, offsets and the row stride inside a tile
// all come from it.
constexpr int TileSide = 128;

// Transposed copies go through strips of this many columns: the strip's
// block lines then fill sequentially while the image rows are read a cache
// line at a time.
constexpr size_t StripColumns = 16;

template <bool ToBlock, class Pixel, class Cell>
void Move(Pixel& pixel, Cell& cell)
{
    // The branch not taken is discarded at compile time, so Read can pass const pixels and Write a
    // const block.
    if constexpr (ToBlock)
        cell = pixel;
    else
        pixel = cell;
}

// Copies one part of the area between image memory (pixels points at the
// part's top-left pixel, rows stride words apart) and the block.
template <bool ToBlock, class Pixels, class Block>
void CopyPiece(Pixels* pixels, size_t stride, const QRect& part, const QRect& area, bool transposed, Block* block)
{
    const size_t columns = size_t(part.width());
    const size_t rows = size_t(part.height());
    const size_t left = size_t(part.left() - area.left());
    const size_t top = size_t(part.top() - area.top());
    if (!transposed)
    {
        // With an area 200 wide starting at x = 100, the part from the tile at x = 128 has left =
        // 28 and starts 28 words into its block line.
        Block* line = block + top * size_t(area.width()) + left;
        for (size_t y = 0; y < rows; ++y, pixels += stride, line += area.width())
        {
            if constexpr (ToBlock)
                std::memcpy(line, pixels, columns * sizeof(quint32));
            else
                std::memcpy(pixels, line, columns * sizeof(quint32));
        }
        return;
    }
    const size_t height = size_t(area.height());
    for (size_t x0 = 0; x0 < columns; x0 += StripColumns)
    {
        const size_t x1 = std::min(columns, x0 + StripColumns);
        Pixels* row = pixels;
        for (size_t y = 0; y < rows; ++y, row += stride)
        {
            // One pixel down is the next word, one pixel right is height words on.
            Block* cell = block + (left + x0) * height + top + y;
            for (size_t x = x0; x < x1; ++x, cell += height)
                Move<ToBlock>(row[x], *cell);
        }
    }
}

// Calls visit(tile slot, part) for every tile that the area touches.
template <class Image, class Visit>
void ForEachTile(Image& image, const QRect& area, Visit visit)
{
    // bottom() and right() are inclusive: columns 100 to 299 touch tiles 0 to 2.
    for (int ty = area.top() / TileSide; ty <= area.bottom() / TileSide; ++ty)
    {
        for (int tx = area.left() / TileSide; tx <= area.right() / TileSide; ++tx)
        {
            const QRect part = area & QRect(tx * TileSide, ty * TileSide, TileSide, TileSide);
            visit(*image.GetTile(quint32(tx), quint32(ty)), part);
        }
    }
}

size_t OffsetInTile(const QRect& part)
{
    return size_t(part.top() % TileSide) * TileSide + size_t(part.left() % TileSide);
}
} // namespace

namespace KLBlockTransfer
{
void Read(const RGBAImage& image, const QRect& area, bool transposed, quint32* block)
{
    ForEachTile(image, area, [&](const RGBAImage::Tile& slot, const QRect& part) {
        // The lock lives until the lambda returns, so it covers the whole copy.
        KLTileReadLock lock(slot.constData());
        const quint32* tile = reinterpret_cast<const quint32*>(lock.Data());
        CopyPiece<true>(tile + OffsetInTile(part), TileSide, part, area, transposed, block);
    });
}

void Write(RGBAImage& image, const QRect& area, bool transposed, const quint32* block)
{
    ForEachTile(image, area, [&](RGBAImage::Tile& slot, const QRect& part) {
        KLTileWriteLock lock(slot.data());
        quint32* tile = reinterpret_cast<quint32*>(lock.Data());
        CopyPiece<false>(tile + OffsetInTile(part), TileSide, part, area, transposed, block);
    });
}

void Read(const QImage& image, const QRect& area, bool transposed, quint32* block)
{
    const quint32* pixels = reinterpret_cast<const quint32*>(image.constScanLine(area.top())) + area.left();
    CopyPiece<true>(pixels, size_t(image.bytesPerLine()) / sizeof(quint32), area, area, transposed, block);
}

void Write(QImage& image, const QRect& area, bool transposed, const quint32* block)
{
    // The non-const scanLine detaches shared pixels, which may change the row length, so
    // bytesPerLine is read only afterwards.
    quint32* pixels = reinterpret_cast<quint32*>(image.scanLine(area.top())) + area.left();
    CopyPiece<false>(pixels, size_t(image.bytesPerLine()) / sizeof(quint32), area, area, transposed, block);
}
} // namespace KLBlockTransfer
