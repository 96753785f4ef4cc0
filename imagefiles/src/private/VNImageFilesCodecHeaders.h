#pragma once
// The declared size of a PNG, JPEG or TIFF file, read by the very library
// that ImageMagick decodes the format with, from the header alone: whatever
// that library makes of duplicate fields, stray bytes or unusual field
// types, the size read here is the one its decoder would allocate for. And
// the layout checks of a TIFF file that libtiff reads from the same bytes,
// and libtiff's handle on those bytes for the decode.

#include "VNImageFilesHeaderSize.h"
#include "VNImageFilesTiffEntry.h"

#include <QtCore/QString>

#include <cstddef>

#include <tiffio.h>

// The IHDR chunk, as libpng checks it.
VNImageFilesHeaderSize PngHeaderSize(const unsigned char* bytes, size_t size);
// The first frame header, found by libjpeg's marker reader; also from bytes
// read where libjpeg asks for them, with read the length of the leading
// bytes that it read up to the scan (skipped segments among them).
VNImageFilesHeaderSize JpegHeaderSize(const unsigned char* bytes, size_t size);
VNImageFilesHeaderSize JpegHeaderSize(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size, quint64& read);
// The width and length of the first directory, as libtiff opens it (classic
// and big TIFF), from bytes in memory or read where libtiff asks for them.
VNImageFilesHeaderSize TiffHeaderSize(const unsigned char* bytes, size_t size);
VNImageFilesHeaderSize TiffHeaderSize(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size);
// Why the first directory of a TIFF file lays out pixels that libtiff would
// not take from the bytes the file gives them; empty when it does not, or
// when libtiff cannot open the file (TiffHeaderSize refuses that). Read from
// a stream, libtiff reads an uncompressed strip's rows (or a tile's) whole
// from its start, past a stated byte count smaller than they need, and
// ImageMagick decodes a photometric interpretation that TIFF does not
// define as RGB or grey. A byte count of zero, or none at all, states no
// size: libtiff works it out from the picture's size, as it does for a
// picture's only strip whose stated count is too small. Nor are strips or
// tiles taken whose decode would cost more than their part of the picture:
// tiles far larger than the picture, and in LZW, Deflate or PackBits data,
// a block that reaches past the end of the file or whose bytes cannot
// decode to its rows within the picture.
QString TiffLayoutFault(const unsigned char* bytes, size_t size);
QString TiffLayoutFault(const VNImageFilesTiffEntry::BytesAt& bytes, quint64 size);

// The bytes as libtiff opens them to decode them: read only, mapped as
// libtiff maps a file of its own or read as from a stream, its errors and
// warnings handed to the handlers with context as their user data; null
// when libtiff refuses the bytes. They must outlive the handle, which
// TIFFClose closes.
TIFF* OpenTiffForDecode(const unsigned char* bytes, size_t size, bool mapped, TIFFErrorHandlerExtR error,
                        TIFFErrorHandlerExtR warning, void* context);
