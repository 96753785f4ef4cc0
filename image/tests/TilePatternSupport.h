#pragma once

#include "KLTileData.h"

#include <QtCore/QtGlobal>

// Tile contents that no other seed repeats: word k of the tile for a seed is
// seed * words + k, so a tile read back from memory or from the swap file
// shows which write it came from.
namespace TilePattern
{
constexpr int kWords = KLTileData::Bytes / 4;

inline void FillPattern(void* tile, quint32 seed)
{
    quint32* words = static_cast<quint32*>(tile);
    for (int k = 0; k < kWords; ++k)
        words[k] = seed * kWords + quint32(k);
}

inline bool HasPattern(const void* tile, quint32 seed)
{
    const quint32* words = static_cast<const quint32*>(tile);
    for (int k = 0; k < kWords; ++k)
    {
        if (words[k] != seed * kWords + quint32(k))
            return false;
    }
    return true;
}
} // namespace TilePattern
