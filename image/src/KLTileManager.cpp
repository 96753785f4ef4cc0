#include "KLTileManager.h"

#include "KLFileIOManager.h"
#include "KLLog.h"
#include "KLManagedFile.h"
#include "KLSwapFilePrivate.h"
#include "KLPrivateFolder.h"
#include "KLTilePoolPrivate.h"

#include <QThreadPool>

#include <cstring>
#include <new>

namespace
{
const char* const kSourcePath = "src\\KLTileManager";
} // namespace

const char* const KLTMAlreadyFree::WHATDATA = "Tile already free.";
const char* const KLTMBadInstance::WHATDATA = "Tile manager instance doesn't exist.";
const char* const KLTMInvalidBlock::WHATDATA = "Invalid tile pointer.";
const char* const KLTMSwapError::WHATDATA = "Nothing to swap.";
const char* const KLTMSwapFileError::WHATDATA = "Can't create swap file.";

KLTMAlreadyFree::~KLTMAlreadyFree() = default;
KLTMBadInstance::~KLTMBadInstance() = default;
KLTMInvalidBlock::~KLTMInvalidBlock() = default;
KLTMSwapError::~KLTMSwapError() = default;
KLTMSwapFileError::~KLTMSwapFileError() = default;

// One descriptor. lockCount and the residency decision are guarded by mutex;
// memory and inSwapFile change only under the store's swap mutex, and while
// the tile is pinned (lockCount above 0) nobody changes them. written says
// that the block may differ from the tile's swap slot: it is set under the
// tile's write lock and cleared when block and slot are made equal, so an
// eviction needs no write for a tile that was only read since.
//
// The slot of a tile is read and written without the swap mutex: a read back
// holds the tile's lock and mutex, an eviction's write holds the tile's
// write lock with the tile out of the swap list, and ReadMemory holds its read
// lock; so a slot is never written while it is read, and different tiles'
// slots move at once on their callers' threads.
struct KLTileManager::TileData
{
    char* memory = nullptr;
    QMutex mutex;
    QReadWriteLock lock;
    TileData* next = nullptr;
    TileData* prev = nullptr;
    qint64 swapOffset = 0;
    int lockCount = 0;
    int inSwapFile = 0;
    bool written = false;
};

KLTileManager* KLTileManager::m_pInstance = nullptr;

void KLTileManager::InitInstance(bool newSwapFile)
{
    if (!m_pInstance)
        m_pInstance = new KLTileManager(newSwapFile, 65536, 5000, 100000);
}

KLTileManager* KLTileManager::Instance()
{
    return m_pInstance;
}

void KLTileManager::ReleaseInstance()
{
    // A finished pool task can still be destroying its copies of tiles after
    // its result was reported; the store must outlive them.
    QThreadPool::globalInstance()->waitForDone();
    delete m_pInstance;
    m_pInstance = nullptr;
}

KLTileManager::MemoryInfo KLTileManager::GetMemInfo()
{
    KLTileManager* store = m_pInstance;
    if (!store)
        throw KLTMBadInstance();
    MemoryInfo info;
    if (store->m_swapMutex.tryLock())
    {
        info.tileSize = store->m_tileSize;
        info.maxTiles = store->m_maxTiles;
        if (store->m_allocMutex.tryLock())
        {
            info.allocatedTiles = store->m_allocatedTiles;
            info.allocatedBytes = info.allocatedTiles * info.tileSize;
            store->m_allocMutex.unlock();
        }
        info.swapFileSize = store->m_swapFileEntry->Size();
        info.ramPoolBytes = store->m_ramTiles * store->m_tileSize;
        info.ramUsedBytes = info.ramPoolBytes - qint64(store->m_freeBlocks.size()) * store->m_tileSize;
        info.swappedBytes = store->m_swappedTiles * store->m_tileSize;
        store->m_swapMutex.unlock();
    }
    info.totalBytes = info.maxTiles * info.tileSize;
    return info;
}

KLTileManager::KLTileManager(bool newSwapFile, unsigned tileSize, unsigned ramTiles, unsigned maxTiles)
    : m_ramTiles(ramTiles)
    , m_maxTiles(maxTiles)
    , m_tileSize(tileSize)
    , m_swapFile(new KLManagedFile(KLManagedFile::AboveNormal))
    , m_swapFileEntry(new KLSwapFilePrivate)
{
    m_pool.reset(new KLTilePoolPrivate(m_ramTiles * m_tileSize));

    const QString folder = KLPrivateFolder::PrepareTemporary(KLFileIOManager::GetTemporaryPath());
    if (folder.isEmpty() || !m_swapFileEntry->Open(folder, newSwapFile, m_swapFile.get()))
        throw KLTMSwapFileError();

    // Free blocks are taken from the back of their list: filled in reverse so
    // that block 0 goes first.
    m_freeBlocks.reserve(size_t(m_ramTiles));
    for (qint64 j = m_ramTiles - 1; j >= 0; --j)
        m_freeBlocks.push_back(m_pool->Base() + j * m_tileSize);
}

