#pragma once
// Rows of a tiled image copied out (or in) a tile row at a time: each tile is
// locked once for all its rows rather than once a row, so that several pool
// threads can read one picture at once without queueing on the tile store. A
// call pins a few tiles of a row at a time, never a whole row of a wide
// picture, so that however many threads copy at once the store keeps RAM
// blocks to swap into.

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QtGlobal>

namespace VNImageFilesTileRows
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// Rows first .. last - 1 of the image into out, each its width pixels of
// bytes blue, green, red, alpha, back to back. Throws std::bad_alloc when a
// tile cannot be reached.
void Read(const Image& image, int first, int last, uchar* out);
// The same rows written from in, in the same layout.
void Write(Image& image, int first, int last, const uchar* in);
} // namespace VNImageFilesTileRows
