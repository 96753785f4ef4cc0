/*
 * Builds a quick first preview for a view shown below full size by computing only a grid of
 * sampled pixels. The constructor widens the visible area to whole tiles and picks the sampled
 * columns and rows, Read copies those pixels into one packed array, and Spread enlarges the array
 * into new tiles of a copy of the source. In between, the caller changes the packed pixels in
 * place and must keep their order.
 */
#include "private/KLAdjustmentReducedPreview.h"

#include "KLParallelFor.h"
#include "KLTileData.h"
#include "KLTileLock.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr int ReducedTileSide = 128;
} // namespace

KLAdjustmentReducedPreview::KLAdjustmentReducedPreview(const Image& source, const QRect& viewArea,
                                                       const KLOperationWidget::ViewSampling& sampling)
    : m_source(source)
{
    const QRect shown = viewArea & source.GetRect();
    // The negated test also stops a NaN scale; a scale of 1 or more gets no reduced preview.
    if (!(sampling.scale < 1.0) || shown.isEmpty() || sampling.documentSize.isEmpty())
        return;
    // Left and top round down to a tile border, right and bottom go to the last pixel of their
    // tile: columns 130..300 become 128..383, two tiles.
    m_tiles = QRect(QPoint(shown.left() / ReducedTileSide * ReducedTileSide, shown.top() / ReducedTileSide * ReducedTileSide),
                    QPoint(shown.right() / ReducedTileSide * ReducedTileSide + ReducedTileSide - 1,
                           shown.bottom() / ReducedTileSide * ReducedTileSide + ReducedTileSide - 1));
    // The samples of the whole tiles, so that every pixel of them has one.
    const int right = std::min(m_tiles.right(), source.GetWidth() - 1);
    const int bottom = std::min(m_tiles.bottom(), source.GetHeight() - 1);
    // The sampled range ends inside the source, but the last argument keeps the full tile width,
    // because Spread looks up a sample for all 128 columns of a tile. With a source 300 wide and
    // tiles up to 383, the range ends before 300.
    m_columns = KLSampledLines(sampling.documentSize.width(), sampling.scale, sampling.layerOffset.x(),
                               m_tiles.left(), right + 1, m_tiles.width());
    m_rows = KLSampledLines(sampling.documentSize.height(), sampling.scale, sampling.layerOffset.y(), m_tiles.top(),
                            bottom + 1, m_tiles.height());
}

void KLAdjustmentReducedPreview::Read()
{
    const size_t across = m_columns.Sampled().size();
    m_pixels.resize(across * m_rows.Sampled().size());
    // Tile by tile, each locked once: the samples that lie in it.
    const auto inTile = [](const std::vector<int>& sampled, int first) {
        const auto begin = std::lower_bound(sampled.begin(), sampled.end(), first);
        const auto end = std::lower_bound(begin, sampled.end(), first + ReducedTileSide);
        return std::make_pair(size_t(begin - sampled.begin()), size_t(end - sampled.begin()));
    };
    const int tilesAcross = m_tiles.width() / ReducedTileSide;
    KLParallelFor(tilesAcross * (m_tiles.height() / ReducedTileSide), [&](int n) {
        const int left = m_tiles.left() + n % tilesAcross * ReducedTileSide;
        const int top = m_tiles.top() + n / tilesAcross * ReducedTileSide;
        const auto columns = inTile(m_columns.Sampled(), left);
        const auto rows = inTile(m_rows.Sampled(), top);
        if (columns.first == columns.second || rows.first == rows.second)
            return;
        KLTileReadLock lock(
            m_source.GetTile(quint32(left / ReducedTileSide), quint32(top / ReducedTileSide))->constData());
        const auto* pixels = reinterpret_cast<const KLRGBA32i*>(lock.Data());
        for (size_t j = rows.first; j < rows.second; ++j)
        {
            KLRGBA32i* out = m_pixels.data() + j * across;
            // Takes both tile origins out, so that adding a layer column gives the index in the
            // tile: left 128, top 0, row 2 and column 130 give 128 + 130 = 258, which is row 2,
            // column 2.
            const int row = (m_rows.Sampled()[j] - top) * ReducedTileSide - left;
            for (size_t k = columns.first; k < columns.second; ++k)
                out[k] = pixels ? pixels[row + m_columns.Sampled()[k]] : KLRGBA32i();
        }
    });
}

KLAdjustmentReducedPreview::Image KLAdjustmentReducedPreview::Spread(const std::function<bool()>& stopped) const
{
    Image image = m_source;
    const int across = m_tiles.width() / ReducedTileSide;
    const int count = across * (m_tiles.height() / ReducedTileSide);
    std::vector<Image::Tile*> targets(static_cast<size_t>(count));
    // The tile pointers are collected before the parallel part, so that each task touches only its
    // own pointer and not the shared image.
    for (int n = 0; n < count; ++n)
        targets[size_t(n)] = image.GetTile(quint32(m_tiles.left() / ReducedTileSide + n % across),
                                         quint32(m_tiles.top() / ReducedTileSide + n / across));
    std::atomic<bool> complete{true};
    const size_t samplesAcross = m_columns.Sampled().size();
    KLParallelFor(count, [&](int n) {
        // Once one task sees the stop, tasks that start later return at once, and the caller gets
        // an empty image instead of a partly filled one.
        if (!complete || stopped())
        {
            complete = false;
            return;
        }
        // Counted from the corner of m_tiles, as SampleOf is indexed, whereas Read uses layer
        // coordinates.
        const int left = n % across * ReducedTileSide;
        const int top = n / across * ReducedTileSide;
        // Every pixel of the tile is written: a new tile, not a copy.
        Image::Tile tile(new KLTileData);
        KLTileWriteLock lock(tile.data());
        auto* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
        if (pixels == nullptr)
            return;
        for (int y = 0; y < ReducedTileSide; ++y)
        {
            const int sampleRow = m_rows.SampleOf()[size_t(top + y)];
            KLRGBA32i* out = pixels + y * ReducedTileSide;
            // Rows of one sample row are equal: made once, copied after.
            if (y > 0 && sampleRow == m_rows.SampleOf()[size_t(top + y - 1)])
            {
                std::copy_n(out - ReducedTileSide, ReducedTileSide, out);
                continue;
            }
            const KLRGBA32i* samples = m_pixels.data() + size_t(sampleRow) * samplesAcross;
            const int* sampleOf = m_columns.SampleOf().data() + left;
            for (int x = 0; x < ReducedTileSide; ++x)
                out[x] = samples[sampleOf[x]];
        }
        lock.Release();
        *targets[size_t(n)] = tile;
    });
    return complete ? image : Image();
}
