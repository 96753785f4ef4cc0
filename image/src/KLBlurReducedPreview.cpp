#include "private/KLBlurReducedPreview.h"

#include "KLParallelFor.h"
#include "KLScreenMapping.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
constexpr int Side = 128;

// A fresh tile for every pixel to be written: no copy of a shared one.
KLRGBA32i* NewTile(KLBlurReducedPreview::Image::Tile& tile, KLTileWriteLock& lock)
{
    tile = KLBlurReducedPreview::Image::Tile(new KLTileData);
    lock.Attach(tile.data());
    return reinterpret_cast<KLRGBA32i*>(lock.Data());
}
} // namespace

KLBlurReducedPreview::KLBlurReducedPreview(const Image& source, const QRect& area, int reach, int factor)
    : m_source(source)
    , m_factor(std::max(2, factor))
{
    const QRect shown = area & source.GetRect();
    if (shown.isEmpty())
        return;
    m_tiles = QRect(QPoint(shown.left() / Side * Side, shown.top() / Side * Side),
                    QPoint(shown.right() / Side * Side + Side - 1, shown.bottom() / Side * Side + Side - 1));
    m_grown = shown.adjusted(-reach, -reach, reach, reach) & source.GetRect();
    const int across = (m_grown.width() + m_factor - 1) / m_factor;
    const int down = (m_grown.height() + m_factor - 1) / m_factor;
    m_reduced = Image(unsigned(across), unsigned(down));
    const int tilesAcross = (across + Side - 1) / Side;
    const int tilesDown = (down + Side - 1) / Side;
    std::vector<Image::Tile*> targets(size_t(tilesAcross) * size_t(tilesDown));
    for (size_t n = 0; n < targets.size(); ++n)
        targets[n] = m_reduced.GetTile(quint32(int(n) % tilesAcross), quint32(int(n) / tilesAcross));
    const int f = m_factor;
    KLParallelFor(int(targets.size()), [&](int n) {
        const int firstColumn = n % tilesAcross * Side;
        const int firstRow = n / tilesAcross * Side;
        const int columns = std::min(Side, across - firstColumn);
        const int rows = std::min(Side, down - firstRow);
        const int x = m_grown.left() + firstColumn * f;
        const int span = std::min(columns * f, m_grown.right() + 1 - x);
        Image::Tile tile;
        KLTileWriteLock lock;
        KLRGBA32i* out = NewTile(tile, lock);
        if (out == nullptr)
            return;
        std::fill_n(out, Side * Side, KLRGBA32i());
        std::vector<KLRGBA32i> line(static_cast<size_t>(span));
        std::vector<quint32> sums(size_t(columns) * 4);
        for (int j = 0; j < rows; ++j)
        {
            const int top = m_grown.top() + (firstRow + j) * f;
            const int end = std::min(top + f, m_grown.bottom() + 1);
            std::fill(sums.begin(), sums.end(), 0u);
            for (int y = top; y < end; ++y)
            {
                m_source.GetRow(unsigned(y), unsigned(x), line.data(), unsigned(span) * 4u);
                for (int k = 0; k < columns; ++k)
                {
                    quint32* sum = sums.data() + size_t(k) * 4;
                    for (int i = k * f, last = std::min(i + f, span); i < last; ++i)
                    {
                        sum[0] += line[size_t(i)].b;
                        sum[1] += line[size_t(i)].g;
                        sum[2] += line[size_t(i)].r;
                        sum[3] += line[size_t(i)].a;
                    }
                }
            }
            for (int k = 0; k < columns; ++k)
            {
                const quint32 count = quint32(std::min(f, span - k * f) * (end - top));
                const quint32* sum = sums.data() + size_t(k) * 4;
                KLRGBA32i& pixel = out[j * Side + k];
                pixel.b = quint8((sum[0] + count / 2) / count);
                pixel.g = quint8((sum[1] + count / 2) / count);
                pixel.r = quint8((sum[2] + count / 2) / count);
                pixel.a = quint8((sum[3] + count / 2) / count);
            }
        }
        lock.Release();
        *targets[size_t(n)] = tile;
    });
}

