#include "KLFilterProcessingPasses.h"

namespace KLFilterPasses
{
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

// The passes ask only for lines inside the image; a tile that cannot be
// reached is logged by the image and leaves the buffer as it was.
void ReadLine(const Image& image, Direction direction, int line, int from, std::vector<KLRGBA32i>& buffer)
{
    const unsigned bytes = unsigned(buffer.size() * sizeof(KLRGBA32i));
    if (direction == Direction::Rows)
        image.GetRow(unsigned(line), unsigned(from), buffer.data(), bytes);
    else
        image.GetColumn(unsigned(line), unsigned(from), buffer.data(), bytes);
}

void WriteLine(Image& image, Direction direction, int line, int from, const std::vector<KLRGBA32i>& buffer)
{
    const unsigned bytes = unsigned(buffer.size() * sizeof(KLRGBA32i));
    if (direction == Direction::Rows)
        image.SetRow(unsigned(line), unsigned(from), buffer.data(), bytes);
    else
        image.SetColumn(unsigned(line), unsigned(from), buffer.data(), bytes);
}

TileSpan MakeTileSpan(const Image& image, const QRect& rect)
{
    TileSpan span;
    span.rect = rect & image.GetRect();
    if (span.rect.isEmpty())
    {
        span.rect = QRect();
        return span;
    }
    span.firstColumn = span.rect.left() / 128;
    span.lastColumn = span.rect.right() / 128;
    span.firstRow = span.rect.top() / 128;
    span.lastRow = span.rect.bottom() / 128;
    return span;
}

KLRGBA32i* OpenTileForWriting(Image& image, int column, int row, KLTileWriteLock& lock)
{
    Image::Tile* slot = image.GetTile(quint32(column), quint32(row));
    if (!slot || !slot->constData())
        return nullptr;
    lock.Attach(slot->data()); // detaches a shared tile first
    return reinterpret_cast<KLRGBA32i*>(lock.Data());
}
} // namespace KLFilterPasses