KLTileManager::~KLTileManager()
{
    KL_LOG_ERROR(kSourcePath, QStringLiteral("Destroy"));
    const qint64 lostTiles = m_allocatedTiles;
    m_descriptors.clear();
    KL_LOG_ERROR(kSourcePath, QStringLiteral("Tile manager:lost memory blocks = %1").arg(lostTiles));
    m_pool.reset();
    m_swapFile->close();
    m_swapFileEntry.reset();
    KL_LOG_ERROR(kSourcePath, QStringLiteral("Destroyed"));
}

void KLTileManager::AllocateTileDescriptors()
{
    const qint64 first = qint64(m_descriptors.size()) * DescriptorRun;
    const qint64 count = qMin<qint64>(DescriptorRun, m_maxTiles - first);
    std::unique_ptr<TileData[]> made(new TileData[size_t(count)]);
    // Every descriptor made may be free at once: a release never grows the list.
    m_freeDescriptors.reserve(size_t(first + count));
    m_descriptors.push_back(std::move(made));
    TileData* const run = m_descriptors.back().get();
    // Filled in reverse, so that the run's first descriptor goes first.
    for (qint64 i = count - 1; i >= 0; --i)
    {
        run[i].swapOffset = (first + i) * m_tileSize;
        m_freeDescriptors.push_back(&run[i]);
    }
}

KLTileManager::TileData* KLTileManager::AllocTile()
{
    // Called below the maximum: with no free descriptor, one is yet to be made.
    if (m_freeDescriptors.empty())
        AllocateTileDescriptors();
    TileData* tile = m_freeDescriptors.back();
    m_freeDescriptors.pop_back();
    ++m_allocatedTiles;
    return tile;
}

void* KLTileManager::MakeTile()
{
    QMutexLocker allocLocker(&m_allocMutex);
    if (m_allocatedTiles >= m_maxTiles)
        throw std::bad_alloc();
    return AllocTile();
}

QList<void*> KLTileManager::MakeTiles(unsigned n)
{
    QMutexLocker allocLocker(&m_allocMutex);
    // One descriptor always stays free.
    if (qint64(n) >= m_maxTiles - m_allocatedTiles)
        throw std::bad_alloc();
    QList<void*> tiles;
    tiles.reserve(int(n));
    for (unsigned i = 0; i < n; ++i)
        tiles.append(AllocTile());
    return tiles;
}

void* KLTileManager::GetMemory(void* tile, bool write)
{
    if (!tile)
        throw KLTMInvalidBlock();
    TileData* data = static_cast<TileData*>(tile);
    if (write)
        data->lock.lockForWrite();
    else
        data->lock.lockForRead();
    QMutexLocker tileLocker(&data->mutex);
    if (data->lockCount == 0)
    {
        try
        {
            MakeResident(data);
        }
        catch (...)
        {
            tileLocker.unlock();
            data->lock.unlock();
            throw;
        }
    }
    ++data->lockCount;
    if (write)
        data->written = true;
    return data->memory;
}

// Pins an unpinned tile and gives it a RAM block, evicting the oldest unlocked
// tile when the pool is full and reading the tile's image back when it has
// one in the swap file. On failure the tile is as before the call. The swap
// mutex is held only to take a block or a victim, never over a transfer, so
// that threads reading back or evicting other tiles do not queue behind it.
void KLTileManager::MakeResident(TileData* tile)
{
    TileData* victim = nullptr;
    {
        QMutexLocker swapLocker(&m_swapMutex);
        RemoveFromSwapList(tile);
        if (tile->memory)
            return;
        if (!m_freeBlocks.empty())
        {
            tile->memory = m_freeBlocks.back();
            m_freeBlocks.pop_back();
        }
        else if (!(victim = ChooseVictim()))
            throw KLTMSwapError();
    }
    if (victim)
        SwapBlock(victim, tile);
    if (!tile->inSwapFile)
        return;
    try
    {
        PopFromSwap(tile);
        tile->written = false;
    }
    catch (...)
    {
        // The block goes back; the tile keeps its image in the swap file.
        QMutexLocker swapLocker(&m_swapMutex);
        m_freeBlocks.push_back(tile->memory);
        tile->memory = nullptr;
        throw;
    }
}

