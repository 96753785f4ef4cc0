#pragma once
// The declared size of the text formats of the general reader, read by the
// rules of ImageMagick's own coders for them: every byte they skip is skipped
// here, however long, and every number they accept (a sign, digits beyond any
// side) is accepted here, so that the size read is the one the decoder sees.

#include "VNImageFilesHeaderSize.h"

// PBM, PGM and PPM, plain or raw: the two numbers after the magic number,
// between blanks and comments of any length.
VNImageFilesHeaderSize PnmHeaderSize(const char* bytes, size_t size);
// The values of the first "#define <name>_width" line and the first
// "#define <name>_height" line after it.
VNImageFilesHeaderSize XbmHeaderSize(const char* bytes, size_t size);
// The first two numbers of the first string that starts with four numbers.
VNImageFilesHeaderSize XpmHeaderSize(const char* bytes, size_t size);
