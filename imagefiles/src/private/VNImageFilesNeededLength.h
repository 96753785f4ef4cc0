#pragma once
// How many leading bytes of a file of the general reader's formats its first
// picture needs: what its header, its sections, chunks, markers or
// directories declare, and so all that its decoder and the reader's checks
// read of it. The reader copies no more than that, so a small picture
// followed by gigabytes of anything costs what the picture costs. Where a
// format's layout cannot be followed (damaged lengths, a compression whose
// end only its decoder finds, the text formats), the whole file is needed:
// the decoder then finds and reports what is wrong, as it does for a file
// of just these bytes.

#include <QtCore/QtGlobal>

#include <functional>
#include <string>

namespace VNImageFilesNeededLength
{
// The count bytes at at, read from the file as far as needed; valid until
// the next call. Null where the file ends before at + count.
using BytesAt = std::function<const unsigned char*(quint64 at, quint64 count)>;

// The coder is one of the names that VNImageFilesMagick::CoderOf gives; the
// result lies within 1 .. fileSize.
quint64 Of(const std::string& coder, quint64 fileSize, const BytesAt& bytes);
} // namespace VNImageFilesNeededLength
