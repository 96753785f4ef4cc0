#pragma once
// The line passes of the filters. A pass owns one share of line-by-line work
// over a KLImage<KLRGBA32i, 128, 128> and does one line per Step(); the run
// that drives it checks its cancel flag and reports progress between steps.
// Each pass has a static StepCount, taking the image and rectangle arguments
// of its constructor, that tells how many steps it will take before it is
// built.
//
// Kernel passes (KLKernelRowPass, KLKernelColumnPass): a 1-D kernel of
// KLKernels1D.h along rows or columns, in place. The kernel reads Left()
// pixels before and Right() after the one it computes; pixels around the
// rectangle inside the image are real context, beyond the image the edge
// pixel repeats. A null rectangle is the whole image.
//
// Blur passes (KLBlurRowPass, KLBlurColumnPass and the zero-padded
// KLPaddedBlurRowPass, KLPaddedBlurColumnPass): a running-sum accumulator of
// KLBlurAccumulators.h over a window of 2r + 1 samples, read from a snapshot
// of the image taken when the pass is built. Beyond the image the edge pixel
// repeats, or, padded, a pixel of all zeros counts. An invalid rectangle is
// the whole image. The destination line starts all zeros and only the
// accumulator's Finalize writes it.
//
// Blend passes (KLBlendRowPass, KLSelectionBlendRowPass): lay the rows of one
// image onto another with a blender of KLBlender.h (see KLBlendLines for the
// clipping). A null rectangle is the whole of its image.
//
// In-place tile passes (KLInPlaceTilePass, KLInPlacePositionalTilePass): an
// operation changes the pixels inside a rectangle where they lie, one tile
// per Step(), tiles row by row from the top, each row from the left, and
// inside a tile row by row. The rectangle is cut to the image but never
// widened (pass the image's own rectangle for the whole image). The plain
// pass calls operation(pixel) in the calling thread, in that order; the
// positional one calls operation(x, y, pixel) with image coordinates: the
// step at the first tile of a row of tiles does that row and the next ones up
// to a few million pixels, their tiles in blocks of rows spread over the
// global thread pool (the others of those steps only count).
//
// Every rectangle is cut to the image; nothing left means no steps. The
// line passes work in bands of lines inside one row or column of tiles: the
// step at a band's first line does the whole band, its lines (or groups of
// neighbouring columns, read across a tile's rows at once) spread over the
// global thread pool, and the band's other steps only count. A band is as
// long as the work of one line allows, so that a cancel is seen soon; a band
// of fewer lines than the pool has threads spreads the pixels of each line
// over the pool in chunks instead (a blur pass's chunks are long, each
// priming its own window).

#include "KLBlender.h"
#include "KLBlurAccumulators.h"
#include "KLFilterProcessingLines.h"
#include "KLImage"
#include "KLKernels1D.h"

#include <QtCore/QRect>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>
#include <vector>

namespace KLFilterPasses
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// Which way a pass walks: along rows (lines are rows, pixels run along x) or
// along columns.
enum class Direction
{
    Rows,
    Columns
};

// The part of a line pass's image that it works on, in line terms.
struct LineSpan
{
    int firstLine = 0; // rows: y1; columns: x1
    int lastLine = -1;
    int first = 0; // along the line: rows x1, columns y1
    int last = -1;
    int length = 0; // the line's length in the image

    int LineCount() const { return lastLine >= firstLine ? lastLine - firstLine + 1 : 0; }
};

// rect cut to the image (after wholeImage chose whether it stands for the
// whole image), in line terms.
IMAGE_EXPORT LineSpan MakeLineSpan(const Image& image, const QRect& rect, bool wholeImage, Direction direction);

// The tiles that a rectangle cut to an image touches, in tile units; none
// for an empty cut.
struct TileSpan
{
    QRect rect; // the cut rectangle, in pixels
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;

