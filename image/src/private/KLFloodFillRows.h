#pragma once
// The flood fill of tiled images on whole rows. First every pixel's match is
// decided into a map of one byte a pixel, a band of tile rows per pool task;
// then the region connected to the seed is found on the map in spans (a
// stretch of a row taken at once, the rows above and below looked at over
// its extent); last every band writes the fill over the spans inside it,
// making only the tiles it writes exclusive. The region found is the
// four-neighbour connected set of matching pixels around the seed, which
// does not depend on the order of the search, so the pixels written are
// those of a pixel by pixel walk.

#include "KLImage"
#include "KLParallelFor.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <algorithm>
#include <cstring>
#include <vector>

namespace KLFloodFillRows
{
using Image = KLImage<KLRGBA32i, 128, 128>;
constexpr int kSide = 128;

// What a pixel of the map holds.
enum : quint8
{
    kOther = 0,
    kMatching = 1,
    kFilled = 2
};

// The map of a width x height image, one byte a pixel, row after row.
class Map
{
public:
    Map(int width, int height)
        : m_width(width)
        , m_height(height)
        , m_bytes(size_t(width) * size_t(height))
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    quint8* Row(int y) { return m_bytes.data() + size_t(y) * size_t(m_width); }
    const quint8* Row(int y) const { return m_bytes.data() + size_t(y) * size_t(m_width); }

private:
    int m_width;
    int m_height;
    std::vector<quint8> m_bytes;
};

// Marks the matching pixels of source, one band of tile rows at a time on
// the pool: matchRow(pixels, count, out) writes 1 (kMatching) or 0 (kOther)
// for each of count pixels.
template <class MatchRow>
void MarkMatches(const Image& source, Map& map, const MatchRow& matchRow)
{
    KLParallelFor(int(source.GetTilesDown()), [&](int ty) {
        for (quint32 tx = 0; tx < source.GetTilesAcross(); ++tx)
        {
            int width = 0;
            int height = 0;
            source.GetTileSize(quint32(ty), tx, width, height);
            KLTileReadLock lock(source.GetTile(tx, quint32(ty))->constData());
            const quint32* pixels = reinterpret_cast<const quint32*>(lock.Data());
            for (int row = 0; row < height; ++row)
                matchRow(pixels + row * kSide, width, map.Row(ty * kSide + row) + tx * kSide);
        }
    });
}

// The first index from .. to - 1 of a row holding kMatching, or to.
inline int NextMatching(const quint8* row, int from, int to)
{
    const void* found = std::memchr(row + from, kMatching, size_t(to - from));
    return found ? int(static_cast<const quint8*>(found) - row) : to;
}

// The first index from .. to - 1 of a row not holding kMatching, or to.
inline int NextOther(const quint8* row, int from, int to)
{
    while (from < to && row[from] == kMatching)
        ++from;
    return from;
}

// Turns the matching pixels connected to seed (a matching pixel) into
// kFilled and returns their bounding rectangle.
inline QRect FillConnected(Map& map, const QPoint& seed)
{
    const int width = map.Width();
    const int height = map.Height();
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
    // Pixels of which the span is still to be taken; last in, first out.
    std::vector<QPoint> stack{seed};
    // Pushes the start of every matching stretch of row y over from .. to - 1.
    const auto lookAt = [&](int y, int from, int to) {
        const quint8* row = map.Row(y);
        for (int x = NextMatching(row, from, to); x < to; x = NextMatching(row, NextOther(row, x, to), to))
            stack.emplace_back(x, y);
    };
    while (!stack.empty())
    {
        const QPoint at = stack.back();
        stack.pop_back();
        quint8* row = map.Row(at.y());
        if (row[at.x()] != kMatching)
            continue;
        int first = at.x();
        while (first > 0 && row[first - 1] == kMatching)
            --first;
        const int end = NextOther(row, at.x(), width);
        std::memset(row + first, kFilled, size_t(end - first));
        left = std::min(left, first);
        right = std::max(right, end - 1);
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
        if (at.y() > 0)
            lookAt(at.y() - 1, first, end);
        if (at.y() + 1 < height)
            lookAt(at.y() + 1, first, end);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Writes fill into target wherever the map holds kFilled inside bounds, one
// band of tile rows at a time on the pool; a tile without such a pixel is
// left as it is. target is at least as large as the map.
inline void WriteFilled(const Map& map, const QRect& bounds, Image& target, quint32 fill)
{
    const int firstBand = bounds.top() / kSide;
    const int firstColumn = bounds.left() / kSide;
    const int lastColumn = bounds.right() / kSide;
    KLParallelFor(bounds.bottom() / kSide - firstBand + 1, [&](int band) {
        const int ty = firstBand + band;
        const int top = std::max(bounds.top(), ty * kSide);
        const int bottom = std::min(bounds.bottom(), ty * kSide + kSide - 1);
        for (int tx = firstColumn; tx <= lastColumn; ++tx)
        {
            const int from = std::max(bounds.left(), tx * kSide);
            const int to = std::min(bounds.right() + 1, tx * kSide + kSide);
            int y = top;
            while (y <= bottom && !std::memchr(map.Row(y) + from, kFilled, size_t(to - from)))
                ++y;
            if (y > bottom)
                continue;
            KLTileWriteLock lock(target.GetTile(quint32(tx), quint32(ty))->data());
            quint32* pixels = reinterpret_cast<quint32*>(lock.Data());
            for (; y <= bottom; ++y)
            {
                const quint8* in = map.Row(y);
                quint32* out = pixels + (y - ty * kSide) * kSide - tx * kSide;
                for (int x = from; x < to; ++x)
                    out[x] = in[x] == kFilled ? fill : out[x];
            }
        }
    });
}

// The whole fill: source read, target written; the seed lies inside source
// and matches.
template <class MatchRow>
QRect Fill(const Image& source, Image& target, const QPoint& seed, const MatchRow& matchRow, quint32 fill)
{
    Map map(source.GetWidth(), source.GetHeight());
    MarkMatches(source, map, matchRow);
    const QRect bounds = FillConnected(map, seed);
    WriteFilled(map, bounds, target, fill);
    return bounds;
}
} // namespace KLFloodFillRows
