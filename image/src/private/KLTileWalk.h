#pragma once
// The walk that every in-place pixel operation over a tiled image shares: tile
// rows top to bottom, each left to right; a tile shared with another image is
// detached first (copy-on-write), then taken for writing once and given back
// before the next, so an operation sees whole tiles of contiguous rows.

#include "KLImage"

// write(tile memory, columns, rows) for every tile; columns and rows are the part
// of the tile inside the image (the tile's rows are TW pixels apart whatever the
// columns).
template <class P, int TW, int TH, class Write>
void ForEachTileForWriting(KLImage<P, TW, TH>& image, Write write)
{
    for (quint32 ty = 0; ty < image.GetTilesDown(); ++ty)
    {
        typename KLImage<P, TW, TH>::Tile* slot = image.GetTileRow(ty);
        for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx, ++slot)
        {
            KLTileWriteLock lock(slot->data());
            P* pixels = reinterpret_cast<P*>(lock.Data());
            // A slot without a tile (an image whose first fill failed) has no
            // pixels to change.
            if (!pixels)
                continue;
            int columns = 0;
            int rows = 0;
            image.GetTileSize(ty, tx, columns, rows);
            write(pixels, columns, rows);
        }
    }
}
