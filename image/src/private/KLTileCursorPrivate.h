#pragma once
// Pixel access to a tiled image for walks that stay in a few tiles for a while
// (a flood fill's runs): the locks of the last tiles used stay held, one slot
// for each tile of a 4 x 4 block. A tile is read-locked while it is only read
// and is made exclusive (copy-on-write) and write-locked on its first write,
// so tiles that are only read stay shared.

#include "KLImage"

#include <new>

template <class P, int TW, int TH>
class KLTileCursorPrivate
{
public:
    explicit KLTileCursorPrivate(KLImage<P, TW, TH>& image)
        : m_image(image)
    {
    }

    KLTileCursorPrivate(const KLTileCursorPrivate&) = delete;
    KLTileCursorPrivate& operator=(const KLTileCursorPrivate&) = delete;

    // The pixels of the tile holding (x, y), rows TW pixels apart; valid
    // until the next Write into the same tile or the next call of a tile of
    // the same slot.
    const P* Read(int x, int y)
    {
        Slot& slot = Find(x, y);
        if (!slot.pixels)
        {
            slot.read.Attach(m_image.GetTile(slot.tx, slot.ty)->constData());
            slot.pixels = Checked(slot.read.Data());
        }
        return slot.pixels;
    }

    P* Write(int x, int y)
    {
        Slot& slot = Find(x, y);
        if (!slot.writable)
        {
            slot.read.Release();
            // data() detaches a tile shared with another slot or image.
            slot.write.Attach(m_image.GetTile(slot.tx, slot.ty)->data());
            slot.writable = Checked(slot.write.Data());
            slot.pixels = slot.writable;
        }
        return slot.writable;
    }

private:
    struct Slot
    {
        KLTileReadLock read;
        KLTileWriteLock write;
        const P* pixels = nullptr;
        P* writable = nullptr;
        quint32 tx = 0;
        quint32 ty = 0;
    };

    // A slot without a tile is what a failed allocation of the image leaves.
    template <class Bytes>
    static auto Checked(Bytes* bytes)
    {
        if (!bytes)
            throw std::bad_alloc();
        using Pixel = std::conditional_t<std::is_const<Bytes>::value, const P, P>;
        return reinterpret_cast<Pixel*>(bytes);
    }

    Slot& Find(int x, int y)
    {
        const quint32 tx = quint32(x) / TW;
        const quint32 ty = quint32(y) / TH;
        Slot& slot = m_slots[(tx & 3) + 4 * (ty & 3)];
        if (slot.tx != tx || slot.ty != ty)
        {
            slot.read.Release();
            slot.write.Release();
            slot.pixels = nullptr;
            slot.writable = nullptr;
            slot.tx = tx;
            slot.ty = ty;
        }
        return slot;
    }

    KLImage<P, TW, TH>& m_image;
    Slot m_slots[16];
};
