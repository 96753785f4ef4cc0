#pragma once
// The whole tile grid of a 32-bit tiled image as one array of words, row-major in
// grid coordinates (tiles across * 128 words a row), pixels beyond the image's
// edges included. Operations that change whole tiles or only the part inside the
// image are both checked against it; the grid is read and written through the
// tile locks, one tile at a time.

#include "KLImage"

#include <QtCore/QVector>
#include <QtGui/QImage>

#include <algorithm>

namespace TileGrid
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

inline int Columns(const RGBAImage& image)
{
    return int(image.GetTilesAcross()) * 128;
}

inline int Rows(const RGBAImage& image)
{
    return int(image.GetTilesDown()) * 128;
}

inline QVector<quint32> Read(const RGBAImage& image)
{
    QVector<quint32> grid(Columns(image) * Rows(image));
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileReadLock lock(image.GetTile(tx, ty)->constData());
            const quint32* tile = reinterpret_cast<const quint32*>(lock.Data());
            for (int y = 0; y < 128; ++y)
                std::copy_n(tile + y * 128, 128, grid.data() + (int(ty) * 128 + y) * Columns(image) + int(tx) * 128);
        }
    }
    return grid;
}

// Detaches every slot that it writes, as every writer must.
inline void Write(RGBAImage& image, const QVector<quint32>& grid)
{
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock lock(image.GetTile(tx, ty)->data());
            quint32* tile = reinterpret_cast<quint32*>(lock.Data());
            for (int y = 0; y < 128; ++y)
                std::copy_n(grid.constData() + (int(ty) * 128 + y) * Columns(image) + int(tx) * 128, 128, tile + y * 128);
        }
    }
}

// Words that differ in every channel from pixel to pixel, alpha included.
inline QVector<quint32> Pattern(const RGBAImage& image)
{
    QVector<quint32> grid(Columns(image) * Rows(image));
    for (int i = 0; i < grid.size(); ++i)
        grid[i] = quint32(i) * 2654435761u ^ 0x5A3C96E1u;
    return grid;
}

// The image's pixels (inside width and height) as a QImage of Format_ARGB32.
inline QImage ToQImage(const RGBAImage& image, const QVector<quint32>& grid)
{
    QImage result(image.GetWidth(), image.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
        std::copy_n(grid.constData() + y * Columns(image), result.width(), reinterpret_cast<quint32*>(result.scanLine(y)));
    return result;
}

// A tiled image holding the pixels of a 32-bit QImage, zeros beyond its edges.
inline RGBAImage FromQImage(const QImage& pixels)
{
    RGBAImage image(unsigned(pixels.width()), unsigned(pixels.height()));
    QVector<quint32> grid(Columns(image) * Rows(image), 0);
    for (int y = 0; y < pixels.height(); ++y)
        std::copy_n(reinterpret_cast<const quint32*>(pixels.constScanLine(y)), pixels.width(),
                    grid.data() + y * Columns(image));
    Write(image, grid);
    return image;
}

inline QImage ToQImage(const RGBAImage& image)
{
    return ToQImage(image, Read(image));
}

inline bool Inside(const RGBAImage& image, int index)
{
    return index % Columns(image) < image.GetWidth() && index / Columns(image) < image.GetHeight();
}
} // namespace TileGrid
