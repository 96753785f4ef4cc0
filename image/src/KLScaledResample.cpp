// The resampling of a transform that keeps the axes apart, row by row: the
// columns' source cells and offsets are measured once; the destination is
// drawn in blocks on the pool, and within a block every source line needed
// is passed along x once into a small cache of lines, and each destination
// row is the pass along y over the lines of its cells.
// This file is built with -ffp-contract=off.

#include "KLScaledResamplePrivate.h"

#include "KLParallelFor.h"
#include "KLResampleSamplersPrivate.h"

#include <QtGui/QTransform>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace
{
using KLResampleKernels::Epsilon;
using KLResampleKernels::First;
using KLResampleKernels::InterpolateColumns;
using KLResampleKernels::InterpolateRow;
using KLResampleKernels::Kind;
using KLResampleKernels::Size;
using RGBAImage = KLScaledResamplePrivate::RGBAImage;
using KLResamplePrivate::InsideSource;

// Destination columns are drawn in bands of this many tiles, so that the tiles
// locked at once (a band's destination tiles and the source tiles under it)
// stay few however wide the images are.
constexpr int ScaledBandTiles = 32;

// Where the destination positions along one axis sample the source: the
// positions inside it, the first pixel of each one's neighbourhood and its
// offset, as the samplers compute them.
struct ScaledAxis
{
    std::vector<int> positions;
    std::vector<int> first;
    std::vector<double> t;
};

template <class Map>
ScaledAxis MeasureAxis(Kind kind, int from, int to, int length, Map map)
{
    ScaledAxis axis;
    for (int i = from; i <= to; ++i)
    {
        const double s = map(i);
        if (!InsideSource(s, length))
            continue;
        const int cell = int(s + Epsilon - 0.5);
        axis.positions.push_back(i);
        axis.first.push_back(cell + First(kind));
        axis.t.push_back(s - cell - 0.5);
    }
    return axis;
}

// The source columns lo .. hi of one line, columns outside the source
// repeating its end pixels; read through the read locks of the source tile
// row last used.
class ScaledSourceLines
{
public:
    ScaledSourceLines(const RGBAImage& source, int lo, int hi)
        : m_source(source)
        , m_locks(new KLTileReadLock[source.GetTilesAcross()])
        , m_lo(lo)
        , m_line(size_t(hi - lo + 1))
    {
    }

    // Line y; index i holds column lo + i.
    const quint32* Line(int y)
    {
        const int last = m_source.GetWidth() - 1;
        const int from = std::max(m_lo, 0);
        const int to = std::min(m_lo + int(m_line.size()) - 1, last);
        quint32* line = m_line.data();
        const quint32 ty = quint32(y) / 128;
        for (int x = from; x <= to;)
        {
            const quint32 tx = quint32(x) / 128;
            m_locks[tx].Attach(m_source.GetTile(tx, ty)->constData());
            const char* pixels = m_locks[tx].Data();
            if (!pixels)
                throw std::bad_alloc();
            const int end = std::min(int(tx) * 128 + 127, to);
            std::memcpy(line + (x - m_lo), pixels + ((y % 128) * 128 + x % 128) * 4, size_t(end - x + 1) * 4);
            x = end + 1;
        }
        std::fill(line, line + (from - m_lo), line[from - m_lo]);
        std::fill(line + (to - m_lo + 1), line + m_line.size(), line[to - m_lo]);
        return line;
    }

private:
    const RGBAImage& m_source;
    std::unique_ptr<KLTileReadLock[]> m_locks;
    const int m_lo;
    std::vector<quint32> m_line;
};

// The passes along x of the source lines last used, one value per inside
// column, the least recently used given up first.
class ScaledLineCache
{
public:
    // columns.first counts from source column lo.
    ScaledLineCache(Kind kind, const RGBAImage& source, const ScaledAxis& columns, int lo, int hi)
        : m_kind(kind)
        , m_lines(source, lo, hi)
        , m_columns(columns)
        , m_slots(size_t(Size(kind) + 2))
    {
        for (Slot& slot : m_slots)
            slot.values.resize(columns.positions.size());
    }

    const quint32* Passed(int y)
    {
        ++m_clock;
        Slot* oldest = &m_slots.front();
        for (Slot& slot : m_slots)
        {
            if (slot.y == y)
            {
                slot.used = m_clock;
                return slot.values.data();
            }
            if (slot.used < oldest->used)
                oldest = &slot;
        }
        InterpolateRow(m_kind, m_lines.Line(y), m_columns.first.data(), m_columns.t.data(),
                       int(m_columns.positions.size()), oldest->values.data());
        oldest->y = y;
        oldest->used = m_clock;
        return oldest->values.data();
    }

private:
    struct Slot
    {
        int y = -1;
        quint64 used = 0;
        std::vector<quint32> values;
    };

    const Kind m_kind;
    ScaledSourceLines m_lines;
    const ScaledAxis& m_columns;
    std::vector<Slot> m_slots;
    quint64 m_clock = 0;
};

// The destination tiles of one tile row, each made exclusive and locked for
// writing when its first pixel arrives; a slot without a tile takes nothing.
class ScaledTileRow
{
public:
    ScaledTileRow(RGBAImage& destination, quint32 ty)
        : m_destination(destination)
        , m_ty(ty)
        , m_locks(new KLTileWriteLock[destination.GetTilesAcross()])
        , m_pixels(destination.GetTilesAcross(), nullptr)
        , m_missing(destination.GetTilesAcross(), false)
    {
    }

    void Write(int x, int y, quint32 value)
    {
        const quint32 tx = quint32(x) / 128;
        quint32* pixels = m_pixels[tx];
        if (!pixels)
        {
            if (m_missing[tx])
                return;
            m_locks[tx].Attach(m_destination.GetTile(tx, m_ty)->data());
            pixels = reinterpret_cast<quint32*>(m_locks[tx].Data());
            if (!pixels)
            {
                m_missing[tx] = true;
                return;
            }
            m_pixels[tx] = pixels;
        }
        pixels[(y % 128) * 128 + x % 128] = value;
    }

private:
    RGBAImage& m_destination;
    const quint32 m_ty;
    std::unique_ptr<KLTileWriteLock[]> m_locks;
    std::vector<quint32*> m_pixels;
    std::vector<bool> m_missing;
};

// The columns begin .. end - 1 of an axis, their first pixels counted from the
// first one they read.
ScaledAxis Part(const ScaledAxis& axis, size_t begin, size_t end)
{
    ScaledAxis part;
    part.positions.assign(axis.positions.begin() + begin, axis.positions.begin() + end);
    part.first.assign(axis.first.begin() + begin, axis.first.begin() + end);
    part.t.assign(axis.t.begin() + begin, axis.t.begin() + end);
    return part;
}

// The given destination rows of a band of columns.
void DrawBand(Kind kind, const RGBAImage& source, ScaledAxis columns, const ScaledAxis& rows,
              RGBAImage& destination)
{
    const int size = Size(kind);
    const int lo = *std::min_element(columns.first.begin(), columns.first.end());
    const int hi = *std::max_element(columns.first.begin(), columns.first.end()) + size - 1;
    for (int& first : columns.first)
        first -= lo;
    const int count = int(columns.positions.size());
    const int lastY = source.GetHeight() - 1;
    ScaledLineCache lines(kind, source, columns, lo, hi);
    std::vector<quint32> values(size_t(count), 0);
    std::unique_ptr<ScaledTileRow> tileRow;
    for (size_t r = 0; r < rows.positions.size(); ++r)
    {
        const int y = rows.positions[r];
        if (!tileRow || quint32(y) / 128 != quint32(rows.positions[r - 1]) / 128)
            tileRow = std::make_unique<ScaledTileRow>(destination, quint32(y) / 128);
        const quint32* passed[4];
        for (int j = 0; j < size; ++j)
            passed[j] = lines.Passed(std::clamp(rows.first[r] + j, 0, lastY));
        InterpolateColumns(kind, passed, rows.t[r], count, values.data());
        for (int i = 0; i < count; ++i)
            tileRow->Write(columns.positions[i], y, values[i]);
    }
}
} // namespace

