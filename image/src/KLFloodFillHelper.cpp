#include "KLFloodFillHelper.h"

#include "KLColorTolerance.h"
#include "KLFloodFillRows.h"
#include "KLFloodFillScan.h"
#include "KLImage"
#include "KLLog.h"
#include "KLParallelFor.h"
#include "KLTileCursorPrivate.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
const char* const kSourcePath = "src\\KLFloodFillHelper";

using Image = KLFloodFillHelper::Image;

void Report(QRect* bounds, const QRect& rect)
{
    if (bounds)
        *bounds = rect;
}

// Reads the seed's colour; a seed outside the image is logged with message and
// answered with false.
bool ReadSeed(const Image& image, const QPoint& seed, KLRGBA32i& color, const QString& message)
{
    try
    {
        color = image.GetColor(seed);
        return true;
    }
    catch (const std::out_of_range&)
    {
        KL_LOG_ERROR(kSourcePath, message);
        return false;
    }
}

// A tiled image's segments: one tile's column, rows 128 words apart.
constexpr int kTileRows = 128;
using TileCursor = KLTileCursorPrivate<KLRGBA32i, 128, 128>;

const quint32* ReadTiled(TileCursor& cursor, int x, int y)
{
    return reinterpret_cast<const quint32*>(cursor.Read(x, y)) + (y % kTileRows) * kTileRows + x % kTileRows;
}

quint32* WriteTiled(TileCursor& cursor, int x, int y)
{
    return reinterpret_cast<quint32*>(cursor.Write(x, y)) + (y % kTileRows) * kTileRows + x % kTileRows;
}

// Writes one value into a column of a segment.
struct ColumnFiller
{
    quint32* column;
    int stride;
    quint32 value;

    void Fill(int row) const { column[row * stride] = value; }
};

// Writes the fill into the target's column and the marker into the working
// copy's.
struct MarkingFiller
{
    ColumnFiller target;
    ColumnFiller work;

    void Fill(int row) const
    {
        target.Fill(row);
        work.Fill(row);
    }
};

// Tolerant match on tiled images, for a target smaller than the source (the
// fill on rows serves every other): the walk writes up to the first pixel
// that falls outside the target and fails there. The fill colour may itself
// match the seed, so matches are read from a working copy of the source in
// which every filled pixel is overwritten with the marker. The copy shares
// the source's tiles; only those the fill reaches are duplicated.
class TiledSurface
{
public:
    TiledSurface(const Image& source, Image& target, const KLColorTolerance& match, const KLRGBA32i& marker,
                 const KLRGBA32i& fill)
        : m_work(source)
        , m_workPixels(m_work)
        , m_targetPixels(target)
        , m_targetWidth(target.GetWidth())
        , m_targetHeight(target.GetHeight())
        , m_match(match)
        , m_marker(marker.argb)
        , m_fill(fill.argb)
    {
    }

    int Width() const { return m_work.GetWidth(); }
    int Height() const { return m_work.GetHeight(); }
    int SegmentRows() const { return kTileRows; }
    int Stride() const { return kTileRows; }
    const quint32* Read(int x, int y) { return ReadTiled(m_workPixels, x, y); }
    bool Matches(quint32 pixel) const { return m_match.Matches(KLRGBA32i(pixel)); }

    // A target smaller than the source ends the fill where it would be
    // written outside, as a pixel write outside an image does.
    struct Checked
    {
        MarkingFiller filler;
        int rows;

        void Fill(int row) const
        {
            if (row >= rows)
                throw std::out_of_range("KLImage::SetColor");
            filler.Fill(row);
        }
    };

    Checked Filler(int x, int first)
    {
        if (x >= m_targetWidth || first >= m_targetHeight)
            throw std::out_of_range("KLImage::SetColor");
        return {{{WriteTiled(m_targetPixels, x, first), kTileRows, m_fill},
                 {WriteTiled(m_workPixels, x, first), kTileRows, m_marker}},
                m_targetHeight - first};
    }

private:
    Image m_work;
    TileCursor m_workPixels;
    TileCursor m_targetPixels;
    const int m_targetWidth;
    const int m_targetHeight;
    const KLColorTolerance m_match;
    const quint32 m_marker;
    const quint32 m_fill;
};

