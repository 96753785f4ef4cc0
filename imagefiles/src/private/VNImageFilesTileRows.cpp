#include "VNImageFilesTileRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace VNImageFilesTileRows
{
void Read(const Image& image, int first, int last, uchar* out)
{
    constexpr int Side = 128;
    constexpr size_t TileRowBytes = size_t(Side) * 4;
    const size_t width = size_t(image.GetWidth());
    const size_t rowBytes = width * 4;
    const quint32 across = image.GetTilesAcross();
    std::vector<KLTileReadLock> locks(across);
    std::vector<const uchar*> tiles(across, nullptr);
    for (int y = first; y < last;)
    {
        const quint32 ty = quint32(y / Side);
        const int end = std::min(last, int(ty + 1) * Side);
        for (quint32 tx = 0; tx < across; ++tx)
        {
            locks[tx].Attach(image.GetTile(tx, ty)->constData());
            tiles[tx] = reinterpret_cast<const uchar*>(locks[tx].Data());
            if (!tiles[tx])
                throw std::bad_alloc();
        }
        for (; y < end; ++y, out += rowBytes)
        {
            const size_t line = size_t(y % Side) * TileRowBytes;
            for (quint32 tx = 0; tx < across; ++tx)
            {
                const size_t from = size_t(tx) * TileRowBytes;
                std::memcpy(out + from, tiles[tx] + line, std::min(TileRowBytes, rowBytes - from));
            }
        }
    }
}
} // namespace VNImageFilesTileRows