void KLBlurReducedPreview::Position(int line, int origin, int count, int& first, int& weight) const
{
    // The centre of block b lies at origin + (b + 0.5) * factor - 0.5; in
    // 1/256 of a block, line sits at (line - origin + 0.5) / factor - 0.5.
    const qint64 at = KLScreenMapping::FloorDivide((2 * qint64(line - origin) + 1) * 128, m_factor) - 128;
    if (at < 0)
    {
        first = 0;
        weight = 0;
        return;
    }
    first = int(at >> 8);
    weight = int(at & 255);
    if (first >= count - 1)
    {
        first = count - 1;
        weight = 0;
    }
}

KLBlurReducedPreview::Image KLBlurReducedPreview::Spread(const std::function<bool()>& stopped) const
{
    if (m_reduced.IsEmpty())
        return Image();
    Image image = m_source;
    const int across = m_tiles.width() / Side;
    const int count = across * (m_tiles.height() / Side);
    std::vector<Image::Tile*> targets(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        targets[size_t(n)] =
            image.GetTile(quint32(m_tiles.left() / Side + n % across), quint32(m_tiles.top() / Side + n / across));
    const int reducedAcross = m_reduced.GetWidth();
    const int reducedDown = m_reduced.GetHeight();
    std::atomic<bool> complete{true};
    KLParallelFor(count, [&](int n) {
        if (!complete || stopped())
        {
            complete = false;
            return;
        }
        const int left = m_tiles.left() + n % across * Side;
        const int top = m_tiles.top() + n / across * Side;
        int columnOf[Side];
        int columnWeight[Side];
        for (int x = 0; x < Side; ++x)
            Position(left + x, m_grown.left(), reducedAcross, columnOf[x], columnWeight[x]);
        int firstRow = 0;
        int weight = 0;
        Position(top, m_grown.top(), reducedDown, firstRow, weight);
        int lastRow = 0;
        Position(top + Side - 1, m_grown.top(), reducedDown, lastRow, weight);
        lastRow = std::min(lastRow + 1, reducedDown - 1);
        // The reduced pixels the tile reads, one more column repeating the
        // last so that a weight of 0 may read past it.
        const int firstColumn = columnOf[0];
        const int width = std::min(columnOf[Side - 1] + 1, reducedAcross - 1) - firstColumn + 1;
        const int height = lastRow - firstRow + 1;
        std::vector<KLRGBA32i> block(size_t(width + 1) * size_t(height));
        for (int r = 0; r < height; ++r)
        {
            KLRGBA32i* row = block.data() + size_t(r) * size_t(width + 1);
            m_reduced.GetRow(unsigned(firstRow + r), unsigned(firstColumn), row, unsigned(width) * 4u);
            row[width] = row[width - 1];
        }
        Image::Tile tile;
        KLTileWriteLock lock;
        KLRGBA32i* pixels = NewTile(tile, lock);
        if (pixels == nullptr)
            return;
        // One row between two reduced rows, in 1/256, then across.
        std::vector<quint16> between(size_t(width + 1) * 4);
        for (int y = 0; y < Side; ++y)
        {
            int row = 0;
            Position(top + y, m_grown.top(), reducedDown, row, weight);
            const KLRGBA32i* upper = block.data() + size_t(row - firstRow) * size_t(width + 1);
            const KLRGBA32i* lower = weight > 0 ? upper + (width + 1) : upper;
            for (int k = 0; k <= width; ++k)
            {
                quint16* v = between.data() + size_t(k) * 4;
                v[0] = quint16(upper[k].b * (256 - weight) + lower[k].b * weight);
                v[1] = quint16(upper[k].g * (256 - weight) + lower[k].g * weight);
                v[2] = quint16(upper[k].r * (256 - weight) + lower[k].r * weight);
                v[3] = quint16(upper[k].a * (256 - weight) + lower[k].a * weight);
            }
            KLRGBA32i* out = pixels + y * Side;
            for (int x = 0; x < Side; ++x)
            {
                const quint16* a = between.data() + size_t(columnOf[x] - firstColumn) * 4;
                const quint16* b = a + 4;
                const quint32 w = quint32(columnWeight[x]);
                out[x].b = quint8((a[0] * (256 - w) + b[0] * w + 32768) >> 16);
                out[x].g = quint8((a[1] * (256 - w) + b[1] * w + 32768) >> 16);
                out[x].r = quint8((a[2] * (256 - w) + b[2] * w + 32768) >> 16);
                out[x].a = quint8((a[3] * (256 - w) + b[3] * w + 32768) >> 16);
            }
        }
        lock.Release();
        *targets[size_t(n)] = tile;
    });
    return complete ? image : Image();
}
