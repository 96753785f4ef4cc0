#include "KLTileData.h"

#include "KLTileLock.h"
#include "KLTileManager.h"

#include <cstring>

KLTileData::KLTileData()
    : QSharedData()
    , m_tile(KLTileManager::Instance()->MakeTile())
{
}

KLTileData::KLTileData(const KLTileData& other)
    : QSharedData()
    , m_tile(KLTileManager::Instance()->MakeTile())
{
    try
    {
        // Source read first, then the new tile for writing; the guards give the
        // new tile back first, and both back if either access fails.
        KLTileReadLock source(&other);
        KLTileWriteLock target(this);
        const char* from = source.Data();
        std::memcpy(target.Data(), from, Bytes);
    }
    catch (...)
    {
        KLTileManager::Instance()->CleanUpTile(m_tile);
        throw;
    }
}

KLTileData::~KLTileData()
{
    KLTileManager::Instance()->CleanUpTile(m_tile);
}

char* KLTileData::GetMemory(bool write) const
{
    return static_cast<char*>(KLTileManager::Instance()->GetMemory(m_tile, write));
}

void KLTileData::FreeMemory() const
{
    KLTileManager::Instance()->FreeMemory(m_tile);
}
