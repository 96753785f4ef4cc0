#pragma once
// The size that a file of the general reader's formats declares for its first
// picture, read from the header bytes alone. The reader answers "too large"
// from it before ImageMagick sees the file: a decoder sizes its buffers by
// these fields, so a small file that claims a huge picture must never reach
// one.

#include <QtCore/QtGlobal>

#include <cstddef>
#include <string>

struct VNImageFilesHeaderSize
{
    // False when the header is cut short or not of the coder's layout; the
    // decoder then finds the file damaged itself.
    bool known = false;
    quint64 columns = 0;
    quint64 rows = 0;
};

// The coder is one of the names that VNImageFilesMagick::CoderOf gives.
VNImageFilesHeaderSize ReadHeaderSize(const std::string& coder, const char* bytes, size_t size);
