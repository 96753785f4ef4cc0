/*
 * Averages part of a tiled image into square blocks and later enlarges the blocks to full size by
 * linear interpolation. The constructor fixes the area and fills m_reduced, either through Reduce
 * or from blocks kept for the same tiles, area and factor. SetViewSampling may then record which
 * layer lines a scaled-down view takes, and it has to run before Spread to have an effect. Spread
 * replaces the tiles around the shown area in a copy of the source, with Position telling it which
 * two blocks a line lies between. Both passes run one task per output tile, and a task stores its
 * result only in its own slot.
 */
#include "private/KLBlurReducedPreview.h"

#include "KLParallelFor.h"
#include "KLScreenMapping.h"

#include <QtCore/QMutexLocker>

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
    // The pointer is good only while the lock is attached, so callers finish writing, release the
    // lock and then store the tile.
    return reinterpret_cast<KLRGBA32i*>(lock.Data());
}

// Whether both images hold the very same tiles, so the same pixels.
bool SharesEveryTile(const KLBlurReducedPreview::Image& a, const KLBlurReducedPreview::Image& b)
{
    // Two empty images count as different, so no tile row is asked of an image without tiles.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.IsEmpty())
        return false;
    const size_t count = size_t(a.GetTilesAcross()) * size_t(a.GetTilesDown());
    // The tiles of all rows are read as one continuous array that starts at row 0.
    const KLBlurReducedPreview::Image::Tile* first = a.GetTileRow(0);
    const KLBlurReducedPreview::Image::Tile* second = b.GetTileRow(0);
    // Addresses are compared, not pixels. Equal pixels in separate tiles count as different, which
    // costs a new reduction but never gives wrong blocks.
    for (size_t n = 0; n < count; ++n)
        if (first[n].constData() != second[n].constData())
            return false;
    return true;
}
} // namespace

KLBlurReducedPreview::KLBlurReducedPreview(const Image& source, const QRect& area, int reach, int factor,
                                           KLGaussianBlurProcessing::ReducedSource* kept)
    : m_source(source)
    , m_factor(std::max(2, factor))
{
    // If nothing is shown, m_reduced and m_tiles stay empty; SetViewSampling then does nothing and
    // Spread returns an empty image.
    const QRect shown = area & source.GetRect();
    if (shown.isEmpty())
        return;
    // Widened to whole tiles: columns 130 to 300 become 128 to 383. The result may reach past the
    // right and lower edge of the source.
    m_tiles = QRect(QPoint(shown.left() / Side * Side, shown.top() / Side * Side),
                    QPoint(shown.right() / Side * Side + Side - 1, shown.bottom() / Side * Side + Side - 1));
    // The blocks also cover reach pixels around the shown area, as far as the source has them. The
    // grid of blocks starts at the top left corner of m_grown, not at a tile corner.
    m_grown = shown.adjusted(-reach, -reach, reach, reach) & source.GetRect();
    if (kept == nullptr)
    {
        Reduce();
        return;
    }
    // Held during Reduce as well, so a second instance with the same key waits and then takes the
    // finished blocks.
    QMutexLocker locker(&kept->guard);
    if (kept->factor == m_factor && kept->grown == m_grown && SharesEveryTile(kept->source, source))
    {
        m_reduced = kept->blocks;
        return;
    }
    Reduce();
    // Keeping the image itself, not just tile addresses, holds its tiles alive, so an equal
    // address in a later comparison cannot belong to a new tile.
    kept->source = source;
    kept->grown = m_grown;
    kept->factor = m_factor;
    kept->blocks = m_reduced;
}

void KLBlurReducedPreview::SetViewSampling(const QSize& documentSize, const QPoint& layerOffset, double scale)
{
    // Written as a negation so that a NaN scale is turned away too. Without sampled lines Spread
    // computes every line for itself.
    if (!(scale < 1.0) || documentSize.isEmpty() || m_tiles.isEmpty())
        return;
    // The lines of the whole tiles inside the source, so that every pixel
    // Spread writes has one standing for it.
    const int right = std::min(m_tiles.right(), m_source.GetWidth() - 1);
    const int bottom = std::min(m_tiles.bottom(), m_source.GetHeight() - 1);
    // The lines end at the source's edge, but the last argument is the full tile width, because
    // Spread looks up SampleOf for offsets up to m_tiles.width() - 1.
    m_columns = KLSampledLines(documentSize.width(), scale, layerOffset.x(), m_tiles.left(), right + 1,
                               m_tiles.width());
    m_rows = KLSampledLines(documentSize.height(), scale, layerOffset.y(), m_tiles.top(), bottom + 1,
                            m_tiles.height());
}