    int Count() const
    {
        return lastColumn < firstColumn || lastRow < firstRow
                   ? 0
                   : (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
    }
};

IMAGE_EXPORT TileSpan MakeTileSpan(const Image& image, const QRect& rect);

// The rectangle of count lines from firstLine, length pixels along them
// from from.
IMAGE_EXPORT QRect LinesRect(Direction direction, int firstLine, int count, int from, int length);
// count neighbouring lines from firstLine (inside one row or column of the
// window's tiles), length pixels from from, to or from lines[k].
IMAGE_EXPORT void ReadLines(const KLTileWindow& window, Direction direction, int firstLine, int count, int from,
                            int length, KLRGBA32i* const* lines);
IMAGE_EXPORT void WriteLines(const KLTileWindow& window, Direction direction, int firstLine, int count, int from,
                             int length, const KLRGBA32i* const* lines);
// The last line of the band that starts at line: inside line's row or
// column of tiles, at most lines long, not past last.
IMAGE_EXPORT int BandLast(int line, int lines, int last);
IMAGE_EXPORT int PoolThreads();

// Lines of one band a pool task takes: a few, so that a band still gives
// every thread work.
IMAGE_EXPORT int LinesPerTask(int bandLines);

// The line buffers of one pool task: count lines of sourceLength and
// destinationLength pixels exactly, the destination lines all zeros. The buffers
// belong to the calling thread and are reused by its next task (a new
// allocation a task would cost page faults for every band).
struct IMAGE_EXPORT TaskLines
{
    static TaskLines& ForThread(int count, size_t sourceLength, size_t destinationLength);

    std::vector<std::vector<KLRGBA32i>> source;
    std::vector<std::vector<KLRGBA32i>> destination;
    std::vector<KLRGBA32i*> sourcePointers;
    std::vector<KLRGBA32i*> destinationPointers;
};

// lineWork(firstLine, count) for every group of LinesPerTask lines of
// the band first .. last, the groups over the pool.
template <class LineWork>
void MapLineGroups(int first, int last, const LineWork& lineWork)
{
    const int per = LinesPerTask(last - first + 1);
    std::vector<int> groups;
    for (int line = first; line <= last; line += per)
        groups.push_back(line);
    KLParallelMap(groups, [&lineWork, per, last](int line) {
        lineWork(line, std::min(per, last - line + 1));
    });
}

template <class Operation, bool Positional>
class InPlaceTilePass
{
public:
    static constexpr int TileSide = 128;

    static int StepCount(const Image* image, const QRect& rect)
    {
        return image ? MakeTileSpan(*image, rect).Count() : 0;
    }

    InPlaceTilePass(Image* image, const QRect& rect, const Operation& operation)
        : m_image(image), m_operation(operation)
    {
        if (image)
            m_span = MakeTileSpan(*image, rect);
        m_column = m_span.firstColumn;
        m_row = m_span.firstRow;
    }
    InPlaceTilePass(const InPlaceTilePass&) = delete;
    InPlaceTilePass& operator=(const InPlaceTilePass&) = delete;

    bool AtEnd() const { return m_span.Count() == 0 || m_row > m_span.lastRow; }

    // Changes the next tile and returns false; true, doing nothing, once
    // every tile is done.
    bool Step()
    {
        if (AtEnd())
            return true;
        const int column = m_column;
        const int row = m_row;
        if (++m_column > m_span.lastColumn)
        {
            m_column = m_span.firstColumn;
            ++m_row;
        }
        if constexpr (Positional)
        {
            if (row > m_bandLastRow)
            {
                // Rows of tiles up to about BandPixels pixels at once.
                const qint64 rowPixels = qint64(m_span.rect.width()) * TileSide;
                const int rows = int(std::clamp<qint64>(BandPixels / rowPixels, 1, m_span.lastRow - row + 1));
                m_bandLastRow = row + rows - 1;
                MapTileRows(row, m_bandLastRow);
            }
        }
        else
        {
            const QRect local = LocalRect(column, row).translated(column * TileSide, row * TileSide);
            const KLTileWindow window(*m_image, local, local);
            ChangeRows(window, column, row, local.top() % TileSide, local.bottom() % TileSide);
        }
        return false;
    }

private:
    static constexpr int RowsPerTask = 32;
    static constexpr qint64 BandPixels = qint64(1) << 22;

    // The part of the rectangle on tile (column, row), in the tile's pixels.
    QRect LocalRect(int column, int row) const
    {
        const QPoint origin(column * TileSide, row * TileSide);
        return (m_span.rect & QRect(origin, QSize(TileSide, TileSide))).translated(-origin);
    }

