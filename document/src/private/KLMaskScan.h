#pragma once
// The tile walk that the selection scans share: tile rows top to bottom, tiles
// left to right, pixel rows and columns inside a tile, skipping the pixels of
// edge tiles that lie beyond the image. Each tile's memory is taken for
// reading once and given back before the next tile (also when visit throws).

#include "KLImage"
#include "KLPixelTypes.h"

// visit(x, y, alpha) returns true to stop; ScanMaskAlpha returns whether it did.
template <class Visit>
bool ScanMaskAlpha(const KLImage<KLRGBA32i, 128, 128>& mask, Visit visit)
{
    for (quint32 ty = 0; ty < mask.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < mask.GetTilesAcross(); ++tx)
        {
            int width = 0;
            int height = 0;
            mask.GetTileSize(ty, tx, width, height);
            KLTileReadLock lock(mask.GetTile(tx, ty)->constData());
            const KLRGBA32i* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
            if (!pixels)
                continue;
            for (int row = 0; row < height; ++row)
            {
                const KLRGBA32i* line = pixels + row * 128;
                for (int column = 0; column < width; ++column)
                {
                    if (visit(int(tx) * 128 + column, int(ty) * 128 + row, line[column].a))
                        return true;
                }
            }
        }
    }
    return false;
}
