/*
 * Keeps thinned copies of a source image, so that a reduced view can be read without visiting the
 * full-size tiles. Level n holds the pixel at each 2^n-th column and row, picked and not averaged.
 * Prepare allocates a plane on first use and builds the tiles a rectangle needs; Invalidate clears
 * the flags of tiles whose source changed, and the next Prepare covering them builds them again.
 * KLPyramidSource offers a plane to the sampler under source coordinates. Row checks nothing, so
 * Prepare has to succeed for the area first.
 */
#include "KLScreenPyramid.h"

#include "KLParallelFor.h"
#include "KLTileLock.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int TileSide = 128;
} // namespace

// Drops the planes of all levels with their memory; Allocate makes them again on demand.
void KLScreenPyramid::Reset(const QSize& sourceSize)
{
    m_sourceSize = sourceSize;
    for (Level& plane : m_levels)
        plane = Level();
}

// Returns the existing plane or makes one with no tile built. Null means an empty source, a plane
// above PlaneBudget, or too little memory.
KLScreenPyramid::Level* KLScreenPyramid::Allocate(int level)
{
    Level& plane = m_levels[level];
    if (!plane.pixels.empty())
        return &plane;
    if (m_sourceSize.isEmpty())
        return nullptr;
    const int step = 1 << level;
    // Rounded up so that the last grid column is kept: 1001 source columns at level 2 give (1001 +
    // 3) >> 2 = 251, the last one being source column 1000.
    const int width = (m_sourceSize.width() + step - 1) >> level;
    const int height = (m_sourceSize.height() + step - 1) >> level;
    if (size_t(width) * size_t(height) * sizeof(quint32) > PlaneBudget)
        return nullptr;
    try
    {
        plane.pixels.assign(size_t(width) * size_t(height), 0u);
        plane.tilesAcross = (width + TileSide - 1) / TileSide;
        plane.tilesDown = (height + TileSide - 1) / TileSide;
        plane.built.assign(size_t(plane.tilesAcross) * size_t(plane.tilesDown), 0);
    }
    catch (const std::bad_alloc&)
    {
        // A non-empty pixels vector marks a plane as allocated, so one left without its flags must
        // be emptied again.
        plane = Level();
        return nullptr;
    }
    plane.width = width;
    plane.height = height;
    return &plane;
}

// Gives the range in tiles, not pixels. A null result has its bottom above its top, so the
// callers' loops do not run.
QRect KLScreenPyramid::TileRange(const Level& plane, int level, const QRect& sourceRect)
{
    const QRect inside = sourceRect & QRect(QPoint(0, 0), QSize(plane.width << level, plane.height << level));
    if (inside.isEmpty())
        return QRect();
    // The level pixels whose source pixel lies in the rectangle: the first
    // grid column at or after its left edge up to the last at or before its
    // right edge.
    const int step = 1 << level;
    // At level 2, source columns 5 to 9 give left = 8 >> 2 = 2 and right = 9 >> 2 = 2, the pixel
    // from column 8. Columns 5 to 6 give 2 and 1: no grid column lies between them.
    const int left = (inside.left() + step - 1) >> level;
    const int right = inside.right() >> level;
    const int top = (inside.top() + step - 1) >> level;
    const int bottom = inside.bottom() >> level;
    if (left > right || top > bottom || left >= plane.width || top >= plane.height)
        return QRect();
    return QRect(QPoint(left / TileSide, top / TileSide),
                 QPoint(std::min(right, plane.width - 1) / TileSide, std::min(bottom, plane.height - 1) / TileSide));
}

// Clears flags only; the old pixels stay in the plane until Prepare rebuilds the tile. A null
// rectangle clears nothing here, whereas KLTaskBatch takes it for the whole document.
void KLScreenPyramid::Invalidate(const QRect& sourceRect)
{
    for (int level = 1; level <= MaxLevel; ++level)
    {
        Level& plane = m_levels[level];
        if (plane.pixels.empty())
            continue;
        const QRect tiles = TileRange(plane, level, sourceRect);
        for (int ty = tiles.top(); ty <= tiles.bottom(); ++ty)
            std::fill_n(plane.built.begin() + ptrdiff_t(ty) * plane.tilesAcross + tiles.left(), tiles.width(), 0);
    }
}

bool KLScreenPyramid::Prepare(const Image& source, int level, const QRect& sourceRect)
{
    if (level < 1 || level > MaxLevel)
        return false;
    // Only a change of size is noticed here. Changed pixels in a source of the same size have to
    // be reported through Invalidate.
    if (source.GetSize() != m_sourceSize)
        Reset(source.GetSize());
    Level* allocated = Allocate(level);
    if (!allocated)
        return false;
    Level& plane = *allocated;
    const std::vector<QPoint> missing = Missing(plane, level, sourceRect);
    // The listed tiles are distinct, so the threads write separate pixels of the plane.
    KLParallelMap(missing, [&](const QPoint& tile) { BuildTile(source, plane, level, tile.x(), tile.y()); });
    return true;
}

