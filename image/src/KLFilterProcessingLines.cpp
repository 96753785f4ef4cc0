/*
 * Blends the rows of one tiled image into another through an optional mask, and gives row and
 * column access to locked tiles. The constructor of KLBlendLines and its RowCount share one
 * geometry function, so their row counts agree. A caller then either repeats Read, its own
 * blending and Write, or calls Step once a row; Step does a whole band of rows in tasks, through
 * KLTileWindow objects, unless the destination is also the source or the mask. A window takes its
 * tile locks when opened and gives them back when destroyed, so its pixel pointers must not
 * outlive it.
 */
#include "KLFilterProcessingLines.h"

#include "KLImage"
#include "KLLog.h"

#include <cstring>
#include <exception>
#include <memory>

// Lists the first pixel of each chunk of a row: 300 pixels in chunks of 128 give 0, 128 and 256. A
// count of zero or less gives no chunk, and a chunk size below 1 is taken as 1 so that the loop
// moves on.
KLLineIndex::KLLineIndex(int count, int chunkPixels)
    : m_count(std::max(0, count)), m_chunkPixels(std::max(1, chunkPixels))
{
    m_chunks.reserve(size_t(m_count / m_chunkPixels + 1));
    // Counted in 64 bits: near the top of int, adding a chunk to first would overflow before the
    // test could end the loop.
    for (qint64 first = 0; first < m_count; first += m_chunkPixels)
        m_chunks.push_back(int(first));
}

namespace
{
// The three rectangles of a blend at their common size, cut to the images.
struct BlendLinesGeometry
{
    // In the order source, destination, mask; without a mask the third corner is moved along but
    // not used.
    QPoint corners[3];
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }

    // Cuts rectangle k to bounds; the others move and shrink with it.
    void Cut(int k, const QRect& bounds)
    {
        if (IsEmpty())
            return;
        const QRect placed(corners[k], QSize(width, height));
        const QRect inside = placed & bounds;
        if (inside.isEmpty())
        {
            width = height = 0;
            return;
        }
        // With a corner at x = -10, a width of 100 and bounds from 0, moved is 10: all corners go
        // 10 to the right and the width becomes 90, so pixels that faced each other still do.
        const QPoint moved = inside.topLeft() - placed.topLeft();
        for (QPoint& corner : corners)
            corner += moved;
        width = inside.width();
        height = inside.height();
    }
};

// The result is empty when the source or the destination is null, or when cutting leaves nothing.
// A null rectangle stands for its whole image; one that is empty but not null is kept and ends as
// an empty geometry.
BlendLinesGeometry MakeBlendLinesGeometry(const KLBlendLines::Image* source, const KLBlendLines::Image* destination,
                                          const KLBlendLines::Image* mask, const QRect& sourceRect,
                                          const QRect& destinationRect, const QRect& maskRect)
{
    BlendLinesGeometry geometry;
    const KLBlendLines::Image* images[3] = {source, destination, mask};
    const QRect given[3] = {sourceRect, destinationRect, maskRect};
    const int used = mask ? 3 : 2;
    if (!source || !destination)
        return geometry;
    QRect rects[3];
    for (int k = 0; k < used; ++k)
        rects[k] = given[k].isNull() ? images[k]->GetRect() : given[k];
    // The smallest size wins: widths of 200, 150 and 180 give 150, measured from each rectangle's
    // own top left corner.
    geometry.width = rects[0].width();
    geometry.height = rects[0].height();
    for (int k = 0; k < used; ++k)
    {
        geometry.corners[k] = rects[k].topLeft();
        geometry.width = std::min(geometry.width, rects[k].width());
        geometry.height = std::min(geometry.height, rects[k].height());
    }
    // One round is enough: a later cut can only shrink the rectangles, so those cut before stay
    // inside their images.
    for (int k = 0; k < used; ++k)
        geometry.Cut(k, images[k]->GetRect());
    return geometry;
}
} // namespace

