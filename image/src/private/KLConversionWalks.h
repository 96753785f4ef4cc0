#pragma once
// The tile walks of the image conversions. A KLRGBA32i tile covers 128 x 128
// pixels and a tile of an 8-byte type 128 x 64, so tile (i, j) of a 32-bit
// image is exactly tiles (2i, j) and (2i + 1, j) of an 8-byte image of the same
// size, and since both are 128 pixels wide, the upper (lower) half of the
// 32-bit tile is the whole 8-byte tile as one contiguous run of 8192 pixels.
//
// The result of a conversion is a new image: each of its tiles is written in
// full (pixels beyond the image's edges included), so each slot takes a new
// tile of its own instead of a copy of the blank tile the constructor shared.
// Each result tile is locked once; source tiles are locked for reading while
// their pixels are read. A source slot without a tile reads as zero pixels.

#include "KLImage"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>

namespace KLConversionWalks
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;
using Tile = QSharedDataPointer<KLTileData>;

constexpr int HalfTilePixels = 128 * 64;

inline KLTileData* NewTile(Tile& slot)
{
    slot = new KLTileData;
    return slot.data();
}

template <class P>
const P* ReadPixels(KLTileReadLock& lock)
{
    return reinterpret_cast<const P*>(lock.Data());
}

template <class P>
P* WritePixels(KLTileWriteLock& lock)
{
    return reinterpret_cast<P*>(lock.Data());
}

// to[i] = rule(from[i]) for count pixels, or zero pixels without a source.
template <class From, class To, class Rule>
void ConvertRun(const From* from, To* to, int count, Rule rule)
{
    if (!from)
    {
        std::fill_n(to, count, To());
        return;
    }
    for (int i = 0; i < count; ++i)
        to[i] = rule(from[i]);
}

// From an 8-byte type into KLRGBA32i: every result tile gets the upper and
// lower source tile; without a lower one (an odd number of 64-row tile rows)
// its lower half stays zero.
template <class P, class Rule>
void ConvertTilesToRGBA(const KLImage<P, 128, 64>& source, RGBAImage& result, Rule rule)
{
    for (quint32 ty = 0; ty < result.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < result.GetTilesAcross(); ++tx)
        {
            KLTileWriteLock target(NewTile(*result.GetTile(tx, ty)));
            KLRGBA32i* pixels = WritePixels<KLRGBA32i>(target);
            for (quint32 half = 0; half < 2; ++half)
            {
                const Tile* slot = source.GetTile(tx, 2 * ty + half);
                KLTileReadLock from(slot ? slot->constData() : nullptr);
                ConvertRun(ReadPixels<P>(from), pixels + half * HalfTilePixels, HalfTilePixels, rule);
            }
        }
    }
}

// From KLRGBA32i into an 8-byte type: every source tile feeds the upper and,
// when the result has it, the lower result tile.
template <class P, class Rule>
void ConvertTilesFromRGBA(const RGBAImage& source, KLImage<P, 128, 64>& result, Rule rule)
{
    for (quint32 ty = 0; ty < source.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < source.GetTilesAcross(); ++tx)
        {
            KLTileReadLock from(source.GetTile(tx, ty)->constData());
            const KLRGBA32i* pixels = ReadPixels<KLRGBA32i>(from);
            for (quint32 half = 0; half < 2; ++half)
            {
                Tile* slot = result.GetTile(tx, 2 * ty + half);
                if (!slot)
                    continue;
                KLTileWriteLock target(NewTile(*slot));
                ConvertRun(pixels ? pixels + half * HalfTilePixels : nullptr, WritePixels<P>(target), HalfTilePixels,
                           rule);
            }
        }
    }
}

// From any tiled image into the rows of a Format_ARGB32 QImage of the same
// size: rowRule(source pixels, destination pixels, count) for the part of each
// tile row inside the image; the source is read one tile at a time.
template <class P, int TW, int TH, class RowRule>
void ConvertTilesToRows(const KLImage<P, TW, TH>& source, QImage& result, RowRule rowRule)
{
    if (source.IsEmpty())
        return;
    uchar* bits = result.bits();
    const qint64 bytesPerLine = result.bytesPerLine();
    for (quint32 ty = 0; ty < source.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < source.GetTilesAcross(); ++tx)
        {
            int columns = 0;
            int rows = 0;
            source.GetTileSize(ty, tx, columns, rows);
            KLTileReadLock from(source.GetTile(tx, ty)->constData());
            const P* pixels = ReadPixels<P>(from);
            for (int k = 0; k < rows; ++k)
            {
                const qint64 y = qint64(ty) * TH + k;
                KLRGBA32i* line = reinterpret_cast<KLRGBA32i*>(bits + y * bytesPerLine) + qint64(tx) * TW;
                if (pixels)
                    rowRule(pixels + k * TW, line, columns);
                else
                    std::fill_n(line, columns, KLRGBA32i());
            }
        }
    }
}

// Into KLRGBA32i from rows of pixels held elsewhere: rowSource(y, x, count,
// destination) fills count pixels of row y from column x; the pixels beyond the
// image's edges are zero, as in a newly constructed image.
template <class RowSource>
void ConvertRowsToTiles(RGBAImage& result, RowSource rowSource)
{
    for (quint32 ty = 0; ty < result.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < result.GetTilesAcross(); ++tx)
        {
            int columns = 0;
            int rows = 0;
            result.GetTileSize(ty, tx, columns, rows);
            KLTileWriteLock target(NewTile(*result.GetTile(tx, ty)));
            KLRGBA32i* line = WritePixels<KLRGBA32i>(target);
            for (int k = 0; k < rows; ++k, line += 128)
            {
                rowSource(int(ty) * 128 + k, int(tx) * 128, columns, line);
                std::fill(line + columns, line + 128, KLRGBA32i());
            }
            std::fill(line, line + (128 - rows) * 128, KLRGBA32i());
        }
    }
}
} // namespace KLConversionWalks
