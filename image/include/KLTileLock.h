#pragma once

#include "image_export.h"

class KLTileData;

// Scoped access to the bytes of one tile. The access is taken from the tile
// store on the first Data call and given back by Release, by Attach to another
// tile, or on destruction; a lock that never called Data gives back nothing.
// KLTileReadLock and KLTileWriteLock differ only in the access they ask for.
class IMAGE_EXPORT KLTileLock
{
public:
    KLTileLock(const KLTileLock&) = delete;
    KLTileLock& operator=(const KLTileLock&) = delete;

    void Release();

protected:
    explicit KLTileLock(const KLTileData* tile)
        : m_tile(tile)
    {
    }
    ~KLTileLock();

    char* Access(bool write);
    void Hold(const KLTileData* tile);

private:
    const KLTileData* m_tile;
    char* m_memory = nullptr;
};

class KLTileReadLock : public KLTileLock
{
public:
    explicit KLTileReadLock(const KLTileData* tile = nullptr)
        : KLTileLock(tile)
    {
    }

    // The tile's bytes, or null without a tile.
    const char* Data() { return Access(false); }
    void Attach(const KLTileData* tile) { Hold(tile); }
};

class KLTileWriteLock : public KLTileLock
{
public:
    explicit KLTileWriteLock(KLTileData* tile = nullptr)
        : KLTileLock(tile)
    {
    }

    // The tile's bytes, or null without a tile. Write only into a detached tile.
    char* Data() { return Access(true); }
    void Attach(KLTileData* tile) { Hold(tile); }
};
