/*
 * Fills the unknown pixels of a tiled image, those with mask alpha 255, one sweep per call; the
 * caller repeats the call until it returns false. Mask, band and r2 share the mask's coordinates,
 * and only the destination is reached through the offset m_dx, m_dy. A call reads snapshots of
 * mask and band while Visit writes to the members, so what one pixel changes there is seen by the
 * next call and not by the rest of this one. The destination must outlive the object.
 */
#include "KLInpaintIterative.h"

#include "KLInpaintRule.h"

#include <algorithm>
#include <vector>

namespace
{
const KLRGBA32i kIterativeBandVisit(0xFF000000u);
constexpr int kTileSize = 128;

// Alphas of mask row y within g, with one extra value at either end; rows and
// pixels outside g count as 0.
void ZeroPaddedAlphaRow(const KLInpaintIterative::Image& mask, const QRect& g, int y, std::vector<KLRGBA32i>& buffer,
                        std::vector<int>& row)
{
    std::fill(row.begin(), row.end(), 0);
    if (y < g.top() || y > g.bottom())
        return;
    mask.GetRow(unsigned(y), unsigned(g.left()), buffer.data(), unsigned(buffer.size() * sizeof(KLRGBA32i)));
    for (size_t i = 0; i < buffer.size(); ++i)
        row[i + 1] = buffer[i].a;
}
} // namespace

// With r1 starting at x = 300 and r2 at x = 40, m_dx is 260 and mask column 50 stands for
// destination column 310. An invalid r2 leaves the object inactive, so that the first call already
// returns false.
KLInpaintIterative::KLInpaintIterative(Image& destination, const Image& mask, const QRect& r1, const QRect& r2)
    : m_destination(&destination)
    , m_mask(mask)
    , m_band(Gradient(mask, r2))
    , m_r2(r2)
    , m_dx(r1.left() - r2.left())
    , m_dy(r1.top() - r2.top())
    , m_current(r2)
    , m_active(r2.isValid())
{
}

KLInpaintIterative::KLInpaintIterative(const KLInpaintIterative& other) = default;

KLInpaintIterative::~KLInpaintIterative() = default;

// Runs while the members are still being initialised, so it works from its arguments alone:
// members declared after m_band have no value yet.
KLInpaintIterative::Image KLInpaintIterative::Gradient(const Image& mask, const QRect& r) const
{
    Image band(unsigned(mask.GetWidth()), unsigned(mask.GetHeight()));
    const QRect g = r & mask.GetRect();
    if (g.isEmpty())
        return band;
    const size_t width = size_t(g.width());
    std::vector<KLRGBA32i> buffer(width), out(width);
    std::vector<int> above(width + 2), row(width + 2), below(width + 2), bandAlpha(width);
    for (int y = g.top(); y <= g.bottom(); ++y)
    {
        ZeroPaddedAlphaRow(mask, g, y - 1, buffer, above);
        ZeroPaddedAlphaRow(mask, g, y, buffer, row);
        ZeroPaddedAlphaRow(mask, g, y + 1, buffer, below);
        KLInpaintBandRow(above.data(), row.data(), below.data(), g.width(), y > g.top(), y < g.bottom(),
                         bandAlpha.data());
        for (size_t i = 0; i < width; ++i)
            out[i] = KLRGBA32i(quint32(bandAlpha[i]) << 24);
        band.SetRow(unsigned(y), unsigned(g.left()), out.data(), unsigned(width * sizeof(KLRGBA32i)));
    }
    return band;
}

bool KLInpaintIterative::IsKnown(const Image& mask, int x, int y) const
{
    return m_r2.contains(x, y) && mask.GetColor(x, y).a != 255;
}

bool KLInpaintIterative::Inpaint(const Image& mask, int x, int y, KLRGBA32i& result) const
{
    QPoint centre;
    const QPoint p(x, y);
    if (!KLInpaintFindBlock(p, [&](int u, int v) { return IsKnown(mask, u, v); }, centre))
        return false;
    int b = 0, g = 0, r = 0, a = 0;
    KLInpaintForBlock(centre, p, [&](int u, int v) {
        const KLRGBA32i c = m_destination->GetColor(u + m_dx, v + m_dy);
        b += c.b;
        g += c.g;
        r += c.r;
        a += c.a;
        return true;
    });
    // Truncated, where KLInpaint rounds: a sum of 1020 gives 127 here and 128 there.
    result.b = quint8(b / 8);
    result.g = quint8(g / 8);
    result.r = quint8(r / 8);
    result.a = quint8(a / 8);
    return true;
}

bool KLInpaintIterative::Visit(const Image& mask, int x, int y)
{
    // A pixel filled in the last sweep can have been marked again by a neighbour filled after it;
    // here it only leaves the band.
    if (IsKnown(mask, x, y))
    {
        m_band.SetColor(x, y, KLRGBA32i());
        return true;
    }
    KLRGBA32i result;
    // The pixel keeps its place in the band, to be tried again by a later call.
    if (!Inpaint(mask, x, y, result))
        return false;
    m_destination->SetColor(x + m_dx, y + m_dy, result);
    // Known from the next sweep on: this sweep reads the snapshot.
    m_mask.SetColor(x, y, KLRGBA32i());
    m_band.SetColor(x, y, KLRGBA32i());
    const QPoint p(x, y);
    KLInpaintForBlock(p, p, [&](int u, int v) {
        if (m_r2.contains(u, v) && !IsKnown(mask, u, v))
            m_band.SetColor(u, v, kIterativeBandVisit);
        return true;
    });
    return true;
}

bool KLInpaintIterative::operator()()
{
    if (!m_active)
        return false;
    // Snapshots of the sweep's start: the band to visit and the mask for the
    // known test. They share tiles with the originals until those are written.
    const Image band = m_band;
    const Image mask = m_mask;
    const QRect area = m_current & band.GetRect();
    bool changed = false;
    bool visited = false;
    int left = 0, right = 0, top = 0, bottom = 0;
    // An empty area has its bottom at -1, and -1 / 128 truncates to 0, so without the test tile
    // row 0 would still be visited.
    const int lastTileRow = area.isEmpty() ? -1 : area.bottom() / kTileSize;
    const int lastTileColumn = area.isEmpty() ? -1 : area.right() / kTileSize;
    for (int ty = area.top() / kTileSize; ty <= lastTileRow; ++ty)
    {
        for (int tx = area.left() / kTileSize; tx <= lastTileColumn; ++tx)
        {
            // The band is read straight from the tile, one access per tile.
            KLTileReadLock lock(band.GetTile(quint32(tx), quint32(ty))->constData());
            const KLRGBA32i* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
            // For an area of columns 100 to 300, the part in tile column 1 is 128 to 255, and
            // column 130 is index 2 of the tile's line.
            const QRect part = area & QRect(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize);
            for (int y = part.top(); y <= part.bottom(); ++y)
            {
                const KLRGBA32i* line = pixels + (y - ty * kTileSize) * kTileSize;
                for (int x = part.left(); x <= part.right(); ++x)
                {
                    if (line[x - tx * kTileSize].a == 0)
                        continue;
                    left = visited ? std::min(left, x) : x;
                    right = visited ? std::max(right, x) : x;
                    top = visited ? std::min(top, y) : y;
                    bottom = visited ? std::max(bottom, y) : y;
                    visited = true;
                    // Visit has to run for each band pixel; changed || Visit(...) would skip the
                    // fills after the first change.
                    changed |= Visit(mask, x, y);
                }
            }
        }
    }
    m_current = !visited ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    // A sweep without a change would only repeat itself, so later calls return at once.
    m_active = changed;
    return changed;
}