// The same on a QImage of 32-bit words, the whole image one segment. The
// working copy shares the image's pixels until the first fill, which detaches
// the image.
class QImageSurface
{
public:
    QImageSurface(QImage& image, const KLColorTolerance& match, const KLRGBA32i& marker, const KLRGBA32i& fill)
        : m_work(image)
        , m_target(image)
        , m_match(match)
        , m_marker(marker.argb)
        , m_fill(fill.argb)
        , m_stride(int(image.bytesPerLine() / 4))
        , m_read(reinterpret_cast<const quint32*>(m_work.constBits()))
    {
    }

    int Width() const { return m_work.width(); }
    int Height() const { return m_work.height(); }
    int SegmentRows() const { return m_work.height(); }
    int Stride() const { return m_stride; }
    const quint32* Read(int x, int y) const { return m_read + qint64(y) * m_stride + x; }
    bool Matches(quint32 pixel) const { return m_match.Matches(KLRGBA32i(pixel)); }
    MarkingFiller Filler(int x, int first)
    {
        if (!m_targetBits)
        {
            // Detaching may fail for want of memory.
            m_targetBits = reinterpret_cast<quint32*>(m_target.bits());
            m_workBits = reinterpret_cast<quint32*>(m_work.bits());
            if (!m_targetBits || !m_workBits)
                throw std::bad_alloc();
            m_read = m_workBits;
        }
        const qint64 offset = qint64(first) * m_stride + x;
        return {{m_targetBits + offset, m_stride, m_fill}, {m_workBits + offset, m_stride, m_marker}};
    }

private:
    QImage m_work;
    QImage& m_target;
    const KLColorTolerance m_match;
    const quint32 m_marker;
    const quint32 m_fill;
    const int m_stride;
    const quint32* m_read;
    quint32* m_targetBits = nullptr;
    quint32* m_workBits = nullptr;
};

// The tolerant tiled fills: source is read, target written (the same image
// for the in-place fill, the mask for the mask fill).
bool TolerantFill(const Image& source, Image& target, const QPoint& seed, const KLRGBA32i& tolerance,
                  const KLRGBA32i& fill, QRect* bounds)
{
    KLRGBA32i seedColor;
    if (!ReadSeed(source, seed, seedColor, QStringLiteral("FloodFill seed point is out of range.")))
        return false;
    const KLColorTolerance match(seedColor, tolerance);
    KLRGBA32i marker;
    if (!match.FindMarker(marker))
    {
        // Every colour matches: the region is the whole image.
        target.Fill(fill);
        Report(bounds, QRect(0, 0, source.GetWidth(), source.GetHeight()));
        return true;
    }
    if (target.GetWidth() >= source.GetWidth() && target.GetHeight() >= source.GetHeight())
    {
        const auto matchRow = [&match](const quint32* pixels, int count, quint8* out) {
            match.MatchRow(pixels, count, out);
        };
        Report(bounds, KLFloodFillRows::Fill(source, target, seed, matchRow, fill.argb));
        return true;
    }
    TiledSurface surface(source, target, match, marker, fill);
    Report(bounds, KLFloodFillScan(surface, seed));
    return true;
}

// One row of the colour range fill: fill where the pixel matches, 0 elsewhere.
// first and last receive the first and last matching index (last -1 for none);
// matches is scratch room for count bytes.
void FillRangeRow(KLRGBA32i* row, int count, const KLColorTolerance& match, const KLRGBA32i& fill, quint8* matches,
                  int& first, int& last)
{
    quint32* pixels = reinterpret_cast<quint32*>(row);
    match.MatchRow(pixels, count, matches);
    for (int i = 0; i < count; ++i)
        pixels[i] = fill.argb & (0u - quint32(matches[i]));
    const void* found = std::memchr(matches, 1, size_t(count));
    first = found ? int(static_cast<const quint8*>(found) - matches) : count;
    last = count - 1;
    while (last >= first && !matches[last])
        --last;
    if (!found)
        last = -1;
}
} // namespace

