#pragma once
// Turns a whole image grey in place, keeping alpha. The grey value of a pixel is
// (11 * red + 16 * green + 5 * blue) >> 5: the weights sum to 32, so white
// stays 255. The caller makes sure that nothing else writes the image meanwhile;
// tiles shared with other images are detached first and those stay unchanged.

#include "image_export.h"

#include "KLPixelTypes.h"

class QImage;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLToGrayScaleImage
{
public:
    KLToGrayScaleImage() = default;
    KLToGrayScaleImage(const KLToGrayScaleImage&) = default;
    KLToGrayScaleImage& operator=(const KLToGrayScaleImage&) = default;

    // The pixels inside the image; the bytes of edge tiles beyond the image's
    // width and height are left alone.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const;
    // Converts the image to QImage::Format_ARGB32 first (premultiplied images
    // too) and leaves it in that format.
    void operator()(QImage& image) const;
};