    // The tiles of rows of tiles first .. last in blocks of RowsPerTask
    // rows, one pool task a block: a task of a single short row would cost
    // more to hand out than to do.
    void MapTileRows(int first, int last)
    {
        const QRect band = m_span.rect & QRect(0, first * TileSide, INT_MAX, (last - first + 1) * TileSide);
        const KLTileWindow window(*m_image, band, band);
        struct Block
        {
            int column;
            int row;
            int first; // the block's first row in the tile
        };
        std::vector<Block> blocks;
        for (int row = first; row <= last; ++row)
            for (int column = m_span.firstColumn; column <= m_span.lastColumn; ++column)
            {
                const QRect local = LocalRect(column, row);
                for (int y = local.top(); y <= local.bottom(); y += RowsPerTask)
                    blocks.push_back(Block{column, row, y});
            }
        InPlaceTilePass* pass = this;
        KLParallelMap(blocks, [pass, &window](const Block& block) {
            const int end = std::min(block.first + RowsPerTask - 1, pass->LocalRect(block.column, block.row).bottom());
            pass->ChangeRows(window, block.column, block.row, block.first, end);
        });
    }

    // The operation over rows first .. last of tile (column, row), inside
    // the rectangle. The positional operation is called as const: the
    // pool calls it on several threads at once.
    void ChangeRows(const KLTileWindow& window, int column, int row, int first, int last)
    {
        KLRGBA32i* tile = window.WriteTile(column, row);
        if (!tile)
            return;
        const KLRGBA32i* old = window.ReadTile(column, row);
        const QRect local = LocalRect(column, row);
        const QPoint origin(column * TileSide, row * TileSide);
        for (int y = first; y <= last; ++y)
        {
            KLRGBA32i* line = tile + y * TileSide;
            // A new tile in place of a shared one: the whole tile is ours
            // to change; the old pixels come over a row at a time.
            if (old != tile)
                std::copy_n(old + y * TileSide, TileSide, line);
            for (int x = local.left(); x <= local.right(); ++x)
            {
                if constexpr (Positional)
                    std::as_const(m_operation)(origin.x() + x, origin.y() + y, line[x]);
                else
                    m_operation(line[x]);
            }
        }
    }

    Image* m_image;
    Operation m_operation;
    TileSpan m_span;
    int m_column = 0;
    int m_row = 0;
    int m_bandLastRow = -1; // rows of tiles up to it are done
};

// Kernels that compute the alpha alone: the pass gives each destination
// pixel the colour of its source pixel first.
template <class Kernel>
struct WritesAlphaOnly : std::false_type
{
};
template <>
struct WritesAlphaOnly<KLGaussianAlpha1D> : std::true_type
{
};

// Kernels that compute a run of destination elements at once (Run(first,
// end)), faster than one call a pixel and with the same result.
template <class Kernel, class = void>
struct RunsWholeLines : std::false_type
{
};
template <class Kernel>
struct RunsWholeLines<Kernel, std::void_t<decltype(std::declval<const Kernel&>().Run(0, 0))>> : std::true_type
{
};

// kernel's destination elements first .. end - 1.
template <class Kernel>
void RunKernel(const Kernel& kernel, const KLRGBA32i* source, KLRGBA32i* destination, int offset, int first, int end)
{
    if constexpr (RunsWholeLines<Kernel>::value)
    {
        kernel.Run(first, end);
    }
    else
    {
        for (int i = first; i < end; ++i)
        {
            if (WritesAlphaOnly<Kernel>::value)
                destination[i] = source[i + offset];
            kernel(i);
        }
    }
}

template <class Kernel, Direction Along>
class KernelPass
{
public:
    static int StepCount(const Image* image, const QRect& rect)
    {
        return image ? MakeLineSpan(*image, rect, rect.isNull(), Along).LineCount() : 0;
    }

