/*
 * A row or column call checks only its starting point, then MoveRow or MoveColumn cuts the run at
 * tile borders and hands each piece to Transfer, which copies it under that tile's lock. The same
 * walk serves both directions: a const image with a char buffer selects the reading Transfer, a
 * mutable image with a const buffer the writing one. GetTiles and SetTiles assign tile handles
 * instead of pixels. Single pixel access, Clone and Copy run inside LogAndThrowOn, so their
 * exceptions are logged and still reach the caller.
 */
#pragma once
// The pixel access and whole-image members of KLImage (declared in KLImage,
// which includes this header at its end): runs of pixels along rows and
// columns, single pixels, and copies of whole images or parts of them that
// move tiles rather than pixels where they can.
//
// The row and column members move raw bytes and hide the tile grid: a run may
// cross any number of tiles, each held only while its part is moved. A run
// goes on into the hidden pixels beyond the image's right (bottom) edge and
// stops at the end of the grid.

#include "KLBlendModes.h"
#include "KLCompositing.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::GetRow(unsigned y, unsigned x, void* buffer, unsigned bytes) const
{
    // The casts make one comparison enough, since a negative position passed by the caller arrives
    // as a huge unsigned value and is refused. The length is not checked against the width: bytes
    // of the buffer that would lie past the last tile are left untouched.
    return y < unsigned(m_height) && x < unsigned(m_width) && MoveRow(*this, y, x, static_cast<char*>(buffer), bytes);
}

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::GetRow(unsigned y, void* buffer, unsigned bytes) const
{
    return y < unsigned(m_height) && MoveRow(*this, y, 0, static_cast<char*>(buffer), bytes);
}

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::SetRow(unsigned y, unsigned x, const void* buffer, unsigned bytes)
{
    return y < unsigned(m_height) && x < unsigned(m_width)
           && MoveRow(*this, y, x, static_cast<const char*>(buffer), bytes);
}

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::SetRow(unsigned y, const void* buffer, unsigned bytes)
{
    return y < unsigned(m_height) && MoveRow(*this, y, 0, static_cast<const char*>(buffer), bytes);
}

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::GetColumn(unsigned x, unsigned y, void* buffer, unsigned bytes) const
{
    // The position comes as x, then y, the reverse of the row calls.
    return y < unsigned(m_height) && x < unsigned(m_width)
           && MoveColumn(*this, x, y, static_cast<char*>(buffer), bytes);
}

template <class P, int TW, int TH>
bool KLImage<P, TW, TH>::SetColumn(unsigned x, unsigned y, const void* buffer, unsigned bytes)
{
    return y < unsigned(m_height) && x < unsigned(m_width)
           && MoveColumn(*this, x, y, static_cast<const char*>(buffer), bytes);
}

template <class P, int TW, int TH>
P KLImage<P, TW, TH>::GetColor(int x, int y) const
{
    return LogAndThrowOn([&] {
        if (x < 0 || x >= m_width || y < 0 || y >= m_height)
            throw std::out_of_range("KLImage::GetColor");
        // With 128 by 128 tiles, pixel (130, 5) lies in tile (1, 0) at element 5 * 128 + 2 = 642.
        // The range check above keeps both remainders non-negative and hidden pixels out of reach.
        // The pixel is returned by value, so it is copied before the lock goes.
        KLTileReadLock lock(GetTile(quint32(x / TW), quint32(y / TH))->constData());
        return reinterpret_cast<const P*>(lock.Data())[(y % TH) * TW + x % TW];
    });
}

template <class P, int TW, int TH>
P KLImage<P, TW, TH>::GetColor(const QPoint& point) const
{
    return GetColor(point.x(), point.y());
}

template <class P, int TW, int TH>
void KLImage<P, TW, TH>::SetColor(int x, int y, const P& value)
{
    LogAndThrowOn([&] {
        if (x < 0 || x >= m_width || y < 0 || y >= m_height)
            throw std::out_of_range("KLImage::SetColor");
        KLTileWriteLock lock(GetTile(quint32(x / TW), quint32(y / TH))->data());
        reinterpret_cast<P*>(lock.Data())[(y % TH) * TW + x % TW] = value;
    });
}

