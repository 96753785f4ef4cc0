#include "VNImageFilesTileRows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr int TileRowsSide = 128;
constexpr size_t TileRowsRowBytes = size_t(TileRowsSide) * 4;
// The tiles one call pins at once. Every pool thread may be copying a strip,
// and the tile store has a fixed number of RAM blocks: pinning a whole row of
// tiles of a wide picture on each of many threads would leave none to swap
// into. A group of this many tiles is still a wide run of bytes for every row
// copied.
constexpr quint32 TileRowsGroup = 8;

// The group of a tile row a call starts at. Strips of one tile row share its
// tiles and run at once on the pool: were they all to start at the first
// group, the first to lock a tile would bring it back from the swap file
// while the others queue on it, and so on along the row, one transfer at a
// time. Starting each call at the group its first row's place in the tile row
// gives, concurrent strips bring different tiles back at once and then find
// the others already in.
quint32 TileRowsFirstGroup(int first, quint32 groups)
{
    return quint32(first % TileRowsSide) * groups / quint32(TileRowsSide);
}

// Rows first .. last - 1 through the tiles' bytes, a group of tiles at a
// time: bytes(tx, ty, lock) locks tile (tx, ty) and gives its bytes, and
// copy(row bytes, tile bytes, count) copies count bytes of one row.
template <class Lock, class TileBytes, class RowBytes, class Bytes, class Copy>
void TileRowsCopy(quint32 across, size_t width, int first, int last, RowBytes rows, const Bytes& bytes,
              const Copy& copy)
{
    const size_t rowBytes = width * 4;
    const quint32 groups = (across + TileRowsGroup - 1) / TileRowsGroup;
    const quint32 start = TileRowsFirstGroup(first, groups);
    Lock locks[TileRowsGroup];
    TileBytes tiles[TileRowsGroup] = {};
    for (int y = first; y < last;)
    {
        const quint32 ty = quint32(y / TileRowsSide);
        const int end = std::min(last, int(ty + 1) * TileRowsSide);
        for (quint32 step = 0; step < groups; ++step)
        {
            const quint32 group = (start + step) % groups * TileRowsGroup;
            const quint32 count = std::min(TileRowsGroup, across - group);
            for (quint32 i = 0; i < count; ++i)
            {
                tiles[i] = bytes(group + i, ty, locks[i]);
                if (!tiles[i])
                    throw std::bad_alloc();
            }
            RowBytes row = rows;
            for (int line = y; line < end; ++line, row += rowBytes)
            {
                const size_t offset = size_t(line % TileRowsSide) * TileRowsRowBytes;
                for (quint32 i = 0; i < count; ++i)
                {
                    const size_t from = size_t(group + i) * TileRowsRowBytes;
                    copy(row + from, tiles[i] + offset, std::min(TileRowsRowBytes, rowBytes - from));
                }
            }
            for (quint32 i = 0; i < count; ++i)
                locks[i].Release();
        }
        rows += size_t(end - y) * rowBytes;
        y = end;
    }
}
} // namespace

namespace VNImageFilesTileRows
{
void Read(const Image& image, int first, int last, uchar* out)
{
    TileRowsCopy<KLTileReadLock, const uchar*>(
        image.GetTilesAcross(), size_t(image.GetWidth()), first, last, out,
        [&image](quint32 tx, quint32 ty, KLTileReadLock& lock) {
            lock.Attach(image.GetTile(tx, ty)->constData());
            return reinterpret_cast<const uchar*>(lock.Data());
        },
        [](uchar* row, const uchar* tile, size_t count) { std::memcpy(row, tile, count); });
}

void Write(Image& image, int first, int last, const uchar* in)
{
    TileRowsCopy<KLTileWriteLock, uchar*>(
        image.GetTilesAcross(), size_t(image.GetWidth()), first, last, in,
        [&image](quint32 tx, quint32 ty, KLTileWriteLock& lock) {
            lock.Attach(image.GetTile(tx, ty)->data());
            return reinterpret_cast<uchar*>(lock.Data());
        },
        [](const uchar* row, uchar* tile, size_t count) { std::memcpy(tile, row, count); });
}
} // namespace VNImageFilesTileRows