    KernelPass(const Kernel& kernel, Image* image, const QRect& rect)
        : m_kernel(kernel), m_image(image)
    {
        if (!image)
            return;
        m_span = MakeLineSpan(*image, rect, rect.isNull(), Along);
        if (m_span.LineCount() == 0)
            return;
        m_current = m_span.firstLine;
        m_sourceStart = std::max(0, m_span.first - m_kernel.Left());
        const int sourceEnd = int(std::min<qint64>(qint64(m_span.last) + m_kernel.Right(), m_span.length - 1));
        m_source.resize(size_t(sourceEnd - m_sourceStart + 1));
        m_destination.resize(size_t(m_span.last - m_span.first + 1));
        // Chunks of about the same work whatever the kernel's reach.
        const qint64 taps = qint64(m_kernel.Left()) + m_kernel.Right() + 1;
        m_index = KLLineIndex(int(m_destination.size()), int(std::max<qint64>(KLLineIndex::ChunkPixels, ChunkTaps / taps)));
        m_kernel.SetSource(&m_source);
        m_kernel.SetDestination(&m_destination);
        m_kernel.SetSourceOffset(m_span.first - m_sourceStart);
    }
    KernelPass(const KernelPass&) = delete;
    KernelPass& operator=(const KernelPass&) = delete;

    // Filters the next line; nothing once the last one is done.
    void Step()
    {
        if (m_span.LineCount() == 0 || m_current > m_span.lastLine)
            return;
        if (m_current > m_bandLast)
            RunBand();
        ++m_current;
    }

private:
    static constexpr qint64 ChunkTaps = 4096;
    // The taps a band may take: a band ends within a few milliseconds. A
    // kernel that runs whole lines in vectors does about eight times the taps
    // in that time; its bands of whole tiles give the pool even shares.
    static constexpr qint64 BandTaps = RunsWholeLines<Kernel>::value ? qint64(1) << 28 : qint64(1) << 25;

    void RunBand()
    {
        const qint64 taps = qint64(m_kernel.Left()) + m_kernel.Right() + 1;
        const qint64 lineTaps = std::max<qint64>(1, taps * qint64(m_destination.size()));
        m_bandLast = BandLast(m_current, int(std::clamp<qint64>(BandTaps / lineTaps, 1, 128)), m_span.lastLine);
        const int count = m_bandLast - m_current + 1;
        const int sourceLength = int(m_source.size());
        const int length = int(m_destination.size());
        const KLTileWindow window(*m_image, LinesRect(Along, m_current, count, m_sourceStart, sourceLength),
                                  LinesRect(Along, m_current, count, m_span.first, length));
        const int offset = m_span.first - m_sourceStart;
        if (count < PoolThreads())
        {
            // Few lines: the pixels of each over the pool.
            KLRGBA32i* source = m_source.data();
            KLRGBA32i* destination = m_destination.data();
            for (int line = m_current; line <= m_bandLast; ++line)
            {
                ReadLines(window, Along, line, 1, m_sourceStart, sourceLength, &source);
                const Kernel& kernel = m_kernel;
                m_index.MapChunks([&kernel, source, destination, offset](int first, int end) {
                    RunKernel(kernel, source, destination, offset, first, end);
                });
                WriteLines(window, Along, line, 1, m_span.first, length, &destination);
            }
            return;
        }
        const Kernel& shared = m_kernel;
        const int from = m_sourceStart;
        const int first = m_span.first;
        MapLineGroups(m_current, m_bandLast, [&](int line, int lines) {
            TaskLines& buffers = TaskLines::ForThread(lines, size_t(sourceLength), size_t(length));
            ReadLines(window, Along, line, lines, from, sourceLength, buffers.sourcePointers.data());
            Kernel kernel(shared);
            kernel.SetSourceOffset(offset);
            for (int k = 0; k < lines; ++k)
            {
                const std::vector<KLRGBA32i>& source = buffers.source[size_t(k)];
                std::vector<KLRGBA32i>& destination = buffers.destination[size_t(k)];
                kernel.SetSource(&source);
                kernel.SetDestination(&destination);
                RunKernel(kernel, source.data(), destination.data(), offset, 0, length);
            }
            WriteLines(window, Along, line, lines, first, length, buffers.destinationPointers.data());
        });
    }

    Kernel m_kernel;
    Image* m_image;
    LineSpan m_span;
    int m_current = 0;
    int m_bandLast = -1; // lines up to it are done
    int m_sourceStart = 0;
    std::vector<KLRGBA32i> m_source;
    std::vector<KLRGBA32i> m_destination;
    KLLineIndex m_index;
};

template <class Accumulator, Direction Along, bool Padded>
class BlurPass
{
public:
    static int StepCount(const Image* image, const QRect& rect)
    {
        return image ? MakeLineSpan(*image, rect, !rect.isValid(), Along).LineCount() : 0;
    }