void KLBlurReducedPreview::Reduce()
{
    // Rounded up, so the last block may be narrower: 1001 columns with a factor of 8 give 126
    // blocks, the last one a single column wide.
    const int across = (m_grown.width() + m_factor - 1) / m_factor;
    const int down = (m_grown.height() + m_factor - 1) / m_factor;
    m_reduced = Image(unsigned(across), unsigned(down));
    const int tilesAcross = (across + Side - 1) / Side;
    const int tilesDown = (down + Side - 1) / Side;
    // The slots are collected before the tasks start, so that no task calls the non-const GetTile
    // on the shared image.
    std::vector<Image::Tile*> targets(size_t(tilesAcross) * size_t(tilesDown));
    for (size_t n = 0; n < targets.size(); ++n)
        targets[n] = m_reduced.GetTile(quint32(int(n) % tilesAcross), quint32(int(n) / tilesAcross));
    const int f = m_factor;
    const Image& pixels = m_source;
    KLParallelFor(int(targets.size()), [&](int n) {
        const int firstColumn = n % tilesAcross * Side;
        const int firstRow = n / tilesAcross * Side;
        const int columns = std::min(Side, across - firstColumn);
        const int rows = std::min(Side, down - firstRow);
        // The source pixels of this tile's blocks.
        const QRect blocks = QRect(m_grown.left() + firstColumn * f, m_grown.top() + firstRow * f, columns * f,
                                   rows * f) &
                             m_grown;
        // Four sums per block in the order b, g, r, a. A full block of 255s plus the rounding half
        // fits into 32 bits up to a factor of 4100.
        std::vector<quint32> sums(size_t(columns) * size_t(rows) * 4, 0u);
        // Each source tile is taken once and its pixels added to the blocks
        // they fall in, row by row.
        KLTileReadLock read;
        for (int ty = blocks.top() / Side; ty <= blocks.bottom() / Side; ++ty)
        {
            const int top = std::max(blocks.top(), ty * Side);
            const int bottom = std::min(blocks.bottom(), ty * Side + Side - 1);
            for (int tx = blocks.left() / Side; tx <= blocks.right() / Side; ++tx)
            {
                const int left = std::max(blocks.left(), tx * Side);
                const int right = std::min(blocks.right(), tx * Side + Side - 1);
                read.Attach(pixels.GetTile(quint32(tx), quint32(ty))->constData());
                const auto* tile = reinterpret_cast<const KLRGBA32i*>(read.Data());
                // A tile without data adds nothing, yet its pixels still count in the divisor
                // below, so they act as zeros.
                if (tile == nullptr)
                    continue;
                for (int y = top; y <= bottom; ++y)
                {
                    // Shifted back by the tile's left edge so that line can be indexed with the
                    // image column x.
                    const KLRGBA32i* line = tile + (y - ty * Side) * Side - tx * Side;
                    quint32* rowSums = sums.data() + size_t((y - blocks.top()) / f) * size_t(columns) * 4;
                    // The inner loop advances x. A block may span two tiles: with a factor of 3
                    // and blocks starting at column 0, block 42 gets columns 126 and 127 from one
                    // tile and 128 from the next.
                    for (int x = left; x <= right;)
                    {
                        const int k = (x - blocks.left()) / f;
                        const int end = std::min(right, blocks.left() + (k + 1) * f - 1);
                        quint32* sum = rowSums + size_t(k) * 4;
                        for (; x <= end; ++x)
                        {
                            sum[0] += line[x].b;
                            sum[1] += line[x].g;
                            sum[2] += line[x].r;
                            sum[3] += line[x].a;
                        }
                    }
                }
            }
        }
        read.Release();
        Image::Tile tile;
        KLTileWriteLock lock;
        KLRGBA32i* out = NewTile(tile, lock);
        if (out == nullptr)
            return;
        // Tiles at the right and lower edge have pixels beyond columns and rows that the loops
        // below do not reach.
        std::fill_n(out, Side * Side, KLRGBA32i());
        for (int j = 0; j < rows; ++j)
        {
            // The last blocks are cut off by m_grown, so they are divided by the pixels they
            // really have.
            const int height = std::min(f, blocks.bottom() + 1 - (blocks.top() + j * f));
            for (int k = 0; k < columns; ++k)
            {
                const quint32 count = quint32(std::min(f, blocks.right() + 1 - (blocks.left() + k * f)) * height);
                const quint32* sum = sums.data() + (size_t(j) * size_t(columns) + size_t(k)) * 4;
                KLRGBA32i& pixel = out[j * Side + k];
                // Adding half the count rounds to nearest: a sum of 1000 over 16 pixels gives 1008
                // / 16 = 63.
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
    // From the last centre onward the last block is repeated. The weight of 0 is what lets Spread
    // avoid reading a row below the last.
    if (first >= count - 1)
    {
        first = count - 1;
        weight = 0;
    }
}

// Returns an empty image if there are no blocks or if stopped reported true. The tasks call
// stopped, so it must bear calls from several threads at once.
KLBlurReducedPreview::Image KLBlurReducedPreview::Spread(const std::function<bool()>& stopped) const
{
    if (m_reduced.IsEmpty())
        return Image();
    // Tiles outside m_tiles remain those of the source; the others are replaced whole.
    Image image = m_source;
    const int across = m_tiles.width() / Side;
    const int count = across * (m_tiles.height() / Side);
    std::vector<Image::Tile*> targets(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        targets[size_t(n)] =
            image.GetTile(quint32(m_tiles.left() / Side + n % across), quint32(m_tiles.top() / Side + n / across));
    const int reducedAcross = m_reduced.GetWidth();
    const int reducedDown = m_reduced.GetHeight();
    // The reduced image in plain memory, one more column repeating the last
    // so that a weight of 0 may read past it: every output tile reads its
    // rows without taking tiles of the store again.
    const size_t stride = size_t(reducedAcross) + 1;
    std::vector<KLRGBA32i> plain(stride * size_t(reducedDown));
    const int reducedTilesAcross = int(m_reduced.GetTilesAcross());
    KLParallelFor(reducedTilesAcross * int(m_reduced.GetTilesDown()), [&](int n) {
        const int tx = n % reducedTilesAcross;
        const int ty = n / reducedTilesAcross;
        KLTileReadLock read(m_reduced.GetTile(quint32(tx), quint32(ty))->constData());
        const auto* tile = reinterpret_cast<const KLRGBA32i*>(read.Data());
        const int columns = std::min(Side, reducedAcross - tx * Side);
        for (int r = 0, rows = std::min(Side, reducedDown - ty * Side); r < rows && tile != nullptr; ++r)
        {
            KLRGBA32i* row = plain.data() + size_t(ty * Side + r) * stride + size_t(tx * Side);
            std::copy_n(tile + r * Side, columns, row);
            // Only the tile holding the last column writes the extra one.
            if (tx * Side + columns == reducedAcross)
                row[columns] = row[columns - 1];
        }
    });
    // Without the view's lines, every line stands for itself.
    const bool viewed = !m_columns.IsEmpty() && !m_rows.IsEmpty();
    // Once a task sees the stop, tasks that start later return at once; the partly filled image is
    // dropped at the end.
    std::atomic<bool> complete{true};
    KLParallelFor(count, [&](int n) {
        if (!complete || stopped())
        {
            complete = false;
            return;
        }
        const int left = m_tiles.left() + n % across * Side;
        const int top = m_tiles.top() + n / across * Side;
        // The layer line each column and row takes its pixels from.
        int columnLine[Side];
        int rowLine[Side];
        for (int i = 0; i < Side; ++i)
        {
            columnLine[i] = viewed ? m_columns.Sampled()[size_t(m_columns.SampleOf()[size_t(left - m_tiles.left() + i)])]
                                   : left + i;
            rowLine[i] = viewed ? m_rows.Sampled()[size_t(m_rows.SampleOf()[size_t(top - m_tiles.top() + i)])] : top + i;
        }
        int columnOf[Side];
        int columnWeight[Side];
        for (int x = 0; x < Side; ++x)
            Position(columnLine[x], m_grown.left(), reducedAcross, columnOf[x], columnWeight[x]);
        // Relies on the column lines not decreasing, so the first and last entries bound the
        // blocks needed. The loop below loads one column more than width, which may be the
        // repeated one.
        const int firstColumn = columnOf[0];
        const int width = std::min(columnOf[Side - 1] + 1, reducedAcross - 1) - firstColumn + 1;
        Image::Tile tile;
        KLTileWriteLock lock;
        KLRGBA32i* pixels = NewTile(tile, lock);
        if (pixels == nullptr)
            return;
        // One row between two reduced rows, in 1/256, then across.
        std::vector<quint16> between(size_t(width + 1) * 4);
        for (int y = 0; y < Side; ++y)
        {
            KLRGBA32i* out = pixels + y * Side;
            // Neighbouring rows that stand for the same layer line are equal, so the finished row
            // above is copied.
            if (y > 0 && rowLine[y] == rowLine[y - 1])
            {
                std::copy_n(out - Side, Side, out);
                continue;
            }
            int row = 0;
            int weight = 0;
            Position(rowLine[y], m_grown.top(), reducedDown, row, weight);
            const KLRGBA32i* upper = plain.data() + size_t(row) * stride + size_t(firstColumn);
            // With a weight of 0 the row may be the last one, and the row after it would lie
            // outside plain.
            const KLRGBA32i* lower = weight > 0 ? upper + stride : upper;
            for (int k = 0; k <= width; ++k)
            {
                quint16* v = between.data() + size_t(k) * 4;
                // At most 255 * 256 = 65280, which fits into 16 bits.
                v[0] = quint16(upper[k].b * (256 - weight) + lower[k].b * weight);
                v[1] = quint16(upper[k].g * (256 - weight) + lower[k].g * weight);
                v[2] = quint16(upper[k].r * (256 - weight) + lower[k].r * weight);
                v[3] = quint16(upper[k].a * (256 - weight) + lower[k].a * weight);
            }
            for (int x = 0; x < Side; ++x)
            {
                if (x > 0 && columnLine[x] == columnLine[x - 1])
                {
                    out[x] = out[x - 1];
                    continue;
                }
                const quint16* a = between.data() + size_t(columnOf[x] - firstColumn) * 4;
                const quint16* b = a + 4;
                const quint32 w = quint32(columnWeight[x]);
                // Both weights are in 1/256, so the sum is in 1/65536, and 32768 is the rounding
                // half: 65280 in both columns comes back as 255.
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
