/*
 * Copies rows and columns between an image and a line buffer, for tiled images through their own
 * calls and for a QImage through its scan lines. The buffer's size sets how many pixels are moved,
 * so the caller sizes it first. The run that begins at first must lie inside the image. A QImage
 * must have passed CanRun, since its bytes are taken as KLRGBA32i.
 */
#include "KLFilterJobLines.h"

#include <cstring>

static_assert(sizeof(KLRGBA32i) == 4, "one pixel is one 32-bit QImage word");

namespace
{
// The tiled image's calls get the length in bytes: 100 pixels give 400.
unsigned FilterLineBytes(const std::vector<KLRGBA32i>& line)
{
    return unsigned(line.size() * sizeof(KLRGBA32i));
}
} // namespace

bool KLFilterJobLines::CanRun(const QImage& image)
{
    // Premultiplied pixels are passed on as stored, without conversion.
    switch (image.format())
    {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

void KLFilterJobLines::ReadRow(const Image& image, int y, int first, std::vector<KLRGBA32i>& line)
{
    image.GetRow(unsigned(y), unsigned(first), line.data(), FilterLineBytes(line));
}

void KLFilterJobLines::WriteRow(Image& image, int y, int first, const std::vector<KLRGBA32i>& line)
{
    image.SetRow(unsigned(y), unsigned(first), line.data(), FilterLineBytes(line));
}

void KLFilterJobLines::ReadColumn(const Image& image, int x, int first, std::vector<KLRGBA32i>& line)
{
    image.GetColumn(unsigned(x), unsigned(first), line.data(), FilterLineBytes(line));
}

void KLFilterJobLines::WriteColumn(Image& image, int x, int first, const std::vector<KLRGBA32i>& line)
{
    image.SetColumn(unsigned(x), unsigned(first), line.data(), FilterLineBytes(line));
}

void KLFilterJobLines::ReadRow(const QImage& image, int y, int first, std::vector<KLRGBA32i>& line)
{
    const auto* row = reinterpret_cast<const KLRGBA32i*>(image.constScanLine(y));
    std::memcpy(line.data(), row + first, line.size() * sizeof(KLRGBA32i));
}

void KLFilterJobLines::WriteRow(QImage& image, int y, int first, const std::vector<KLRGBA32i>& line)
{
    // scanLine detaches a QImage that shares its pixels, so other copies keep theirs.
    auto* row = reinterpret_cast<KLRGBA32i*>(image.scanLine(y));
    std::memcpy(row + first, line.data(), line.size() * sizeof(KLRGBA32i));
}

void KLFilterJobLines::ReadColumn(const QImage& image, int x, int first, std::vector<KLRGBA32i>& line)
{
    // The address is asked anew per row: with first 10 and a line of 3 pixels, rows 10, 11 and 12
    // are read.
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = reinterpret_cast<const KLRGBA32i*>(image.constScanLine(first + int(i)))[x];
}

void KLFilterJobLines::WriteColumn(QImage& image, int x, int first, const std::vector<KLRGBA32i>& line)
{
    for (size_t i = 0; i < line.size(); ++i)
        reinterpret_cast<KLRGBA32i*>(image.scanLine(first + int(i)))[x] = line[i];
}