KLBlendLines::KLBlendLines(const Image* source, Image* destination, const Image* mask, const QRect& sourceRect,
                           const QRect& destinationRect, const QRect& maskRect)
{
    const BlendLinesGeometry geometry =
        MakeBlendLinesGeometry(source, destination, mask, sourceRect, destinationRect, maskRect);
    if (geometry.IsEmpty())
        return;
    m_sourceImage = source;
    m_destinationImage = destination;
    m_maskImage = mask;
    const size_t width = size_t(geometry.width);
    // One row at the cut width. Step takes its width from the size of m_destination, so these
    // buffers must not be resized later.
    m_source.resize(width);
    m_destination.resize(width);
    if (mask)
        m_mask.resize(width);
    // A blend operator is a few operations a pixel: long chunks.
    m_index = KLLineIndex(geometry.width, 8 * KLLineIndex::ChunkPixels);
    m_rowBytes = unsigned(width * sizeof(KLRGBA32i));
    m_sourceCorner = geometry.corners[0];
    m_destinationCorner = geometry.corners[1];
    m_maskCorner = geometry.corners[2];
    m_rowCount = geometry.height;
}

// Gives the number of rows without making buffers, for callers that need the count before the
// blend starts.
int KLBlendLines::RowCount(const Image* source, const Image* destination, const Image* mask, const QRect& sourceRect,
                           const QRect& destinationRect, const QRect& maskRect)
{
    const BlendLinesGeometry geometry =
        MakeBlendLinesGeometry(source, destination, mask, sourceRect, destinationRect, maskRect);
    return geometry.IsEmpty() ? 0 : geometry.height;
}

// Loads the current row into the buffers and returns false once all rows are done. It does not
// move on: only Write does, so a second Read without a Write loads the same row again.
bool KLBlendLines::Read()
{
    if (m_rowsDone >= m_rowCount)
        return false;
    m_sourceImage->GetRow(unsigned(m_sourceCorner.y() + m_rowsDone), unsigned(m_sourceCorner.x()), m_source.data(),
                          m_rowBytes);
    m_destinationImage->GetRow(unsigned(m_destinationCorner.y() + m_rowsDone), unsigned(m_destinationCorner.x()),
                               m_destination.data(), m_rowBytes);
    if (m_maskImage)
        m_maskImage->GetRow(unsigned(m_maskCorner.y() + m_rowsDone), unsigned(m_maskCorner.x()), m_mask.data(),
                            m_rowBytes);
    return true;
}

// Stores the row that Read loaded and moves to the next. It has no end test of its own, so call it
// only after Read returned true.
void KLBlendLines::Write()
{
    m_destinationImage->SetRow(unsigned(m_destinationCorner.y() + m_rowsDone), unsigned(m_destinationCorner.x()),
                               m_destination.data(), m_rowBytes);
    ++m_rowsDone;
}

// Counts one row per call, but the first call of a band blends the whole band and the later ones
// just count it off. After a stop in mid-band, more rows are therefore blended than counted.
// blendRow may run in several tasks at once, so it must not change shared state unguarded.
void KLBlendLines::Step(const std::function<void(KLBlendLines&)>& blendRow)
{
    if (m_rowsDone >= m_rowCount)
        return;
    if (m_rowsDone < m_bandEnd)
    {
        ++m_rowsDone;
        return;
    }
    // An image that is both read and written goes row by row: a window
    // writing it would replace the tiles that the reading one holds.
    if (m_sourceImage == m_destinationImage || m_maskImage == m_destinationImage)
    {
        Read();
        blendRow(*this);
        Write();
        return;
    }
    // A band ends with the destination's tile row.
    const int destinationY = m_destinationCorner.y() + m_rowsDone;
    // With a Side of 128, a destination starting at row 100 and 200 rows to do, the bands have 28,
    // 128 and 44 rows. Source and mask may lie differently on their tiles; their windows then span
    // two tile rows.
    const int band = std::min(m_rowCount - m_rowsDone, KLTileWindow::Side - destinationY % KLTileWindow::Side);
    const int width = int(m_destination.size());
    const auto rows = [width, band](const QPoint& corner, int done) {
        return QRect(corner.x(), corner.y() + done, width, band);
    };
    const QRect written = rows(m_destinationCorner, m_rowsDone);
    // The destination's window first: the tiles it detaches are then its own
    // and none of them is one that the other windows read.
    const KLTileWindow destination(*m_destinationImage, written, written);
    const KLTileWindow source(*m_sourceImage, rows(m_sourceCorner, m_rowsDone));
    std::unique_ptr<KLTileWindow> mask;
    if (m_maskImage)
        mask = std::make_unique<KLTileWindow>(*m_maskImage, rows(m_maskCorner, m_rowsDone));

    // Tasks of a few rows, each with buffers of its own.
    constexpr int RowsPerTask = 8;
    std::vector<int> firsts;
    for (int first = 0; first < band; first += RowsPerTask)
        firsts.push_back(first);
    const KLBlendLines& lines = *this;
    const KLTileWindow* maskWindow = mask.get();
    // The lambda holds references to locals of this call, so the map must not return before its
    // tasks have ended.
    KLParallelMap(firsts, [&](int first) {
        // The copy's m_rowsDone stays at the band's first row. Its Read and Write would handle
        // that row each time, so the windows fill and store its buffers instead.
        KLBlendLines own(lines);
        for (int k = first, end = std::min(first + RowsPerTask, band); k < end; ++k)
        {
            const int row = lines.m_rowsDone + k;
            source.ReadRow(lines.m_sourceCorner.y() + row, lines.m_sourceCorner.x(), width, own.m_source.data());
            destination.ReadRow(lines.m_destinationCorner.y() + row, lines.m_destinationCorner.x(), width,
                                own.m_destination.data());
            if (maskWindow)
                maskWindow->ReadRow(lines.m_maskCorner.y() + row, lines.m_maskCorner.x(), width,
                                    own.m_mask.data());
            blendRow(own);
            // Each task writes only its own rows, and a row is read before it is written, so tasks
            // cannot disturb each other even where the window reads and writes the same pixels.
            destination.WriteRow(lines.m_destinationCorner.y() + row, lines.m_destinationCorner.x(), width,
                                 own.m_destination.data());
        }
    });
    // Set before the row is counted, so that the next band - 1 calls take the short way out above.
    m_bandEnd = m_rowsDone + band;
    ++m_rowsDone;
}

