#pragma once

#include "KLTileManager.h"

// The tests' way into the tile store: a store with a pool and a descriptor
// count of the test's choosing (the public one is always 5000 and 100000), and
// the swap mutex, to show what GetMemInfo does while it is busy.
class KLTileManagerTestAccess
{
public:
    static void InitInstance(bool newSwapFile, unsigned ramTiles, unsigned maxTiles)
    {
        if (!KLTileManager::m_pInstance)
            KLTileManager::m_pInstance = new KLTileManager(newSwapFile, 65536, ramTiles, maxTiles);
    }

    static QMutex& SwapMutex() { return KLTileManager::Instance()->m_swapMutex; }
};
