#pragma once
// The declared size of a PNG, JPEG or TIFF file, read by the very library
// that ImageMagick decodes the format with, from the header alone: whatever
// that library makes of duplicate fields, stray bytes or unusual field
// types, the size read here is the one its decoder would allocate for.

#include "VNImageFilesHeaderSize.h"

// The IHDR chunk, as libpng checks it.
VNImageFilesHeaderSize PngHeaderSize(const unsigned char* bytes, size_t size);
// The first frame header, found by libjpeg's marker reader.
VNImageFilesHeaderSize JpegHeaderSize(const unsigned char* bytes, size_t size);
// The width and length of the first directory, as libtiff opens it (classic
// and big TIFF).
VNImageFilesHeaderSize TiffHeaderSize(const unsigned char* bytes, size_t size);