void KLTileManager::FreeMemory(void* tile)
{
    if (!tile)
        return;
    TileData* data = static_cast<TileData*>(tile);
    QMutexLocker tileLocker(&data->mutex);
    if (data->lockCount == 0)
    {
        // Nothing is held: the pixel lock belongs to nobody here and stays untouched.
        tileLocker.unlock();
        KL_LOG_ERROR(kSourcePath, QStringLiteral("Resource is already free. Programm will be aborted."));
        throw 0;
    }
    // The pixel lock goes first, so that a tile never enters the swap list while
    // its lock is still held (SwapBlock would have to skip it).
    data->lock.unlock();
    if (--data->lockCount == 0 && data->memory)
    {
        QMutexLocker swapLocker(&m_swapMutex);
        AddToSwapList(data);
    }
}

void KLTileManager::CleanUpTile(void* tile)
{
    Release(static_cast<TileData*>(tile));
}

void KLTileManager::CleanUpTiles(const QList<void*>& tiles)
{
    for (void* tile : tiles)
        Release(static_cast<TileData*>(tile));
}

void KLTileManager::ReadMemory(void* tile, char* buffer)
{
    if (!tile)
        return;
    TileData* data = static_cast<TileData*>(tile);
    QReadLocker tileLocker(&data->lock);
    // Under the read lock only another reader's GetMemory may give the tile a
    // block, and it does so under the tile's mutex.
    char* memory;
    {
        QMutexLocker mutexLocker(&data->mutex);
        memory = data->memory;
    }
    if (memory)
    {
        std::memcpy(buffer, memory, size_t(m_tileSize));
        return;
    }
    if (m_swapFileEntry->Read(buffer, m_tileSize, data->swapOffset) != m_tileSize)
        throw KLTMSwapError();
}

void KLTileManager::AddToSwapList(TileData* tile)
{
    if (tile->next || tile->prev)
        return;
    if (!m_swapHead)
    {
        tile->next = tile;
        tile->prev = tile;
    }
    else
    {
        TileData* oldest = m_swapHead->next;
        tile->prev = m_swapHead;
        tile->next = oldest;
        m_swapHead->next = tile;
        oldest->prev = tile;
    }
    m_swapHead = tile;
    ++m_swapListCount;
}

void KLTileManager::RemoveFromSwapList(TileData* tile)
{
    if (!tile->next || !tile->prev)
        return;
    if (m_swapHead == tile)
        m_swapHead = tile->next;
    tile->prev->next = tile->next;
    tile->next->prev = tile->prev;
    if (m_swapHead == tile)
        m_swapHead = nullptr;
    tile->next = nullptr;
    tile->prev = nullptr;
    --m_swapListCount;
}

KLTileManager::TileData* KLTileManager::ChooseVictim()
{
    if (!m_swapHead)
        return nullptr;
    TileData* const first = m_swapHead->next;
    TileData* victim = first;
    while (!victim->lock.tryLockForWrite())
    {
        m_swapHead = victim; // the skipped candidate counts as the newest
        victim = victim->next;
        if (victim == first)
            return nullptr;
    }
    RemoveFromSwapList(victim);
    return victim;
}

void KLTileManager::SwapBlock(TileData* victim, TileData* tile)
{
    // Nobody reaches the victim meanwhile: it is write-locked and out of the
    // swap list. The slot already holds what a tile only read since its last
    // swap has.
    try
    {
        if (victim->written || !victim->inSwapFile)
            PushToSwap(victim);
    }
    catch (...)
    {
        // The victim keeps its block and goes back to the list.
        {
            QMutexLocker swapLocker(&m_swapMutex);
            AddToSwapList(victim);
        }
        victim->lock.unlock();
        throw;
    }
    {
        QMutexLocker swapLocker(&m_swapMutex);
        tile->memory = victim->memory;
        victim->memory = nullptr;
        victim->written = false;
        if (!victim->inSwapFile)
        {
            victim->inSwapFile = 1;
            ++m_swappedTiles;
        }
    }
    victim->lock.unlock();
}

void KLTileManager::PushToSwap(TileData* tile)
{
    if (m_swapFileEntry->Write(tile->memory, m_tileSize, tile->swapOffset) != m_tileSize)
        throw KLTMSwapError();
}

void KLTileManager::PopFromSwap(TileData* tile)
{
    if (m_swapFileEntry->Read(tile->memory, m_tileSize, tile->swapOffset) != m_tileSize)
        throw KLTMSwapError();
}

void KLTileManager::Release(TileData* tile)
{
    tile->lock.lockForWrite();
    {
        QMutexLocker tileLocker(&tile->mutex);
        {
            QMutexLocker swapLocker(&m_swapMutex);
            if (tile->memory)
            {
                m_freeBlocks.push_back(tile->memory);
                tile->memory = nullptr;
            }
            if (tile->inSwapFile)
            {
                tile->inSwapFile = 0;
                --m_swappedTiles;
            }
            RemoveFromSwapList(tile);
        }
        QMutexLocker allocLocker(&m_allocMutex);
        m_freeDescriptors.push_back(tile);
        --m_allocatedTiles;
    }
    tile->lock.unlock();
}
