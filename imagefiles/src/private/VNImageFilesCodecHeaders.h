#pragma once
// The declared size of a PNG, JPEG or TIFF file, read by the very library
// that ImageMagick decodes the format with, from the header alone: whatever
// that library makes of duplicate fields, stray bytes or unusual field
// types, the size read here is the one its decoder would allocate for. And
// the layout checks and colours of a TIFF file that libtiff reads from the
// same bytes.

#include "VNImageFilesHeaderSize.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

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
// size: libtiff works it out from the picture's size.
QString TiffLayoutFault(const unsigned char* bytes, size_t size);

// The colours of a TIFF file's first picture as libtiff decodes them, for
// the layouts whose colours ImageMagick's coder gets wrong while it decodes
// them without a word: YCbCr samples with subsampled chroma outside JPEG
// strips or tiles, and min-is-white grey of 2 or 4 bits.
struct VNImageFilesTiffColours
{
    // Whether the picture has such a layout.
    bool needed = false;
    quint32 width = 0;
    quint32 height = 0;
    // Every pixel as libtiff's RGBA interface packs it (TIFFGetR ..), rows
    // in the order the file stores them; empty when libtiff cannot decode
    // the picture whole, and fault then says why.
    std::vector<uint32_t> pixels;
    QString fault;
};
VNImageFilesTiffColours TiffColoursOfLibTiff(const unsigned char* bytes, size_t size);
