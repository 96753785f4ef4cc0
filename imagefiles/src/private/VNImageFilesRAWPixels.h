#pragma once
// LibRaw's pictures as the system's pictures: the developed memory image as a
// tiled image, and the embedded preview as a QImage of at most 256 by 256
// (JPEG) or of its own size (bitmap). Both look only at the bytes LibRaw
// says it holds.

#include "KLImage"
#include "KLPixelTypes.h"

#include <libraw/libraw_types.h>

#include <QtGui/QImage>

#include <functional>

namespace VNImageFilesRAW
{
// Three samples a pixel are red, green and blue; one sample is grey. Any
// other shape, or data shorter than the size announces, gives false.
bool ConvertMemoryImage(const libraw_processed_image_t& memory, KLImage<KLRGBA32i, 128, 128>& result);

// A null image for previews of other formats or shapes; a JPEG preview is
// decoded by ImageMagick only when its bytes are JPEG. cancelled is asked
// before each row of a JPEG preview.
QImage ConvertPreview(const libraw_thumbnail_t& preview, const std::function<bool()>& cancelled);
} // namespace VNImageFilesRAW
