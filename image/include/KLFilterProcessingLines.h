#pragma once
// What the line passes of the filters share: the parallel map over the pixels
// of one line, and the rows that a blend lays from one image onto another
// (through a mask where there is one).

#include "image_export.h"
#include "KLPixelTypes.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QRect>

#include <algorithm>
#include <vector>

template <class P, int TW, int TH>
class KLImage;

// The n pixel indices of a line, handed to the global thread pool in chunks
// (ChunkPixels long unless the line says otherwise): every index is handled
// exactly once, and the maps return when all are done. A line of one chunk is
// handled in the calling thread.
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
        QtConcurrent::blockingMap(m_chunks, [&chunk, count, length](int first) {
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
    mutable std::vector<int> m_chunks; // the first index of every chunk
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
};

// One blended row: the blender is bound to the row buffers and applied to
// every pixel index, and the destination row is written back.
template <class Blender>
void KLBlendLineStep(KLBlendLines& lines, Blender& blender)
{
    if (!lines.Read())
        return;
    blender.Bind(lines);
    const Blender& bound = blender;
    lines.Index().Map([&bound](int i) { bound(i); });
    lines.Write();
}