template <class P, int TW, int TH>
KLImage<P, TW, TH> KLImage<P, TW, TH>::Clone() const
{
    return LogAndThrowOn([&] {
        KLImage clone(*this);
        // Every handle is shared at least with this image, so each slot gets
        // a tile of its own.
        for (Tile& slot : clone.m_tiles)
            slot.detach();
        return clone;
    });
}

template <class P, int TW, int TH>
KLImage<P, TW, TH> KLImage<P, TW, TH>::Copy(const QRect& rect) const
{
    // Standing in the body, the check fires only where Copy is instantiated, so images of other
    // types can still use the remaining members.
    static_assert(std::is_same<P, KLRGBA32i>::value && TW == 128 && TH == 128,
                  "parts are copied by compositing, which only RGBA images have");
    return LogAndThrowOn([&] {
        const QRect inside = rect & GetRect();
        // A rectangle that misses the image altogether gives a clone of the whole image, just as
        // one that covers it does. Otherwise the result has the clipped size: (80, 80) with 50 by
        // 50 pixels on a 100 by 100 image gives 20 by 20.
        if (inside.isEmpty() || inside == GetRect())
            return Clone();
        KLImage part(unsigned(inside.width()), unsigned(inside.height()));
        BlendOn(*this, inside, KLBlendMode::Source, part, part.GetRect(), 1.0, false);
        return part;
    });
}

template <class P, int TW, int TH>
KLImage<P, TW, TH> KLImage<P, TW, TH>::GetTiles(const QRect& rect, QRect* rectInResult) const
{
    // Tile numbers are rounded down, so they go negative left of or above the image. With
    // 128-pixel tiles, a rectangle from x = -10 to 200 spans tiles -1 to 1, three across.
    const int left = FloorDivide(rect.left(), TW);
    const int top = FloorDivide(rect.top(), TH);
    // An inverted rectangle can make the count negative; it is raised to 0 before the cast, which
    // would turn it into a huge number.
    const quint32 across = quint32(std::max(0, FloorDivide(rect.right(), TW) - left + 1));
    const quint32 down = quint32(std::max(0, FloorDivide(rect.bottom(), TH) - top + 1));
    // The product is taken in 64 bits so that it cannot wrap and slip under the limit.
    if (quint64(across) * down > MaxTiles)
        throw KLImageBadAllocation();
    KLImage result;
    GuardTileWalk([&] {
        // One zeroed tile stands in for every position outside the grid. The inner block ends its
        // write lock before the handle is given out.
        Tile zero(new KLTileData);
        {
            KLTileWriteLock lock(zero.data());
            std::memset(lock.Data(), 0, KLTileData::Bytes);
        }
        result.m_tiles.resize(size_t(across) * down);
        result.m_tilesAcross = across;
        result.m_tilesDown = down;
        // The result measures whole tiles, so pixels hidden beyond this image's edges become
        // visible ones in it.
        result.m_width = qint32(across) * TW;
        result.m_height = qint32(down) * TH;
        for (quint32 t = 0; t < down; ++t)
        {
            for (quint32 i = 0; i < across; ++i)
            {
                const int tx = left + int(i);
                const int ty = top + int(t);
                const Tile* own = tx < 0 || ty < 0 ? nullptr : GetTile(quint32(tx), quint32(ty));
                *result.GetTile(i, t) = own ? *own : zero;
            }
        }
        // Gives the place of rect inside the result: in the example of x from -10 to 200, the
        // shift is +128 and the left edge becomes 118.
        if (rectInResult)
            *rectInResult = rect.translated(-TW * left, -TH * top);
    });
    return result;
}

// Both tileRect and tilePosition count tiles, not pixels. Whole tiles are replaced, and this image
// keeps its size and grid.
template <class P, int TW, int TH>
void KLImage<P, TW, TH>::SetTiles(const KLImage& source, const QRect& tileRect, const QPoint& tilePosition)
{
    int left = tileRect.left();
    int top = tileRect.top();
    const int right = std::min(tileRect.right(), int(source.m_tilesAcross) - 1);
    const int bottom = std::min(tileRect.bottom(), int(source.m_tilesDown) - 1);
    QPoint position = tilePosition;
    if (left < 0)
    {
        // Cutting tiles off the left moves the target by as many: left = -2 with target 5 becomes
        // left = 0 with target 7, so each remaining tile still lands where it would have.
        position.rx() -= left;
        left = 0;
    }
    if (top < 0)
    {
        position.ry() -= top;
        top = 0;
    }
    // Giving back a replaced tile is what may fail.
    GuardTileWalk([&] {
        for (int sy = top; sy <= bottom; ++sy)
        {
            const int dy = position.y() + sy - top;
            // The target row grows with sy, so the first one past the grid ends the walk, while a
            // negative one may be followed by valid rows.
            if (dy >= int(m_tilesDown))
                break;
            if (dy < 0)
                continue;
            for (int sx = left; sx <= right; ++sx)
            {
                const int dx = position.x() + sx - left;
                if (dx >= int(m_tilesAcross))
                    break;
                if (dx >= 0)
                    *GetTile(quint32(dx), quint32(dy)) = *source.GetTile(quint32(sx), quint32(sy));
            }
        }
    });
}