    // The radius is kept within what the accumulators hold
    // (KLBlurWindow::BoundedRadius).
    BlurPass(int radius, const Accumulator& accumulator, Image* image, const QRect& rect)
        : m_radius(KLBlurWindow::BoundedRadius(radius)), m_accumulator(accumulator), m_image(image)
    {
        if (!image)
            return;
        m_span = MakeLineSpan(*image, rect, !rect.isValid(), Along);
        if (m_span.LineCount() == 0)
            return;
        m_snapshot = *image;
        m_current = m_span.firstLine;
        m_sourceStart = std::max(0, m_span.first - m_radius - 1);
        const int sourceEnd = std::min(m_span.last + m_radius, m_span.length - 1);
        m_source.resize(size_t(sourceEnd - m_sourceStart + 1));
        m_destination.assign(size_t(m_span.last - m_span.first + 1), KLRGBA32i());
        // Each chunk of the line primes its own window of 2r + 1 samples; long
        // chunks keep that below an eighth of the work.
        const qint64 chunk = std::max<qint64>(MinChunkPixels, 8 * (2 * qint64(m_radius) + 1));
        m_index = KLLineIndex(int(m_destination.size()), int(std::min<qint64>(chunk, INT_MAX)));
    }
    BlurPass(const BlurPass&) = delete;
    BlurPass& operator=(const BlurPass&) = delete;

    // Blurs the next line and returns false; true when no line was left.
    bool Step()
    {
        if (m_span.LineCount() == 0 || m_current > m_span.lastLine)
            return true;
        if (m_current > m_bandLast)
            RunBand();
        ++m_current;
        return false;
    }

private:
    static constexpr int MinChunkPixels = 512;

    void RunBand()
    {
        m_bandLast = BandLast(m_current, KLTileWindow::Side, m_span.lastLine);
        const int count = m_bandLast - m_current + 1;
        const int sourceLength = int(m_source.size());
        const int length = int(m_destination.size());
        // Every pixel of the band is written: the destination's shared tiles
        // are replaced, not copied.
        const KLTileWindow destination(*m_image, LinesRect(Along, m_current, count, m_span.first, length),
                                       LinesRect(Along, m_current, count, m_span.first, length));
        const KLTileWindow source(m_snapshot, LinesRect(Along, m_current, count, m_sourceStart, sourceLength));
        if (count < PoolThreads())
        {
            // Few lines: each in long chunks over the pool.
            KLRGBA32i* sourceLine = m_source.data();
            KLRGBA32i* destinationLine = m_destination.data();
            for (int line = m_current; line <= m_bandLast; ++line)
            {
                ReadLines(source, Along, line, 1, m_sourceStart, sourceLength, &sourceLine);
                const BlurPass& pass = *this;
                m_index.MapChunks([&pass, sourceLine, destinationLine](int first, int end) {
                    pass.BlurChunk(sourceLine, destinationLine, first, end);
                });
                WriteLines(destination, Along, line, 1, m_span.first, length, &destinationLine);
            }
            return;
        }
        const BlurPass& pass = *this;
        MapLineGroups(m_current, m_bandLast, [&](int line, int lines) {
            TaskLines& buffers = TaskLines::ForThread(lines, size_t(sourceLength), size_t(length));
            ReadLines(source, Along, line, lines, pass.m_sourceStart, sourceLength, buffers.sourcePointers.data());
            for (int k = 0; k < lines; ++k)
                pass.BlurChunk(buffers.sourcePointers[size_t(k)], buffers.destinationPointers[size_t(k)], 0, length);
            WriteLines(destination, Along, line, lines, pass.m_span.first, length,
                       buffers.destinationPointers.data());
        });
    }

    // The sample at pos of the line read from the source start on: beyond
    // the image the edge pixel, or a zero pixel when padded.
    const KLRGBA32i& Sample(const KLRGBA32i* source, int pos) const
    {
        static const KLRGBA32i zero;
        const int last = m_span.length - 1;
        if (Padded && (pos < 0 || pos > last))
            return zero;
        return source[std::clamp(pos, 0, last) - m_sourceStart];
    }

