#pragma once
// Layer masks and channel inversion over tiled RGBA images.
//
// A layer mask is a KLImage<KLRGBA32i, 128, 128> of its layer's size whose
// alpha byte carries the mask value (255 reveals, 0 hides) and whose colour
// bytes are 0. Each builder makes a new mask and assigns it to its mask
// argument as its last step, so a builder that throws (a tile store exception,
// std::bad_alloc) leaves the mask argument as it was.

#include "image_export.h"

union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

// Complements (255 - byte) the bytes that the channel bits choose (1 red,
// 2 green, 4 blue, 8 alpha; other bits are ignored) in every pixel of every
// tile, the hidden ones beyond the image's edges included; every shared tile
// is detached.
IMAGE_EXPORT void InvertImage(KLImage<KLRGBA32i, 128, 128>& image, unsigned int channels);

// The mask value is the source's luminance (11 red + 16 green + 5 blue) / 32;
// the source's alpha is not looked at.
IMAGE_EXPORT void CreateFromSourceMask(KLImage<KLRGBA32i, 128, 128>& mask,
                                       const KLImage<KLRGBA32i, 128, 128>& source);
// The mask value is the source's alpha.
IMAGE_EXPORT void CreateFromTransparancyMask(KLImage<KLRGBA32i, 128, 128>& mask,
                                             const KLImage<KLRGBA32i, 128, 128>& source);
// Everything hidden; only the source's size is used.
IMAGE_EXPORT void CreateHideAllMask(KLImage<KLRGBA32i, 128, 128>& mask, const KLImage<KLRGBA32i, 128, 128>& source);
// Everything revealed; only the source's size is used.
IMAGE_EXPORT void CreateRevealAllMask(KLImage<KLRGBA32i, 128, 128>& mask,
                                      const KLImage<KLRGBA32i, 128, 128>& source);
