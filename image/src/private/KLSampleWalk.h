#pragma once
// Drawing samples into a destination: every destination pixel of an area is
// offered to a sampler, row by row within each tile of a tiled destination and
// row by row in a QImage. The sampler answers
//     bool Sample(int x, int y, Pixel& value)
// with true and the value to write, or false to leave the pixel as it is.
// A destination tile is made exclusive (copy-on-write) and locked for writing
// only when its first sample arrives, and then once; tiles that receive no
// sample stay shared and untouched.

#include "KLImage"

#include <QtGui/QImage>

#include <new>

namespace KLSampleWalk
{
// One destination tile; the area is inside the tile.
template <class P, int TW, int TH, class Sampler>
void DrawTileSamples(QSharedDataPointer<KLTileData>& slot, const QPoint& origin, const QRect& area, Sampler& sampler)
{
    KLTileWriteLock lock;
    P* pixels = nullptr;
    P value;
    for (int y = area.top(); y <= area.bottom(); ++y)
    {
        for (int x = area.left(); x <= area.right(); ++x)
        {
            if (!sampler.Sample(x, y, value))
                continue;
            if (!pixels)
            {
                lock.Attach(slot.data());
                pixels = reinterpret_cast<P*>(lock.Data());
                // A slot without a tile has no pixels to write.
                if (!pixels)
                    return;
            }
            pixels[(y - origin.y()) * TW + (x - origin.x())] = value;
        }
    }
}

template <class P, int TW, int TH, class Sampler>
void DrawSamples(KLImage<P, TW, TH>& destination, const QRect& area, Sampler& sampler)
{
    const QRect inside = area & destination.GetRect();
    if (inside.isEmpty())
        return;
    for (int ty = inside.top() / TH; ty <= inside.bottom() / TH; ++ty)
    {
        for (int tx = inside.left() / TW; tx <= inside.right() / TW; ++tx)
        {
            const QPoint origin(tx * TW, ty * TH);
            DrawTileSamples<P, TW, TH>(*destination.GetTile(quint32(tx), quint32(ty)), origin,
                                       inside & QRect(origin, QSize(TW, TH)), sampler);
        }
    }
}

// A Format_ARGB32 destination; it is detached only when its first sample arrives.
template <class Sampler>
void DrawSamples(QImage& destination, const QRect& area, Sampler& sampler)
{
    const QRect inside = area & destination.rect();
    uchar* bits = nullptr;
    const qint64 bytesPerLine = destination.bytesPerLine();
    KLRGBA32i value;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
    {
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            if (!sampler.Sample(x, y, value))
                continue;
            if (!bits)
            {
                // Detaching a shared QImage may fail for want of memory.
                bits = destination.bits();
                if (!bits)
                    throw std::bad_alloc();
            }
            reinterpret_cast<KLRGBA32i*>(bits + y * bytesPerLine)[x] = value;
        }
    }
}
} // namespace KLSampleWalk
