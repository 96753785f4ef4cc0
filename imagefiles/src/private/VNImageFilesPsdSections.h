#pragma once
// The length check of a PSD (or PSB) file before ImageMagick decodes it.
// ImageMagick's coder reads a layered file that ends early without a word and
// shows a picture the file never held, so the reader first walks the
// sections that the header and the section lengths declare and refuses a
// file that does not hold them all.

#include <cstddef>

namespace VNImageFilesPsdSections
{
// The part of the file that reaches past its end (the header, a section, a
// layer record or its channel data, the image data), or null when every
// byte the file declares is in it. Every length is checked against the bytes
// that remain before it is used, so a damaged length costs nothing. Versions
// other than PSD (1) and PSB (2) give null: the coder refuses them itself.
const char* Shortfall(const unsigned char* bytes, size_t size);
} // namespace VNImageFilesPsdSections
