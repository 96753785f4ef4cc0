#pragma once
// The declared size of a PNG, JPEG or TIFF file, read by the very library
// that ImageMagick decodes the format with, from the header alone: whatever
// that library makes of duplicate fields, stray bytes or unusual field
// types, the size read here is the one its decoder would allocate for. And
// the layout checks of a TIFF file that libtiff reads from the same bytes,
// and libtiff's handle on those bytes for the decode.

#include "VNImageFilesHeaderSize.h"

#include <QtCore/QString>

#include <cstddef>

#include <tiffio.h>

// The IHDR chunk, as libpng checks it.
VNImageFilesHeaderSize PngHeaderSize(const unsigned char* bytes, size_t size);
// The first frame header, found by libjpeg's marker reader.
VNImageFilesHeaderSize JpegHeaderSize(const unsigned char* bytes, size_t size);
// The width and length of the first directory, as libtiff opens it (classic
// and big TIFF).
VNImageFilesHeaderSize TiffHeaderSize(const unsigned char* bytes, size_t size);
// Why the first directory of a TIFF file lays out pixels that libtiff would
// not take from the bytes the file gives them; empty when it does not, or
// when libtiff cannot open the file (TiffHeaderSize refuses that). Read from
// a stream, libtiff reads an uncompressed strip's rows (or a tile's) whole
// from its start, past a stated byte count smaller than they need, and
// ImageMagick decodes a photometric interpretation that TIFF does not
// define as RGB or grey. A byte count of zero, or none at all, states no
// size: libtiff works it out from the picture's size, as it does for a
// picture's only strip whose stated count is too small.
QString TiffLayoutFault(const unsigned char* bytes, size_t size);

// The bytes as libtiff opens them to decode them: read only, mapped as
// libtiff maps a file of its own or read as from a stream, its errors and
// warnings handed to the handlers with context as their user data; null
// when libtiff refuses the bytes. They must outlive the handle, which
// TIFFClose closes.
TIFF* OpenTiffForDecode(const unsigned char* bytes, size_t size, bool mapped, TIFFErrorHandlerExtR error,
                        TIFFErrorHandlerExtR warning, void* context);
