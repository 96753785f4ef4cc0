#pragma once
// Line access of the filter jobs on the two image kinds they run on: the size,
// whether a job can work on the image at all, and runs of pixels of one row or
// one column copied out of and back into the image.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtGui/QImage>

#include <vector>

namespace KLFilterJobLines
{
using Image = KLImage<KLRGBA32i, 128, 128>;

inline int Width(const Image& image) { return image.GetWidth(); }
inline int Height(const Image& image) { return image.GetHeight(); }
inline int Width(const QImage& image) { return image.width(); }
inline int Height(const QImage& image) { return image.height(); }

// The tiled image always; a QImage only in the 32-bit formats whose pixels are
// KLRGBA32i words (other formats have rows of another width).
inline bool CanRun(const Image&) { return true; }
bool CanRun(const QImage& image);

// The pixels first .. first + line.size() - 1 of row y, or of column x, to or
// from line; the run lies inside the image.
void ReadRow(const Image& image, int y, int first, std::vector<KLRGBA32i>& line);
void WriteRow(Image& image, int y, int first, const std::vector<KLRGBA32i>& line);
void ReadColumn(const Image& image, int x, int first, std::vector<KLRGBA32i>& line);
void WriteColumn(Image& image, int x, int first, const std::vector<KLRGBA32i>& line);
void ReadRow(const QImage& image, int y, int first, std::vector<KLRGBA32i>& line);
void WriteRow(QImage& image, int y, int first, const std::vector<KLRGBA32i>& line);
void ReadColumn(const QImage& image, int x, int first, std::vector<KLRGBA32i>& line);
void WriteColumn(QImage& image, int x, int first, const std::vector<KLRGBA32i>& line);
} // namespace KLFilterJobLines
