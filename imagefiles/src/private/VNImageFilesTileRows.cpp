#include "VNImageFilesTileRows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VNImageFilesTileRows
{
void Read(const Image& image, int first, int last, uchar* out)
{
    constexpr int Side = 128;
    constexpr size_t TileRowBytes = size_t(Side) * 4;
    // The tiles one call pins at once. Every pool thread may be copying a
    // strip, and the tile store has a fixed number of RAM blocks: pinning a
    // whole row of tiles of a wide picture on each of many threads would
    // leave none to swap into. A group of this many tiles is still a wide
    // run of bytes for every row copied.
    constexpr quint32 GroupTiles = 8;
    const size_t width = size_t(image.GetWidth());
    const size_t rowBytes = width * 4;
    const quint32 across = image.GetTilesAcross();
    KLTileReadLock locks[GroupTiles];
    const uchar* tiles[GroupTiles] = {};
    for (int y = first; y < last;)
    {
        const quint32 ty = quint32(y / Side);
        const int end = std::min(last, int(ty + 1) * Side);
        for (quint32 group = 0; group < across; group += GroupTiles)
        {
            const quint32 count = std::min(GroupTiles, across - group);
            for (quint32 i = 0; i < count; ++i)
            {
                locks[i].Attach(image.GetTile(group + i, ty)->constData());
                tiles[i] = reinterpret_cast<const uchar*>(locks[i].Data());
                if (!tiles[i])
                    throw std::bad_alloc();
            }
            uchar* row = out;
            for (int line = y; line < end; ++line, row += rowBytes)
            {
                const size_t offset = size_t(line % Side) * TileRowBytes;
                for (quint32 i = 0; i < count; ++i)
                {
                    const size_t from = size_t(group + i) * TileRowBytes;
                    std::memcpy(row + from, tiles[i] + offset, std::min(TileRowBytes, rowBytes - from));
                }
            }
            for (quint32 i = 0; i < count; ++i)
                locks[i].Release();
        }
        out += size_t(end - y) * rowBytes;
        y = end;
    }
}
} // namespace VNImageFilesTileRows