bool KLFloodFillHelper::FloodFill(Image& image, const QPoint& seed, const KLRGBA32i& tolerance,
                                  const KLRGBA32i& fill, QRect* bounds)
{
    if (tolerance.argb == 0)
        return FloodFill(image, seed, fill, bounds);
    return TolerantFill(image, image, seed, tolerance, fill, bounds);
}

bool KLFloodFillHelper::FloodFill(Image& image, const QPoint& seed, const KLRGBA32i& fill, QRect* bounds)
{
    KLRGBA32i seedColor;
    if (!ReadSeed(image, seed, seedColor, QStringLiteral("FloodFill seed point is out of range.")))
        return false;
    if (seedColor == fill)
    {
        Report(bounds, QRect());
        return true;
    }
    const quint32 exact = seedColor.argb;
    const auto matchRow = [exact](const quint32* pixels, int count, quint8* out) {
        for (int i = 0; i < count; ++i)
            out[i] = pixels[i] == exact ? 1 : 0;
    };
    Report(bounds, KLFloodFillRows::Fill(image, image, seed, matchRow, fill.argb));
    return true;
}

bool KLFloodFillHelper::FloodFill(QImage& image, const QPoint& seed, const KLRGBA32i& tolerance,
                                  const KLRGBA32i& fill, QRect* bounds)
{
    if (!image.rect().contains(seed))
    {
        KL_LOG_ERROR(kSourcePath, QStringLiteral("FloodFill seed point is out of range (%1, %2)").arg(seed.x()).arg(seed.y()));
        return false;
    }
    const KLColorTolerance match(KLRGBA32i(image.pixel(seed)), tolerance);
    KLRGBA32i marker;
    if (!match.FindMarker(marker))
    {
        image.fill(fill.argb);
        Report(bounds, image.rect());
        return true;
    }
    QImageSurface surface(image, match, marker, fill);
    Report(bounds, KLFloodFillScan(surface, seed));
    return true;
}

bool KLFloodFillHelper::FloodFill(const Image& source, Image& mask, const QPoint& seed, const KLRGBA32i& tolerance,
                                  const KLRGBA32i& fill, QRect* bounds)
{
    return TolerantFill(source, mask, seed, tolerance, fill, bounds);
}

bool KLFloodFillHelper::ColorRangeFill(const Image& source, Image& destination, const QPoint& seed,
                                       const KLRGBA32i& tolerance, const KLRGBA32i& fill, QRect* bounds)
{
    destination = source;
    KLRGBA32i seedColor;
    if (!ReadSeed(destination, seed, seedColor, QStringLiteral("ColorRangeFill seed point is out of range.")))
        return false;
    const KLColorTolerance match(seedColor, tolerance);
    // One band of tile rows a pool task, each with its own bounds.
    struct Band
    {
        int left = std::numeric_limits<int>::max();
        int right = -1;
        int top = std::numeric_limits<int>::max();
        int bottom = -1;
    };
    std::vector<Band> bands(destination.GetTilesDown());
    KLParallelFor(int(bands.size()), [&](int ty) {
        Band& band = bands[size_t(ty)];
        quint8 matches[128];
        for (quint32 tx = 0; tx < destination.GetTilesAcross(); ++tx)
        {
            int width = 0;
            int height = 0;
            destination.GetTileSize(quint32(ty), tx, width, height);
            // data() detaches a tile shared with the source.
            KLTileWriteLock lock(destination.GetTile(tx, quint32(ty))->data());
            KLRGBA32i* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
            for (int row = 0; row < height; ++row)
            {
                int first = 0;
                int last = 0;
                FillRangeRow(pixels + row * 128, width, match, fill, matches, first, last);
                if (last < 0)
                    continue;
                const int y = ty * 128 + row;
                band.left = std::min(band.left, int(tx) * 128 + first);
                band.right = std::max(band.right, int(tx) * 128 + last);
                band.top = std::min(band.top, y);
                band.bottom = std::max(band.bottom, y);
            }
        }
    });
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
    for (const Band& band : bands)
    {
        left = std::min(left, band.left);
        right = std::max(right, band.right);
        top = std::min(top, band.top);
        bottom = std::max(bottom, band.bottom);
    }
    Report(bounds, QRect(QPoint(left, top), QPoint(right, bottom)));
    return true;
}
