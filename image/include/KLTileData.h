#pragma once

#include "image_export.h"

#include <QtCore/QSharedData>

// The counted handle of one tile of the tile store, held by the slots of tiled
// images through QSharedDataPointer. Copying a handle (what a detaching slot
// does) makes a new tile with the same 64 KB; destroying it gives the tile back.
class IMAGE_EXPORT KLTileData : public QSharedData
{
public:
    static constexpr int Bytes = 65536;

    KLTileData();
    KLTileData(const KLTileData& other);
    ~KLTileData();
    KLTileData& operator=(const KLTileData&) = delete;

    // Forward to KLTileManager::GetMemory and KLTileManager::FreeMemory.
    char* GetMemory(bool write) const;
    void FreeMemory() const;

private:
    void* m_tile;
};
