#pragma once
// The blur of an image under a dab's shape: a horizontal and then a vertical
// three-tap box pass over the rectangle, on a copy whose pixels outside the
// shape are then dropped, so that only the pixels under the shape take the
// blurred values.

#include "KLImage"

#include <QtCore/QRect>

class KLSimpleBoxKernel1D;

namespace VNBlurUnderDab
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// rect in the image's coordinates (null: the whole image); the shape's
// rectangle lies over rect pixel for pixel and moves with rect's clipping.
void Blur(KLSimpleBoxKernel1D& kernel, Image& image, QRect rect, const Image& shape, QRect shapeRect);
} // namespace VNBlurUnderDab
