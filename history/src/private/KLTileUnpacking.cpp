#include "KLTileUnpacking.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cstring>

namespace
{
// Tiles per job: a few megabytes of pixels, so the pool's threads share even
// a small image while a job's overhead stays small beside the work.
constexpr size_t kTilesPerJob = 16;
} // namespace

KLTileUnpacking::KLTileUnpacking(size_t count)
    : m_tiles(count)
{
}

KLTileUnpacking::~KLTileUnpacking()
{
    m_dropped = true;
    WaitAll();
}

void KLTileUnpacking::Add(std::vector<QByteArray> tiles, const std::vector<QByteArray>& keep)
{
    for (size_t at = 0; at < tiles.size(); at += kTilesPerJob)
    {
        const size_t first = m_added + at;
        if (first >= m_tiles.size())
        {
            m_damaged = true;
            break;
        }
        std::vector<QByteArray> part(tiles.begin() + long(at),
                                     tiles.begin() + long(std::min(tiles.size(), at + kTilesPerJob)));
        // keep rides along so that the bytes stay valid until the job ends.
        const auto job = [this, first, part = std::move(part), keep] { Unpack(first, part); };
        m_jobs.push_back(QtConcurrent::run(QThreadPool::globalInstance(), job));
    }
    m_added += tiles.size();
}

bool KLTileUnpacking::Finish(std::vector<Image::Tile>& tiles)
{
    WaitAll();
    {
        QMutexLocker locker(&m_thrownLock);
        if (m_thrown)
            std::rethrow_exception(m_thrown);
    }
    if (m_damaged || m_added != m_tiles.size())
        return false;
    tiles = m_tiles;
    return true;
}

void KLTileUnpacking::Unpack(size_t first, const std::vector<QByteArray>& tiles)
{
    // Kept for Finish: a job never throws into the pool, and the waiting
    // destructor never sees an exception.
    try
    {
        UnpackTiles(first, tiles);
    }
    catch (...)
    {
        m_damaged = true;
        QMutexLocker locker(&m_thrownLock);
        if (!m_thrown)
            m_thrown = std::current_exception();
    }
}

void KLTileUnpacking::UnpackTiles(size_t first, const std::vector<QByteArray>& tiles)
{
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (m_dropped.load(std::memory_order_relaxed) || m_damaged.load(std::memory_order_relaxed))
            return;
        const QByteArray bytes = qUncompress(tiles[i]);
        if (bytes.size() != KLTileData::Bytes)
        {
            m_damaged = true;
            return;
        }
        // A tile of its own; every job writes only its own slots.
        Image::Tile fresh(new KLTileData);
        {
            KLTileWriteLock lock(fresh.data());
            std::memcpy(lock.Data(), bytes.constData(), size_t(KLTileData::Bytes));
        }
        m_tiles[first + i] = fresh;
    }
}

void KLTileUnpacking::WaitAll()
{
    // A job the pool has not begun runs here on the waiting thread, so the
    // wait never depends on a free pool thread.
    for (QFuture<void>& job : m_jobs)
        job.waitForFinished();
    m_jobs.clear();
}