KLTileWindow::KLTileWindow(const Image& image, const QRect& rect)
{
    Open(image, nullptr, rect, QRect());
}

KLTileWindow::KLTileWindow(Image& image, const QRect& rect, const QRect& written)
{
    Open(image, &image, rect, written);
}

// The write locks go before the read locks: a replaced tile's new pixels are
// given back before the old ones they came from.
KLTileWindow::~KLTileWindow()
{
    m_writeLocks.clear();
    m_readLocks.clear();
}

namespace
{
// One block of default pixels shared by all windows. Its address also serves as a mark in Open for
// a slot that has no pixels to read yet.
const KLRGBA32i* TileWindowZeros()
{
    static const std::vector<KLRGBA32i> zeros(size_t(KLTileWindow::Side) * KLTileWindow::Side);
    return zeros.data();
}
} // namespace

const KLRGBA32i* KLTileWindow::LockForReading(const KLTileData* tile)
{
    // A tile that several slots share is locked once.
    for (const auto& held : m_readTiles)
        if (held.first == tile)
            return held.second;
    m_readLocks.emplace_back(tile);
    const KLRGBA32i* pixels = reinterpret_cast<const KLRGBA32i*>(m_readLocks.back().Data());
    m_readTiles.emplace_back(tile, pixels);
    return pixels;
}

