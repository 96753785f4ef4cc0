#pragma once
// Uncompresses the packed tiles of one image on the global pool while its
// reader is still reading the rest: the reader hands the tiles in, in the
// grid's order, as they arrive, and whoever wants the pixels waits only for
// what is left. Tiles no one waited for are dropped with the object: work not
// begun is skipped, and the destructor waits for work that runs.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>

#include <QtCore/QMutex>

#include <atomic>
#include <exception>
#include <vector>

class KLTileUnpacking
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLTileUnpacking(size_t count);
    ~KLTileUnpacking();
    KLTileUnpacking(const KLTileUnpacking&) = delete;
    KLTileUnpacking& operator=(const KLTileUnpacking&) = delete;

    // The next tiles of the grid, each as qCompress made it. They may point
    // into the memory of keep, which is held until they are uncompressed.
    void Add(std::vector<QByteArray> tiles, const std::vector<QByteArray>& keep);
    // Waits for every tile handed in and gives them in the grid's order;
    // false when fewer tiles than the grid's were handed in or one did not
    // uncompress to exactly one tile. What a job threw (no memory, a tile
    // store that cannot swap) is thrown here. Every later call answers the
    // same.
    bool Finish(std::vector<Image::Tile>& tiles);

private:
    void Unpack(size_t first, const std::vector<QByteArray>& tiles);
    void UnpackTiles(size_t first, const std::vector<QByteArray>& tiles);
    void WaitAll();

    std::vector<Image::Tile> m_tiles;
    size_t m_added = 0;
    std::vector<QFuture<void>> m_jobs;
    std::atomic<bool> m_damaged{false};
    std::atomic<bool> m_dropped{false};
    QMutex m_thrownLock;
    std::exception_ptr m_thrown;
};
