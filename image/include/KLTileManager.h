#pragma once

#include "image_export.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QReadWriteLock>

#include <exception>
#include <memory>
#include <vector>

class KLManagedFile;
class KLSwapFilePrivate;
class KLTilePoolPrivate;

// The exceptions of the tile store. Each answers what() with its own WHATDATA;
// the common shape lives in this base so the five classes differ in name only.
template <class Derived>
class KLTMException : public std::exception
{
public:
    const char* what() const noexcept override { return Derived::WHATDATA; }
};

class IMAGE_EXPORT KLTMAlreadyFree : public KLTMException<KLTMAlreadyFree>
{
public:
    static const char* const WHATDATA;
    ~KLTMAlreadyFree() override;
};

class IMAGE_EXPORT KLTMBadInstance : public KLTMException<KLTMBadInstance>
{
public:
    static const char* const WHATDATA;
    ~KLTMBadInstance() override;
};

class IMAGE_EXPORT KLTMInvalidBlock : public KLTMException<KLTMInvalidBlock>
{
public:
    static const char* const WHATDATA;
    ~KLTMInvalidBlock() override;
};

class IMAGE_EXPORT KLTMSwapError : public KLTMException<KLTMSwapError>
{
public:
    static const char* const WHATDATA;
    ~KLTMSwapError() override;
};

class IMAGE_EXPORT KLTMSwapFileError : public KLTMException<KLTMSwapFileError>
{
public:
    static const char* const WHATDATA;
    ~KLTMSwapFileError() override;
};

// The process-wide store of 64 KB tiles: a fixed RAM pool, a fixed array of tile
// descriptors and a swap file that takes the image of a tile whose RAM block is
// given to another. A tile handle (void*) is the address of its descriptor; the
// pixel memory is valid only between GetMemory and the matching FreeMemory.
class IMAGE_EXPORT KLTileManager
{
public:
    struct MemoryInfo
    {
        qint64 totalBytes = 0;
        qint64 allocatedBytes = 0;
        qint64 swapFileSize = 0;
        qint64 swappedBytes = 0;
        qint64 ramPoolBytes = 0;
        qint64 ramUsedBytes = 0;
        qint64 tileSize = 0;
        qint64 maxTiles = 0;
        qint64 allocatedTiles = 0;
    };

    static void InitInstance(bool newSwapFile);
    static KLTileManager* Instance();
    static void ReleaseInstance();
    static MemoryInfo GetMemInfo();

    void* MakeTile();
    QList<void*> MakeTiles(unsigned n);
    void* GetMemory(void* tile, bool write);
    void FreeMemory(void* tile);
    void CleanUpTile(void* tile);
    void CleanUpTiles(const QList<void*>& tiles);
    void ReadMemory(void* tile, char* buffer);

    KLTileManager(const KLTileManager&) = delete;
    KLTileManager& operator=(const KLTileManager&) = delete;

private:
    // Tests build a store with a small pool through the private constructor.
    friend class KLTileManagerTestAccess;

    struct TileData;

    KLTileManager(bool newSwapFile, unsigned tileSize, unsigned ramTiles, unsigned maxTiles);
    ~KLTileManager();

    TileData* AllocTile();
    // Makes the next run of descriptors and puts it on the free list.
    void AllocateTileDescriptors();
    void MakeResident(TileData* tile);
    void AddToSwapList(TileData* tile);
    void RemoveFromSwapList(TileData* tile);
    // Under the swap mutex: the oldest unlocked tile that can be write-locked,
    // taken out of the swap list and left write-locked; null when none can.
    TileData* ChooseVictim();
    // Outside the swap mutex: writes the victim out when its slot is not up to
    // date and gives its block to tile; throws with the victim as before.
    void SwapBlock(TileData* victim, TileData* tile);
    void PushToSwap(TileData* tile);
    void PopFromSwap(TileData* tile);
    void Release(TileData* tile);

    const qint64 m_ramTiles;
    const qint64 m_maxTiles;
    const qint64 m_tileSize;
    std::unique_ptr<KLManagedFile> m_swapFile;
    std::vector<char*> m_freeBlocks; // the back is the front of the list
    qint64 m_swapListCount = 0;
    qint64 m_swappedTiles = 0;
    TileData* m_swapHead = nullptr;
    QMutex m_swapMutex;
    std::unique_ptr<KLTilePoolPrivate> m_pool;
    // Name, lock and removal of m_swapFile, and the positional transfers of its
    // slots, made on the calling thread.
    std::unique_ptr<KLSwapFilePrivate> m_swapFileEntry;
    qint64 m_allocatedTiles = 0;
    // The descriptors are made in runs as they are first needed, and never
    // move: descriptor i is entry i % DescriptorRun of run i / DescriptorRun.
    static constexpr qint64 DescriptorRun = 1024;
    std::vector<std::unique_ptr<TileData[]>> m_descriptors;
    std::vector<TileData*> m_freeDescriptors; // the back is the front of the list
    QMutex m_allocMutex;

    static KLTileManager* m_pInstance;
};
