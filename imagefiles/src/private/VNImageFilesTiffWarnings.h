#pragma once
// Which of libtiff's warnings, as ImageMagick's TIFF coder passes them on,
// say that the pixels are not what the file stored: libtiff goes on after
// them, so the picture it gives holds rows that were never decoded, or rows
// decoded without a tag that they need.

#include <QtCore/QString>

namespace VNImageFilesTiffWarnings
{
// True for the text of an ImageMagick warning that libtiff raised about
// the pixel data (libjpeg's warnings on a JPEG strip, data cut short,
// corrupt or discarded), about where the strips or tiles lie, or about a
// tag needed to decode them that it had to leave out. False for its
// warnings about metadata (unknown or private tags, an ASCII value without
// its end, a tag it left out that the pixels do not need) and for the
// warnings of every other coder.
bool IsDamage(const QString& text);
} // namespace VNImageFilesTiffWarnings
