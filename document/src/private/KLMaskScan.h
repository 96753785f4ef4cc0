#pragma once
// The tile walk that the selection scans share: tile rows top to bottom, tiles
// left to right, pixel rows and columns inside a tile, skipping the pixels of
// edge tiles that lie beyond the image (and, for the clipped walk, beyond the
// clip rectangle). Each tile's memory is taken once and given back before the
// next tile (also when visit throws). A tile without storage reads as
// transparent pixels.

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLTileLock.h"

#include <QtCore/QRect>

#include <algorithm>

// visit(x, y, pixel) returns true to stop; ScanPixels returns whether it did.
// Only the pixels inside clip (image coordinates) are visited.
template <class Visit>
bool ScanPixels(const KLImage<KLRGBA32i, 128, 128>& image, const QRect& clip, Visit visit)
{
    const QRect area = clip & image.GetRect();
    if (area.isEmpty())
        return false;
    const KLRGBA32i transparent;
    for (int ty = area.top() / 128; ty <= area.bottom() / 128; ++ty)
    {
        for (int tx = area.left() / 128; tx <= area.right() / 128; ++tx)
        {
            const QRect tile = QRect(tx * 128, ty * 128, 128, 128) & area;
            KLTileReadLock lock(image.GetTile(quint32(tx), quint32(ty))->constData());
            const KLRGBA32i* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
            for (int y = tile.top(); y <= tile.bottom(); ++y)
            {
                const KLRGBA32i* line = pixels ? pixels + (y - ty * 128) * 128 : nullptr;
                for (int x = tile.left(); x <= tile.right(); ++x)
                {
                    if (visit(x, y, line ? line[x - tx * 128] : transparent))
                        return true;
                }
            }
        }
    }
    return false;
}

// visit(x, y, alpha) returns true to stop; ScanMaskAlpha returns whether it did.
template <class Visit>
bool ScanMaskAlpha(const KLImage<KLRGBA32i, 128, 128>& mask, Visit visit)
{
    return ScanPixels(mask, mask.GetRect(),
                      [&](int x, int y, const KLRGBA32i& pixel) { return visit(x, y, quint8(pixel.a)); });
}

// The bounding rectangle of the pixels inside clip for which qualifies(pixel)
// holds; the null rectangle when none does.
template <class Qualifies>
QRect BoundPixels(const KLImage<KLRGBA32i, 128, 128>& image, const QRect& clip, Qualifies qualifies)
{
    int left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    ScanPixels(image, clip, [&](int x, int y, const KLRGBA32i& pixel) {
        if (qualifies(pixel))
        {
            if (!any)
            {
                left = right = x;
                top = bottom = y;
                any = true;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        return false;
    });
    return any ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}
