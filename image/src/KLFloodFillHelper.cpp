#include "KLFloodFillHelper.h"

#include "KLColorTolerance.h"
#include "KLFloodFillScan.h"
#include "KLImage"
#include "KLLog.h"
#include "KLTileCursorPrivate.h"

#include <QtGui/QImage>

#include <algorithm>
#include <new>
#include <stdexcept>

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

// Exact match on the image itself: a filled pixel holds the fill colour, which
// differs from the seed's, so it never matches again.
class ExactSurface
{
public:
    ExactSurface(Image& image, const KLRGBA32i& seedColor, const KLRGBA32i& fill)
        : m_width(image.GetWidth())
        , m_height(image.GetHeight())
        , m_pixels(image)
        , m_seedColor(seedColor.argb)
        , m_fill(fill.argb)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int SegmentRows() const { return kTileRows; }
    int Stride() const { return kTileRows; }
    const quint32* Read(int x, int y) { return ReadTiled(m_pixels, x, y); }
    bool Matches(quint32 pixel) const { return pixel == m_seedColor; }
    ColumnFiller Filler(int x, int first) { return {WriteTiled(m_pixels, x, first), kTileRows, m_fill}; }

private:
    const int m_width;
    const int m_height;
    TileCursor m_pixels;
    const quint32 m_seedColor;
    const quint32 m_fill;
};

// Tolerant match on tiled images. The fill colour may itself match the seed,
// so matches are read from a working copy of the source in which every filled
// pixel is overwritten with the marker. The copy shares the source's tiles;
// only those the fill reaches are duplicated.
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
    TiledSurface surface(source, target, match, marker, fill);
    Report(bounds, KLFloodFillScan(surface, seed));
    return true;
}

// One row of the colour range fill: fill where the pixel matches, 0 elsewhere.
// first and last receive the first and last matching index (last -1 for none).
void FillRangeRow(KLRGBA32i* row, int count, const KLColorTolerance& match, const KLRGBA32i& fill, int& first,
                  int& last)
{
    first = count;
    last = -1;
    for (int i = 0; i < count; ++i)
    {
        const bool matches = match.Matches(row[i]);
        row[i] = matches ? fill : KLRGBA32i();
        first = matches ? std::min(first, i) : first;
        last = matches ? i : last;
    }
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
    ExactSurface surface(image, seedColor, fill);
    Report(bounds, KLFloodFillScan(surface, seed));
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
    int left = seed.x(), right = seed.x(), top = seed.y(), bottom = seed.y();
    for (quint32 ty = 0; ty < destination.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < destination.GetTilesAcross(); ++tx)
        {
            int width = 0;
            int height = 0;
            destination.GetTileSize(ty, tx, width, height);
            // data() detaches a tile shared with the source.
            KLTileWriteLock lock(destination.GetTile(tx, ty)->data());
            KLRGBA32i* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
            for (int row = 0; row < height; ++row)
            {
                int first = 0;
                int last = 0;
                FillRangeRow(pixels + row * 128, width, match, fill, first, last);
                if (last < 0)
                    continue;
                const int y = int(ty) * 128 + row;
                left = std::min(left, int(tx) * 128 + first);
                right = std::max(right, int(tx) * 128 + last);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Report(bounds, QRect(QPoint(left, top), QPoint(right, bottom)));
    return true;
}