template <class P, int TW, int TH>
template <class Image, class Byte>
bool KLImage<P, TW, TH>::MoveRow(Image& image, unsigned y, unsigned x, Byte* buffer, unsigned bytes)
{
    return GuardTileWalk([&] {
        const size_t line = size_t(y % TH) * RowBytes;
        size_t first = size_t(x % TW) * sizeof(P);
        size_t remaining = bytes;
        for (quint32 tx = x / TW; tx < image.m_tilesAcross && remaining > 0; ++tx)
        {
            // Assuming 4-byte pixels and 512-byte tile rows, 64 bytes from x = 120 start at byte
            // 480: 32 come from this tile and 32 from the start of the next. Lengths count bytes,
            // so a run may end inside a pixel.
            const size_t n = std::min(remaining, RowBytes - first);
            Transfer(*image.GetTile(tx, y / TH), line + first, 0, buffer, n, 1);
            buffer += n;
            remaining -= n;
            first = 0;
        }
    });
}

template <class P, int TW, int TH>
template <class Image, class Byte>
bool KLImage<P, TW, TH>::MoveColumn(Image& image, unsigned x, unsigned y, Byte* buffer, unsigned bytes)
{
    return GuardTileWalk([&] {
        const size_t column = size_t(x % TW) * sizeof(P);
        size_t firstRow = y % TH;
        // Only whole pixels move; leftover bytes are ignored.
        size_t remaining = bytes / sizeof(P);
        for (quint32 ty = y / TH; ty < image.m_tilesDown && remaining > 0; ++ty)
        {
            const size_t n = std::min(remaining, size_t(TH) - firstRow);
            // The pixels lie a tile row apart in the tile but packed in the buffer. From y = 120
            // in tiles 128 high, 20 pixels split into 8 here and 12 from row 0 of the tile below.
            Transfer(*image.GetTile(x / TW, ty), firstRow * RowBytes + column, RowBytes, buffer, sizeof(P), n);
            buffer += n * sizeof(P);
            remaining -= n;
            firstRow = 0;
        }
    });
}

template <class P, int TW, int TH>
void KLImage<P, TW, TH>::Transfer(const Tile& slot, size_t offset, size_t tileStep, char* buffer, size_t unitBytes,
                                  size_t units)
{
    // The lock covers all units of one tile but not the whole run, so a run over several tiles is
    // not a single snapshot if another thread writes meanwhile.
    KLTileReadLock lock(slot.constData());
    const char* tile = lock.Data() + offset;
    for (size_t i = 0; i < units; ++i, tile += tileStep, buffer += unitBytes)
        std::memcpy(buffer, tile, unitBytes);
}

template <class P, int TW, int TH>
void KLImage<P, TW, TH>::Transfer(Tile& slot, size_t offset, size_t tileStep, const char* buffer, size_t unitBytes,
                                  size_t units)
{
    KLTileWriteLock lock(slot.data());
    char* tile = lock.Data() + offset;
    // memcpy lets the caller's buffer have any alignment.
    for (size_t i = 0; i < units; ++i, tile += tileStep, buffer += unitBytes)
        std::memcpy(tile, buffer, unitBytes);
}

// The deduced return type lets one wrapper serve bodies that return a value and those that return
// nothing.
template <class P, int TW, int TH>
template <class Body>
auto KLImage<P, TW, TH>::LogAndThrowOn(Body body) -> decltype(body())
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("include\\KLImage", e);
        // A bare throw passes on the original exception with its full type; throwing e would cut
        // it down to std::exception.
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("include\\KLImage");
        throw;
    }
}
