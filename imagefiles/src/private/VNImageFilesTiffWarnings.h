#pragma once
// Which of libtiff's warnings, as ImageMagick's TIFF coder passes them on,
// say that the picture is not what the file holds: libtiff goes on after
// them, so the picture it gives holds rows that were never decoded, rows of
// corrupt data, or rows decoded without a tag that they need. A tag that
// libtiff corrected (strip sizes it worked out from the picture's size) is
// no such warning: the decode itself fails when a row cannot be delivered.

#include <QtCore/QString>

namespace VNImageFilesTiffWarnings
{
// What of the picture read decides whether a tag bears on its pixels.
struct Picture
{
    // libtiff's photometric interpretation as ImageMagick names it ("RGB",
    // "YCBCR", "palette", "min-is-black", ...).
    QString photometric;
    // Whether its strips or tiles are JPEG streams (old-style or new).
    bool jpeg = false;
};

// True for the text of an ImageMagick warning that libtiff raised about
// the pixel data (libjpeg's warnings on a JPEG strip, data cut short,
// corrupt or discarded) or, in whatever words, about a tag that the
// picture's pixels depend on (where the strips or tiles lie, how the
// samples are laid out, the colour map of a palette picture, the YCbCr
// conversion of a YCbCr picture, the tables of a JPEG one): left out, of a
// type it does not take, or replaced by a value of libtiff's own. False for
// notes that change no pixel (unknown or private tags, an ASCII value
// without its end, a JFIF header of a later revision), for a tag that
// libtiff kept as the file meant it (cut to its count, strip sizes worked
// out from the picture's size, a tag of a codec not used) or that does not
// apply to the picture, and for the warnings of every other coder.
bool IsDamage(const QString& text, const Picture& picture);
// The same for a warning that libtiff gave the reader's own decode: the
// module that raised it and its message.
bool IsLibTiffDamage(const QString& module, const QString& message, const Picture& picture);
} // namespace VNImageFilesTiffWarnings