// Fills one slot for each tile that rect touches inside the image. An empty cut leaves no slots,
// so nothing may then be read or written.
void KLTileWindow::Open(const Image& image, Image* writable, const QRect& rect, const QRect& written)
{
    const QRect cut = rect & image.GetRect();
    if (cut.isEmpty())
        return;
    const QRect writtenCut = written & cut;
    // Tile numbers count from the image's corner: with a Side of 128, pixels 100 to 300 touch
    // columns 0 to 2, so m_columns is 3.
    m_firstColumn = cut.left() / Side;
    m_firstRow = cut.top() / Side;
    m_columns = cut.right() / Side - m_firstColumn + 1;
    const int rows = cut.bottom() / Side - m_firstRow + 1;
    m_slots.resize(size_t(m_columns) * size_t(rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < m_columns; ++column)
        {
            Slot& slot = m_slots[size_t(row) * size_t(m_columns) + size_t(column)];
            // A missing tile keeps this pointer, so it reads as blank pixels without a test in the
            // read loops.
            slot.read = TileWindowZeros();
            const quint32 tx = quint32(m_firstColumn + column);
            const quint32 ty = quint32(m_firstRow + row);
            const QRect tileRect(int(tx) * Side, int(ty) * Side, Side, Side);
            // Guards each tile by itself: an exception is logged and the loop goes on with the
            // next tile.
            try
            {
                if (!writable || !writtenCut.intersects(tileRect))
                {
                    // The const image and constData leave a shared tile shared; reading must not
                    // make a copy.
                    const Image::Tile* tile = image.GetTile(tx, ty);
                    if (tile && tile->constData())
                        slot.read = LockForReading(tile->constData());
                    continue;
                }
                Image::Tile* tile = writable->GetTile(tx, ty);
                if (!tile || !tile->constData())
                    continue;
                // Tested through constData, as data() would already detach the tile. A tile that
                // reaches past the image's edge is never wholly inside writtenCut, so it takes the
                // copying way.
                if (tile->constData()->ref.loadRelaxed() != 1 && writtenCut.contains(tileRect))
                {
                    // Every pixel will be written: a new tile instead of a copy.
                    m_kept.push_back(*tile);
                    *tile = Image::Tile(new KLTileData);
                    // m_kept holds on to the old pixels, which would otherwise lose this reference
                    // when the tile is replaced. Reads go on seeing them while writes go to the
                    // new tile.
                    slot.read = LockForReading(m_kept.back().constData());
                }
                m_writeLocks.emplace_back(tile->data()); // detaches a shared tile
                slot.write = reinterpret_cast<KLRGBA32i*>(m_writeLocks.back().Data());
                // Only a replaced tile has its own read pointer by now. Here reads and writes
                // share the pixels, so a read after a write sees the new values.
                if (slot.read == TileWindowZeros())
                    slot.read = slot.write;
            }
            catch (const std::exception& e)
            {
                KL_LOG_ERROR("src\\KLFilterProcessingLines", QString::fromLocal8Bit(e.what()));
            }
        }
}

// Copies a run of pixels tile by tile: with a Side of 128, 20 pixels from x = 120 are 8 from one
// tile and 12 from the next. Coordinates are those of the image and must not be negative.
void KLTileWindow::ReadRow(int y, int x, int count, KLRGBA32i* pixels) const
{
    const int row = y / Side;
    const size_t line = size_t(y % Side) * Side;
    while (count > 0)
    {
        const int inTile = x % Side;
        const int n = std::min(count, Side - inTile);
        std::memcpy(pixels, At(x / Side, row).read + line + size_t(inTile), size_t(n) * sizeof(KLRGBA32i));
        pixels += n;
        x += n;
        count -= n;
    }
}

void KLTileWindow::WriteRow(int y, int x, int count, const KLRGBA32i* pixels) const
{
    const int row = y / Side;
    const size_t line = size_t(y % Side) * Side;
    while (count > 0)
    {
        const int inTile = x % Side;
        const int n = std::min(count, Side - inTile);
        // A slot that cannot be written is skipped, but the position still moves on, so the
        // remaining pixels land in their right places.
        if (KLRGBA32i* tile = At(x / Side, row).write)
            std::memcpy(tile + line + size_t(inTile), pixels, size_t(n) * sizeof(KLRGBA32i));
        pixels += n;
        x += n;
        count -= n;
    }
}

// Turns columns into lines: lines[k][i] receives the pixel at x + k, y + i. The tile column is
// worked out once, so all count columns must lie in the same one.
void KLTileWindow::ReadColumns(int x, int count, int y, int length, KLRGBA32i* const* lines) const
{
    const int column = x / Side;
    const int inTile = x % Side;
    for (int i = 0; i < length;)
    {
        const int inRow = (y + i) % Side;
        const int n = std::min(length - i, Side - inRow);
        const KLRGBA32i* from = At(column, (y + i) / Side).read + size_t(inRow) * Side + size_t(inTile);
        // Goes along the tile's rows, the order they have in memory, and spreads each row over the
        // lines.
        for (int r = 0; r < n; ++r, from += Side)
            for (int k = 0; k < count; ++k)
                lines[k][i + r] = from[k];
        i += n;
    }
}

// The reverse of ReadColumns, with the same limit to one tile column; parts without a writable
// tile are skipped.
void KLTileWindow::WriteColumns(int x, int count, int y, int length, const KLRGBA32i* const* lines) const
{
    const int column = x / Side;
    const int inTile = x % Side;
    for (int i = 0; i < length;)
    {
        const int inRow = (y + i) % Side;
        const int n = std::min(length - i, Side - inRow);
        if (KLRGBA32i* to = At(column, (y + i) / Side).write)
        {
            to += size_t(inRow) * Side + size_t(inTile);
            for (int r = 0; r < n; ++r, to += Side)
                for (int k = 0; k < count; ++k)
                    to[k] = lines[k][i + r];
        }
        i += n;
    }
}
