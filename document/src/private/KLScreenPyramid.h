#pragma once
// Reduced copies of the composite the document screen shows, so that a
// zoomed-out picture reads about as many pixels as it shows instead of every
// source row it passes over.
//
// Level k (1 .. MaxLevel) keeps every 2^k-th pixel of every 2^k-th row:
// level pixel (i, j) is source pixel (i * 2^k, j * 2^k). The screen samples by
// nearest neighbour, so a level is read only where every source pixel a
// picture needs lies on the level's grid; the picture is then the same pixel
// for pixel as the one read from the source.
//
// Each level is one plane of plain memory, cut into tiles of 128 x 128 level
// pixels that are built on first use (several at once on the pool, each tile by
// one thread) and dropped when the composite changes under them. Planes are
// allocated when first used and freed by Reset. The pyramid itself belongs to
// one thread at a time: the screen's job.

#include "KLImage"
#include "KLPixelTypes.h"
#include "KLScreenSampler.h"

#include <QtCore/QRect>
#include <QtCore/QSize>

#include <vector>

class KLScreenPyramid
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr int MaxLevel = 7;
    static constexpr size_t PlaneBudget = size_t(256) << 20;

    // Forgets every level; the next use builds for a source of this size.
    void Reset(const QSize& sourceSize);
    const QSize& SourceSize() const { return m_sourceSize; }
    // Drops the tiles of every level that keep a pixel of the source rectangle.
    void Invalidate(const QRect& sourceRect);
    // Builds the missing tiles of the level that keep pixels of the source
    // rectangle, reading them from source. False when the level cannot be
    // kept (its plane would take more than PlaneBudget bytes, or memory ran
    // out): the caller reads the source instead.
    bool Prepare(const Image& source, int level, const QRect& sourceRect);
    // Every tile of the level that keeps pixels of the source rectangle is
    // built for this source: the level can be read there without preparing.
    bool IsBuilt(const Image& source, int level, const QRect& sourceRect) const;
    // Level row y (level pixels); valid for the prepared tiles only.
    const quint32* Row(int level, int y) const;

private:
    struct Level
    {
        int width = 0;
        int height = 0;
        int tilesAcross = 0;
        int tilesDown = 0;
        std::vector<quint32> pixels;
        // One byte per tile, so that the tiles built at once on different
        // threads never share a flag.
        std::vector<unsigned char> built;
    };

    // The level's plane, allocated on first use; null when it cannot be.
    Level* Allocate(int level);
    // The level tiles holding a pixel of the source rectangle; empty when none.
    static QRect TileRange(const Level& plane, int level, const QRect& sourceRect);
    // The level tiles holding a pixel of the source rectangle not built yet.
    static std::vector<QPoint> Missing(const Level& plane, int level, const QRect& sourceRect);
    static void BuildTile(const Image& source, Level& plane, int level, int tx, int ty);

    QSize m_sourceSize;
    Level m_levels[MaxLevel + 1];
};

// Source rows and columns read from a prepared level of the pyramid, for the
// sampler: only columns on the level's grid are read (ReadRow writes no
// other entries of its buffer).
class KLPyramidSource : public KLScaledSource
{
public:
    KLPyramidSource(const KLScreenPyramid& pyramid, int level);
    bool ReadRow(int row, int first, int count, quint32* buffer) override;
    bool ReadColumns(int row, int first, int count, const std::vector<int>& offsets, std::vector<quint32>& scratch,
                     quint32* pixels) override;

private:
    const KLScreenPyramid& m_pyramid;
    int m_level;
};