namespace KLScaledResamplePrivate
{
void Draw(Kind kind, const RGBAImage& source, const QTransform& inverse, RGBAImage& destination, const QRect& area)
{
    const double anyX = area.left() + 0.5;
    const double anyY = area.top() + 0.5;
    const ScaledAxis columns = MeasureAxis(kind, area.left(), area.right(), source.GetWidth(), [&](int x) {
        double sx = 0.0;
        double sy = 0.0;
        inverse.map(x + 0.5, anyY, &sx, &sy);
        return sx;
    });
    const ScaledAxis rows = MeasureAxis(kind, area.top(), area.bottom(), source.GetHeight(), [&](int y) {
        double sx = 0.0;
        double sy = 0.0;
        inverse.map(anyX, y + 0.5, &sx, &sy);
        return sy;
    });
    if (columns.positions.empty() || rows.positions.empty())
        return;
    // The destination is shared out in blocks of a band of columns by a row
    // of tiles: no two blocks write to one tile, and each block passes its
    // own source lines, so every pixel is the one a single walk would draw.
    const auto blocksOf = [](const ScaledAxis& axis, int length) {
        std::vector<std::pair<size_t, size_t>> blocks;
        for (size_t begin = 0; begin < axis.positions.size();)
        {
            const int block = axis.positions[begin] / length;
            size_t end = begin;
            while (end < axis.positions.size() && axis.positions[end] / length == block)
                ++end;
            blocks.emplace_back(begin, end);
            begin = end;
        }
        return blocks;
    };
    const auto bands = blocksOf(columns, 128 * ScaledBandTiles);
    const auto tileRows = blocksOf(rows, 128);
    KLParallelFor(int(bands.size() * tileRows.size()), [&](int i) {
        const auto& band = bands[size_t(i) % bands.size()];
        const auto& tileRow = tileRows[size_t(i) / bands.size()];
        DrawBand(kind, source, Part(columns, band.first, band.second), Part(rows, tileRow.first, tileRow.second),
                 destination);
    });
}
} // namespace KLScaledResamplePrivate
