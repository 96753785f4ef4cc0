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
} // namespace KLFilterPasses
