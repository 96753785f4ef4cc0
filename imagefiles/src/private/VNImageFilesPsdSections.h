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

// The colour profile resource (1039) among the image resources.
enum class ProfileResource
{
    // None, or the resources cannot be walked up to one.
    Absent,
    // Its length runs past the image resources.
    PastSection,
    // Its data is the length bytes at at.
    Held
};
// The first profile resource, found as ImageMagick's coder walks the
// resources: blocks signed "8BIM", each with its id, its name padded to an
// even length and its data padded likewise; the walk ends at the first
// block of another signature.
ProfileResource FindProfileResource(const unsigned char* bytes, size_t size, size_t& at, size_t& length);
} // namespace VNImageFilesPsdSections
