#include "KLFloodFillHelper.h"

#include "KLColorTolerance.h"
#include "KLFloodFillScan.h"
#include "KLImage"
#include "KLLog.h"

#include <QtGui/QImage>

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

// Exact match on the image itself: a filled pixel holds the fill colour, which
// differs from the seed's, so it never matches again.
class ExactSurface
{
public:
    ExactSurface(Image& image, const KLRGBA32i& seedColor, const KLRGBA32i& fill)
        : m_image(image)
        , m_seedColor(seedColor)
        , m_fill(fill)
    {
    }

    int Width() const { return m_image.GetWidth(); }
    int Height() const { return m_image.GetHeight(); }
    bool Matches(int x, int y) const { return m_image.GetColor(x, y) == m_seedColor; }
    void Fill(int x, int y) { m_image.SetColor(x, y, m_fill); }

private:
    Image& m_image;
    const KLRGBA32i m_seedColor;
    const KLRGBA32i m_fill;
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
        , m_target(target)
        , m_match(match)
        , m_marker(marker)
        , m_fill(fill)
    {
    }

    int Width() const { return m_work.GetWidth(); }
    int Height() const { return m_work.GetHeight(); }
    bool Matches(int x, int y) const { return m_match.Matches(m_work.GetColor(x, y)); }
    void Fill(int x, int y)
    {
        m_target.SetColor(x, y, m_fill);
        m_work.SetColor(x, y, m_marker);
    }

private:
    Image m_work;
    Image& m_target;
    const KLColorTolerance m_match;
    const KLRGBA32i m_marker;
    const KLRGBA32i m_fill;
};

// The same on a QImage of 32-bit words, through its scan lines. The working
// copy shares the image's pixels until the first write.
class QImageSurface
{
public:
    QImageSurface(QImage& image, const KLColorTolerance& match, const KLRGBA32i& marker, const KLRGBA32i& fill)
        : m_work(image)
        , m_target(image)
        , m_match(match)
        , m_marker(marker)
        , m_fill(fill)
    {
    }

    int Width() const { return m_work.width(); }
    int Height() const { return m_work.height(); }
    bool Matches(int x, int y) const
    {
        return m_match.Matches(reinterpret_cast<const quint32*>(m_work.constScanLine(y))[x]);
    }
    void Fill(int x, int y)
    {
        reinterpret_cast<quint32*>(m_target.scanLine(y))[x] = m_fill.argb;
        reinterpret_cast<quint32*>(m_work.scanLine(y))[x] = m_marker.argb;
    }

private:
    QImage m_work;
    QImage& m_target;
    const KLColorTolerance m_match;
    const KLRGBA32i m_marker;
    const KLRGBA32i m_fill;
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
