#pragma once
// The orientation a photo states for its picture, and the pixels turned
// upright by it. A camera stores the sensor's rows as they came and says in
// the file how they are to be shown: a JPEG in its EXIF block, a TIFF in its
// own first directory, with the values 1 to 8 of both (1 upright as stored,
// 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom,
// 5 to 8 the same four of the picture laid on its side, width and height
// swapped). The general reader shows every picture upright, so each of its
// paths (the document, the full read, the preview and the size) turns the
// stored pixels by the same value. The turn is exact: every pixel is moved,
// never resampled.

#include "KLImage"
#include "KLPixelTypes.h"
#include "VNEXIFElement.h"
#include "VNImageFilesTiffEntry.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstddef>
#include <string>

namespace VNImageFilesOrientation
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The orientation that the file's bytes state for its first picture: a JPEG
// file's (coder "JPEG") in the first directory of its first EXIF block, a
// TIFF file's (coder "TIFF") in its first directory. 1 for other coders, for
// a file that states none, and for a value outside 1 to 8, which has no
// meaning to give the pixels: they are then shown as stored.
int Of(const std::string& coder, const unsigned char* bytes, size_t size);
// The same for a TIFF file whose bytes are read where they are asked for.
int OfTiff(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size);
// What the user is told of a TIFF file whose first directory states an
// Orientation outside 1 to 8 (libtiff and ImageMagick's coder call that
// directory broken; the format's other readers show the picture as stored,
// and so does this reader); empty for any other file. at and width, when
// given, become where the value lies and its width.
QString TiffTurnFault(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size, quint64* at = nullptr,
                      int* width = nullptr);

// Whether the upright picture is as high as the stored one is wide.
bool SwapsSides(int orientation);
// The size of the upright picture of a stored one of the size; the stored
// size of an upright one too, as a swap undoes itself.
QSize UprightSize(const QSize& stored, int orientation);
// Where the stored pixels of the area lie in the upright picture, and back:
// the stored pixels that the upright area shows.
QRect UprightArea(const QRect& storedArea, const QSize& stored, int orientation);
QRect StoredArea(const QRect& uprightArea, const QSize& stored, int orientation);

// Writes the stored pixels of storedArea of a picture of the stored size,
// given in block (bytes blue, green, red, alpha; its rows stride pixels
// apart), at their places in the upright image. Each tile is locked once;
// tiles that the area covers several of are written on the pool. Throws
// std::bad_alloc when a tile cannot be reached.
void Write(Image& upright, const QSize& stored, int orientation, const QRect& storedArea, const uchar* block,
           size_t stride);
// The upright picture of a stored one of a 32-bit format, in the format
// ARGB32; the picture itself for orientation 1.
QImage Upright(const QImage& stored, int orientation);

// The EXIF list of a picture turned upright: its Orientation says 1, so
// that neither the EXIF list shown nor a file saved with it turns the
// pixels again.
void MarkUpright(QList<VNEXIFElement>& exif);
} // namespace VNImageFilesOrientation
