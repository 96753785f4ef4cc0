/*
 * Works out which lines and tiles a filter pass covers, moves lines between a tile window and line
 * buffers, and sizes the bands and tasks. Direction lets one pass treat rows and columns alike: a
 * line is a row or a column, and positions run along it. BandLast keeps a band within one tile, as
 * the column access of KLTileWindow needs.
 */
#include "KLFilterProcessingPasses.h"

#include <QtCore/QThreadPool>

namespace KLFilterPasses
{
// All limits are inclusive, but length is the image's full extent along a line, not that of the
// cut. For rows of a 300 x 200 image and a 50 x 30 rectangle at (10, 20), lines are 20 to 49,
// positions 10 to 59 and length 300.
LineSpan MakeLineSpan(const Image& image, const QRect& rect, bool wholeImage, Direction direction)
{
    const QRect cut = wholeImage ? image.GetRect() : rect & image.GetRect();
    LineSpan span;
    if (cut.isEmpty())
        return span;
    const bool rows = direction == Direction::Rows;
    span.firstLine = rows ? cut.top() : cut.left();
    span.lastLine = rows ? cut.bottom() : cut.right();
    span.first = rows ? cut.left() : cut.top();
    span.last = rows ? cut.right() : cut.bottom();
    span.length = rows ? image.GetWidth() : image.GetHeight();
    return span;
}

TileSpan MakeTileSpan(const Image& image, const QRect& rect)
{
    TileSpan span;
    span.rect = rect & image.GetRect();
    if (span.rect.isEmpty())
    {
        // Gives an empty cut one form, whatever rectangle came in.
        span.rect = QRect();
        return span;
    }
    span.firstColumn = span.rect.left() / 128;
    span.lastColumn = span.rect.right() / 128;
    span.firstRow = span.rect.top() / 128;
    span.lastRow = span.rect.bottom() / 128;
    return span;
}

QRect LinesRect(Direction direction, int firstLine, int count, int from, int length)
{
    return direction == Direction::Rows ? QRect(from, firstLine, length, count) : QRect(firstLine, from, count, length);
}

void ReadLines(const KLTileWindow& window, Direction direction, int firstLine, int count, int from, int length,
               KLRGBA32i* const* lines)
{
    if (direction == Direction::Columns)
    {
        // All columns go in one call, so they must share a tile column; rows have no such limit.
        window.ReadColumns(firstLine, count, from, length, lines);
        return;
    }
    for (int k = 0; k < count; ++k)
        window.ReadRow(firstLine + k, from, length, lines[k]);
}

void WriteLines(const KLTileWindow& window, Direction direction, int firstLine, int count, int from, int length,
                const KLRGBA32i* const* lines)
{
    if (direction == Direction::Columns)
    {
        window.WriteColumns(firstLine, count, from, length, lines);
        return;
    }
    for (int k = 0; k < count; ++k)
        window.WriteRow(firstLine + k, from, length, lines[k]);
}

// The buffers belong to the thread and are used again, so the result holds only until the thread's
// next call. Source lines may keep old pixels and must be filled; destination lines are reset.
TaskLines& TaskLines::ForThread(int count, size_t sourceLength, size_t destinationLength)
{
    thread_local TaskLines lines;
    const size_t n = size_t(std::max(count, 0));
    if (lines.source.size() < n)
    {
        lines.source.resize(n);
        lines.destination.resize(n);
    }
    // Built anew each time, since resizing can move the buffers. Their size is the line count
    // asked for, while source may hold more lines.
    lines.sourcePointers.clear();
    lines.destinationPointers.clear();
    for (size_t k = 0; k < n; ++k)
    {
        std::vector<KLRGBA32i>& source = lines.source[k];
        std::vector<KLRGBA32i>& destination = lines.destination[k];
        // Exact sizes (kernels clamp to the source's ends); the capacity
        // stays for the next task.
        source.resize(sourceLength);
        destination.assign(destinationLength, KLRGBA32i());
        lines.sourcePointers.push_back(source.data());
        lines.destinationPointers.push_back(destination.data());
    }
    return lines;
}

int BandLast(int line, int lines, int last)
{
    const int tileLast = line / KLTileWindow::Side * KLTileWindow::Side + KLTileWindow::Side - 1;
    return std::min({last, tileLast, int(std::min<qint64>(qint64(line) + std::max(lines, 1) - 1, INT_MAX))});
}

int PoolThreads()
{
    // At least 1, as LinesPerTask divides by it.
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

// Neighbouring columns read together fill whole cache lines from a tile's
// rows (sixteen pixels of 4 bytes); a band keeps at least two groups a
// thread.
int LinesPerTask(int bandLines)
{
    constexpr int MostLines = 16;
    // A band of 128 lines gives 16 on 4 threads and 8 on 8 threads.
    return std::clamp(bandLines / (2 * PoolThreads()), 1, MostLines);
}
} // namespace KLFilterPasses