std::vector<QPoint> KLScreenPyramid::Missing(const Level& plane, int level, const QRect& sourceRect)
{
    const QRect tiles = TileRange(plane, level, sourceRect);
    std::vector<QPoint> missing;
    for (int ty = tiles.top(); ty <= tiles.bottom(); ++ty)
        for (int tx = tiles.left(); tx <= tiles.right(); ++tx)
            if (!plane.built[size_t(ty) * size_t(plane.tilesAcross) + size_t(tx)])
                missing.push_back(QPoint(tx, ty));
    return missing;
}

// Answers without building anything. A rectangle that holds no grid pixel counts as built once the
// plane exists.
bool KLScreenPyramid::IsBuilt(const Image& source, int level, const QRect& sourceRect) const
{
    if (level < 1 || level > MaxLevel || source.GetSize() != m_sourceSize)
        return false;
    const Level& plane = m_levels[level];
    return !plane.pixels.empty() && Missing(plane, level, sourceRect).empty();
}

void KLScreenPyramid::BuildTile(const Image& source, Level& plane, int level, int tx, int ty)
{
    const int x0 = tx * TileSide;
    const int y0 = ty * TileSide;
    const int x1 = std::min(x0 + TileSide, plane.width);
    const int y1 = std::min(y0 + TileSide, plane.height);
    const int step = 1 << level;
    // Source tile by source tile, each locked once: the level rows and columns
    // it holds, every step-th of its own.
    const int sourceLeft = x0 << level;
    const int sourceRight = std::min((x1 - 1) << level, int(source.GetWidth()) - 1);
    const int sourceTop = y0 << level;
    const int sourceBottom = std::min((y1 - 1) << level, int(source.GetHeight()) - 1);
    for (int sty = sourceTop / TileSide; sty <= sourceBottom / TileSide; ++sty)
    {
        // The level rows inside this source tile row.
        const int rowFirst = std::max(y0, (sty * TileSide + step - 1) >> level);
        const int rowLast = std::min(y1 - 1, std::min((sty + 1) * TileSide - 1, sourceBottom) >> level);
        if (rowFirst > rowLast)
            continue;
        for (int stx = sourceLeft / TileSide; stx <= sourceRight / TileSide; ++stx)
        {
            const int columnFirst = std::max(x0, (stx * TileSide + step - 1) >> level);
            const int columnLast = std::min(x1 - 1, std::min((stx + 1) * TileSide - 1, sourceRight) >> level);
            if (columnFirst > columnLast)
                continue;
            KLTileReadLock lock(source.GetTile(quint32(stx), quint32(sty))->constData());
            const auto* data = reinterpret_cast<const quint32*>(lock.Data());
            for (int y = rowFirst; y <= rowLast; ++y)
            {
                quint32* out = plane.pixels.data() + size_t(y) * size_t(plane.width);
                // A source tile without pixel data reads as transparent.
                if (!data)
                {
                    std::fill(out + columnFirst, out + columnLast + 1, 0u);
                    continue;
                }
                // The row within the source tile: at level 3, y = 17 in tile row 1 gives 136 - 128
                // = 8.
                const quint32* in = data + size_t((y << level) - sty * TileSide) * TileSide;
                for (int x = columnFirst; x <= columnLast; ++x)
                    out[x] = in[(x << level) - stx * TileSide];
            }
        }
    }
    // Set last, so a tile whose building was broken off by an exception still counts as missing.
    plane.built[size_t(ty) * size_t(plane.tilesAcross) + size_t(tx)] = 1;
}

const quint32* KLScreenPyramid::Row(int level, int y) const
{
    const Level& plane = m_levels[level];
    return plane.pixels.data() + size_t(y) * size_t(plane.width);
}

KLPyramidSource::KLPyramidSource(const KLScreenPyramid& pyramid, int level) : m_pyramid(pyramid), m_level(level) {}

// Fills the grid columns of the buffer and leaves the others untouched. At level 2 a read of 8
// columns from 5 sets buffer[3] from source column 8 and buffer[7] from column 12. It therefore
// suits samplings whose indices are multiples of the step, which is what the level in
// KLSampledSpan states.
bool KLPyramidSource::ReadRow(int row, int first, int count, quint32* buffer)
{
    const int step = 1 << m_level;
    const quint32* line = m_pyramid.Row(m_level, row >> m_level);
    // The grid columns of the read: the sampler picks no other.
    for (int column = (first + step - 1) & ~(step - 1); column < first + count; column += step)
        buffer[column - first] = line[column >> m_level];
    return true;
}

bool KLPyramidSource::ReadColumns(int row, int first, int, const std::vector<int>& offsets, std::vector<quint32>&,
                                  quint32* pixels)
{
    // The offsets are grid columns already, so the pixels are picked straight from the plane
    // without the scratch row.
    const quint32* line = m_pyramid.Row(m_level, row >> m_level);
    for (size_t k = 0; k < offsets.size(); ++k)
        pixels[k] = line[(first + offsets[k]) >> m_level];
    return true;
}
