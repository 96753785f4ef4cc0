#pragma once
// Read access to the tiles of a source image for samplers that wander over it:
// the read locks of the last tiles used stay held (one slot for each tile of a
// 4 x 4 block, so a neighbourhood of tiles is held at once), and a read looks
// up its tile's slot instead of taking a lock.

#include "KLImage"

#include <new>

template <class P, int TW, int TH>
class KLSourceTilesPrivate
{
public:
    explicit KLSourceTilesPrivate(const KLImage<P, TW, TH>& source)
        : m_source(source)
    {
    }

    // The pixels of tile (tx, ty), which must lie in the image's grid.
    const P* Tile(quint32 tx, quint32 ty)
    {
        Slot& slot = m_slots[(tx & 3) + 4 * (ty & 3)];
        if (!slot.pixels || slot.tx != tx || slot.ty != ty)
        {
            slot.lock.Attach(m_source.GetTile(tx, ty)->constData());
            slot.pixels = reinterpret_cast<const P*>(slot.lock.Data());
            // A slot without a tile is what a failed allocation of the image leaves.
            if (!slot.pixels)
                throw std::bad_alloc();
            slot.tx = tx;
            slot.ty = ty;
        }
        return slot.pixels;
    }

    // (x, y) inside the image.
    const P& At(int x, int y) { return Tile(quint32(x) / TW, quint32(y) / TH)[(y % TH) * TW + x % TW]; }

    int Width() const { return m_source.GetWidth(); }
    int Height() const { return m_source.GetHeight(); }

private:
    struct Slot
    {
        KLTileReadLock lock;
        const P* pixels = nullptr;
        quint32 tx = 0;
        quint32 ty = 0;
    };

    const KLImage<P, TW, TH>& m_source;
    Slot m_slots[16];
};
