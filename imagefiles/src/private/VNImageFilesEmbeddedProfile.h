#pragma once
// Whether the colour profile that a PNG, JPEG, TIFF or PSD file embeds
// reached the decoded picture whole. The decoders drop or cut a damaged
// profile without a word (libtiff ignores an ICC tag it cannot read, libpng
// an iCCP chunk that does not inflate, ImageMagick joins whatever JPEG
// profile chunks it finds), and the picture would then be shown as if it had
// no profile, in other colours than the file's. So the profile is found here
// in the file's own framing, checked by the format's own means (the chunk's
// CRC, the zlib check, the chunk numbers, the type and length of the tag, the
// length of the resource), and compared with the one the picture came with.
// A whole profile that cannot be used on the picture's pixels is judged here
// too, for every format alike.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <string>

namespace VNImageFilesEmbeddedProfile
{
// The colour spaces of pixels, by their ICC signatures.
constexpr quint32 RGB = 0x52474220;
constexpr quint32 Grey = 0x47524159;
constexpr quint32 CMYK = 0x434d594b;
constexpr quint32 Lab = 0x4c616220;

// Why the picture's profile (delivered, the bytes the decoder gave; empty for
// none) cannot be used; empty when it can. It cannot when the file holds a
// profile that is damaged in its framing or that differs from the one
// delivered, and when the one delivered is shorter than its own header says
// or Little CMS cannot read it. Where the decoder joined the parts of a whole
// profile in the order in which they stand rather than by their numbers (a
// JPEG's ICC_PROFILE chunks stored out of order), delivered becomes the
// profile joined by number, judged as if delivered. Nor can it be used when
// it does not fit the colour space of the picture's pixels (pixels, one of
// the signatures above; 0 when it is none of them, and then not judged):
// only a profile of their own colour space fits. A PNG profile of a colour space that the format does not allow on the
// picture (a grey one on a colour picture), which libpng leaves out, is such
// a profile too. Last, it cannot be used when Little CMS builds no colour
// transform from it. A file of another coder is only judged by the profile
// delivered.
QString Fault(const std::string& coder, const unsigned char* bytes, size_t size, QByteArray& delivered,
              quint32 pixels);
} // namespace VNImageFilesEmbeddedProfile
