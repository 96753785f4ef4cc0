#pragma once
// The size that a file of the general reader's formats declares for its first
// picture, read from the header the way its decoder reads it. The reader
// answers "too large" from it before ImageMagick sees the file: a decoder
// sizes its buffers by these fields, so a small file that claims a huge
// picture must never reach one.

#include <QtCore/QtGlobal>

#include <cstddef>
#include <string>

struct VNImageFilesHeaderSize
{
    // False when no size can be read from the header (cut short, not of the
    // coder's layout, or refused by the coder's own header reader). The
    // reader then refuses the file: what the check cannot read, it cannot
    // vouch for.
    bool known = false;
    quint64 columns = 0;
    quint64 rows = 0;

    static VNImageFilesHeaderSize Known(quint64 columns, quint64 rows)
    {
        VNImageFilesHeaderSize size;
        size.known = true;
        size.columns = columns;
        size.rows = rows;
        return size;
    }
};

// The coder is one of the names that VNImageFilesMagick::CoderOf gives.
VNImageFilesHeaderSize ReadHeaderSize(const std::string& coder, const char* bytes, size_t size);