    // Destination pixels first .. end - 1 (x1 + first ..): the window of the
    // first one starts as the window just left of it, x - r - 1 .. x + r - 1,
    // and then slides. Chunks write disjoint parts of the destination.
    void BlurChunk(const KLRGBA32i* source, KLRGBA32i* destination, int first, int end) const
    {
        Accumulator accumulator = m_accumulator;
        accumulator.Reset();
        const int x0 = m_span.first + first;
        KLBlurWindow::AddClampedSamples(
            accumulator, [this, source](int pos) { return Sample(source, pos); }, m_span.length - 1,
            qint64(x0) - m_radius - 1, qint64(x0) + m_radius - 1, Padded);
        for (int k = first, x = x0; k < end; ++k, ++x)
        {
            accumulator.Subtract(Sample(source, x - m_radius - 1));
            accumulator.Add(Sample(source, x + m_radius));
            accumulator.Finalize(destination[k]);
        }
    }

    int m_radius;
    Accumulator m_accumulator;
    Image* m_image;
    Image m_snapshot;
    LineSpan m_span;
    int m_current = 0;
    int m_bandLast = -1; // lines up to it are done
    int m_sourceStart = 0;
    std::vector<KLRGBA32i> m_source;
    std::vector<KLRGBA32i> m_destination;
    KLLineIndex m_index;
};
} // namespace KLFilterPasses

template <class Kernel>
using KLKernelRowPass = KLFilterPasses::KernelPass<Kernel, KLFilterPasses::Direction::Rows>;
template <class Kernel>
using KLKernelColumnPass = KLFilterPasses::KernelPass<Kernel, KLFilterPasses::Direction::Columns>;

template <class Operation>
using KLInPlaceTilePass = KLFilterPasses::InPlaceTilePass<Operation, false>;
template <class Operation>
using KLInPlacePositionalTilePass = KLFilterPasses::InPlaceTilePass<Operation, true>;

template <class Accumulator>
using KLBlurRowPass = KLFilterPasses::BlurPass<Accumulator, KLFilterPasses::Direction::Rows, false>;
template <class Accumulator>
using KLBlurColumnPass = KLFilterPasses::BlurPass<Accumulator, KLFilterPasses::Direction::Columns, false>;
template <class Accumulator>
using KLPaddedBlurRowPass = KLFilterPasses::BlurPass<Accumulator, KLFilterPasses::Direction::Rows, true>;
template <class Accumulator>
using KLPaddedBlurColumnPass = KLFilterPasses::BlurPass<Accumulator, KLFilterPasses::Direction::Columns, true>;

// The rows of source laid onto destination by a KLBlend::KLBlender.
template <class Blender>
class KLBlendRowPass
{
public:
    using Image = KLFilterPasses::Image;

    static int StepCount(const Image* source, const Image* destination, const QRect& sourceRect,
                         const QRect& destinationRect)
    {
        return KLBlendLines::RowCount(source, destination, nullptr, sourceRect, destinationRect, QRect());
    }

    KLBlendRowPass(const Blender& blender, const Image* source, Image* destination, const QRect& sourceRect,
                   const QRect& destinationRect)
        : m_blender(blender), m_lines(source, destination, nullptr, sourceRect, destinationRect, QRect())
    {
    }

    // Blends the next row; nothing once every row is done.
    void Step() { KLBlendLineStep(m_lines, m_blender); }

private:
    Blender m_blender;
    KLBlendLines m_lines;
};

// The rows of source laid onto destination through a mask by a
// KLBlend::KLSelectionBlender.
template <class Blender>
class KLSelectionBlendRowPass
{
public:
    using Image = KLFilterPasses::Image;

    static int StepCount(const Image* source, const Image* destination, const Image* mask, const QRect& sourceRect,
                         const QRect& destinationRect, const QRect& maskRect)
    {
        return mask ? KLBlendLines::RowCount(source, destination, mask, sourceRect, destinationRect, maskRect) : 0;
    }

    KLSelectionBlendRowPass(const Blender& blender, const Image* source, Image* destination, const Image* mask,
                            const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect)
        : m_blender(blender)
        , m_lines(mask ? KLBlendLines(source, destination, mask, sourceRect, destinationRect, maskRect)
                       : KLBlendLines())
    {
    }

    void Step() { KLBlendLineStep(m_lines, m_blender); }

private:
    Blender m_blender;
    KLBlendLines m_lines;
};
