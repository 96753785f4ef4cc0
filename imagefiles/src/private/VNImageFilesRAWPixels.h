#pragma once
// LibRaw's pictures as the system's pictures: the developed memory image as a
// tiled image, and the embedded preview as a QImage of at most 256 by 256
// (JPEG) or of its own size (bitmap). Both look only at the bytes LibRaw
// says it holds.

#include "KLImage"
#include "KLPixelTypes.h"

#include <libraw/libraw_types.h>

#include <QtGui/QImage>

class QString;
class VNProgressProxy;

namespace VNImageFilesRAW
{
// Three samples a pixel are red, green and blue; one sample is grey. Any
// other shape, or data shorter than the size announces, gives false.
bool ConvertMemoryImage(const libraw_processed_image_t& memory, KLImage<KLRGBA32i, 128, 128>& result);

// The preview into image, with the processor status it gives. A JPEG
// preview is decoded only when its bytes are JPEG, and then as the general
// reader decodes the preview of a file (named fileName in the log), with the
// proxy's progress and cancel flag: 8 (null image) when its header claims
// more than a document holds, 16 when it decodes only in part, 128 when it
// cannot be decoded. A preview of another format or shape, or one whose
// format LibRaw cannot tell, gives a null image and 8 when the size it
// claims is more than a document holds, else 128: never 0 without a
// picture.
int ConvertPreview(const libraw_thumbnail_t& preview, const QString& fileName, VNProgressProxy& proxy,
                   QImage& image);
} // namespace VNImageFilesRAW
