#pragma once
// Moves a rectangle of pixels between an image and a plain block of 32-bit
// words, so that the blurs and convolutions run their loops over contiguous
// memory whatever the tile grid. A tiled image is touched one tile at a time,
// each tile locked once per move rather than once per row or pixel.
//
// Block layout: row-major (area width words a row) or, transposed,
// column-major (area height words a column), which turns the columns of the
// area into contiguous lines. The area must lie inside the image.
//
// Tile store exceptions pass through unchanged; tiles are written only after
// being detached from every image that shares them.

#include <QtCore/qglobal.h>

class QImage;
class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

namespace KLBlockTransfer
{
void Read(const KLImage<KLRGBA32i, 128, 128>& image, const QRect& area, bool transposed, quint32* block);
void Write(KLImage<KLRGBA32i, 128, 128>& image, const QRect& area, bool transposed, const quint32* block);

// The image must have 32-bit pixels.
void Read(const QImage& image, const QRect& area, bool transposed, quint32* block);
void Write(QImage& image, const QRect& area, bool transposed, const quint32* block);
} // namespace KLBlockTransfer
