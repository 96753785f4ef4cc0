/*
 * Pins a tile's memory on the first access rather than when the tile is set, and gives it back on
 * release, change of tile or destruction.
 */
#include "KLTileLock.h"

#include "KLLog.h"
#include "KLTileData.h"

KLTileLock::~KLTileLock()
{
    // A destructor must not throw; the store reports a misuse with an exception.
    try
    {
        Release();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("include\\KLImage");
    }
}

void KLTileLock::Release()
{
    // Cleared before FreeMemory, so that a throw there cannot lead to a second release.
    const KLTileData* tile = m_tile;
    const bool held = m_memory != nullptr;
    m_tile = nullptr;
    m_memory = nullptr;
    if (held)
        tile->FreeMemory();
}

char* KLTileLock::Access(bool write)
{
    if (!m_memory && m_tile)
        m_memory = m_tile->GetMemory(write);
    return m_memory;
}

void KLTileLock::Hold(const KLTileData* tile)
{
    if (tile == m_tile)
        return;
    Release();
    m_tile = tile;
}
