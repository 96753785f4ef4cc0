#pragma once
// What the line passes of the filters share: the parallel map over the pixels
// of one line, the tiles of a band of lines held for the whole band, and the
// rows that a blend lays from one image onto another (through a mask where
// there is one).

#include "image_export.h"
#include "KLParallelFor.h"
#include "KLPixelTypes.h"
#include "KLTileData.h"
#include "KLTileLock.h"

#include <QtCore/QRect>
#include <QtCore/QSharedDataPointer>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

template <class P, int TW, int TH>
class KLImage;

// The n pixel indices of a line, handed to the global thread pool in chunks
// (ChunkPixels long unless the line says otherwise, see KLParallelFor): every
// index is handled exactly once, and the maps return when all are done. A line
// of one chunk is handled in the calling thread.
class IMAGE_EXPORT KLLineIndex
{
public:
    static constexpr int ChunkPixels = 64;

    explicit KLLineIndex(int count = 0, int chunkPixels = ChunkPixels);

    int GetCount() const { return m_count; }

    // Calls chunk(first, end) for the indices first .. end - 1 of every
    // chunk; chunk may run on several threads at once, for different chunks.
    template <class Chunk>
    void MapChunks(const Chunk& chunk) const
    {
        const int count = m_count;
        const int length = m_chunkPixels;
        if (m_chunks.size() <= 1)
        {
            chunk(0, count);
            return;
        }
        KLParallelMap(m_chunks, [&chunk, count, length](int first) {
            chunk(first, std::min(first + length, count));
        });
    }

    // Calls pixel(i) for every index i of the line.
    template <class Pixel>
    void Map(const Pixel& pixel) const
    {
        MapChunks([&pixel](int first, int end) {
            for (int i = first; i < end; ++i)
                pixel(i);
        });
    }

private:
    int m_count;
    int m_chunkPixels;
    std::vector<int> m_chunks; // the first index of every chunk
};

// The tiles of an image under a rectangle, taken from the tile store once
// for a band of lines that several threads then read and write at once (a
// lock a tile and a line would cost more than the pixels). A window for
// writing detaches the shared tiles it will write; a shared tile that the
// written rectangle covers whole is not copied but replaced by a new tile,
// which the band fills while it still reads the old one. Each pixel of the
// written rectangle must then be written by the band. A tile that cannot be
// reached is logged: it reads as zeros and takes no writes.
//
// The window is built and destroyed in one thread; in between, any thread
// may read and write through it, different threads different pixels.
class IMAGE_EXPORT KLTileWindow
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr int Side = 128;

    // Reading the tiles under rect (cut to the image).
    KLTileWindow(const Image& image, const QRect& rect);
    // Reading the tiles under rect and writing those under written, a part
    // of rect.
    KLTileWindow(Image& image, const QRect& rect, const QRect& written);
    ~KLTileWindow();
    KLTileWindow(const KLTileWindow&) = delete;
    KLTileWindow& operator=(const KLTileWindow&) = delete;

    // count pixels of row y from x, inside the window.
    void ReadRow(int y, int x, int count, KLRGBA32i* pixels) const;
    void WriteRow(int y, int x, int count, const KLRGBA32i* pixels) const;
    // The columns x .. x + count - 1, all in one tile column, from row y on
    // for length rows: column k to or from lines[k].
    void ReadColumns(int x, int count, int y, int length, KLRGBA32i* const* lines) const;
    void WriteColumns(int x, int count, int y, int length, const KLRGBA32i* const* lines) const;
    // The pixels of tile (column, row) of the image to read and to write
    // (null when it takes no writes).
    const KLRGBA32i* ReadTile(int column, int row) const { return At(column, row).read; }
    KLRGBA32i* WriteTile(int column, int row) const { return At(column, row).write; }

private:
    struct Slot
    {
        const KLRGBA32i* read = nullptr;
        KLRGBA32i* write = nullptr;
    };

    void Open(const Image& image, Image* writable, const QRect& rect, const QRect& written);
    const KLRGBA32i* LockForReading(const KLTileData* tile);
    const Slot& At(int column, int row) const
    {
        return m_slots[size_t(row - m_firstRow) * size_t(m_columns) + size_t(column - m_firstColumn)];
    }

    int m_firstColumn = 0;
    int m_firstRow = 0;
    int m_columns = 0;
    std::vector<Slot> m_slots;
    // The replaced tiles stay alive while the window reads them.
    std::vector<QSharedDataPointer<KLTileData>> m_kept;
    std::vector<std::pair<const KLTileData*, const KLRGBA32i*>> m_readTiles;
    std::deque<KLTileReadLock> m_readLocks;
    std::deque<KLTileWriteLock> m_writeLocks;
};

// The rows of a blend of a source image onto a destination image, through a
// mask image where one is given. The three rectangles are brought to their
// common size (a null rectangle standing for its whole image), each keeping
// its top-left corner; then the source, the destination and the mask
// rectangle are cut in turn to their images, and every cut moves the same
// edges of the other two, so that the three stay aligned pixel for pixel.
// Nothing common leaves no rows.
class IMAGE_EXPORT KLBlendLines
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    KLBlendLines() = default;
    // mask may be null: a blend of two images.
    KLBlendLines(const Image* source, Image* destination, const Image* mask, const QRect& sourceRect,
                 const QRect& destinationRect, const QRect& maskRect);

    // The rows that a blend built from the same arguments would take.
    static int RowCount(const Image* source, const Image* destination, const Image* mask, const QRect& sourceRect,
                        const QRect& destinationRect, const QRect& maskRect);

    int GetRowCount() const { return m_rowCount; }
    int GetRowsDone() const { return m_rowsDone; }
    const KLLineIndex& Index() const { return m_index; }

    // Reads the next row of each image into its buffer; false when every row
    // is done.
    bool Read();
    // Writes the destination buffer back and moves to the next row.
    void Write();

    // One row of the blend, with blendRow(lines) applying the blender to
    // every index of lines' buffers (a copy of these lines with buffers of
    // its own; blendRow may run on several threads at once, for different
    // copies). The rows go to the global pool a band at a time (see
    // KLParallelFor): the step at the first row of a band blends the whole
    // band, the others only count.
    void Step(const std::function<void(KLBlendLines&)>& blendRow);

    const std::vector<KLRGBA32i>& Source() const { return m_source; }
    std::vector<KLRGBA32i>& Destination() { return m_destination; }
    const std::vector<KLRGBA32i>& Mask() const { return m_mask; }

private:
    const Image* m_sourceImage = nullptr;
    Image* m_destinationImage = nullptr;
    const Image* m_maskImage = nullptr;
    std::vector<KLRGBA32i> m_source;
    std::vector<KLRGBA32i> m_destination;
    std::vector<KLRGBA32i> m_mask;
    KLLineIndex m_index;
    unsigned m_rowBytes = 0;
    QPoint m_sourceCorner;
    QPoint m_destinationCorner;
    QPoint m_maskCorner;
    int m_rowCount = 0;
    int m_rowsDone = 0;
    int m_bandEnd = 0; // rows before it are blended already
};

// One blended row: the blender is bound to the row buffers and applied to
// every pixel index, and the destination row is written back.
template <class Blender>
void KLBlendLineStep(KLBlendLines& lines, Blender& blender)
{
    lines.Step([&blender](KLBlendLines& row) {
        Blender bound = blender;
        bound.Bind(row);
        for (int i = 0, n = row.Index().GetCount(); i < n; ++i)
            bound(i);
    });
}
