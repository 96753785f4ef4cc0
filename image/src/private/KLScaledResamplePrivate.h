#pragma once
// Bilinear and bicubic resampling through a transform that maps each axis on
// its own (a scale and a translation, QTransform::TxScale or below): the
// source position of a destination column does not depend on the row, so the
// pass along x of a source line serves every destination row that needs it.
// Writes the same pixels as the per-pixel samplers of KLResampleSamplersPrivate
// walked by KLSampleWalk, with the same tiles made exclusive.

#include "KLImage"
#include "KLResampleKernelsPrivate.h"

class QRect;
class QTransform;

namespace KLScaledResamplePrivate
{
using RGBAImage = KLImage<KLRGBA32i, 128, 128>;

// inverse: destination to source, of type TxScale or below; area: inside the
// destination.
void Draw(KLResampleKernels::Kind kind, const RGBAImage& source, const QTransform& inverse,
          RGBAImage& destination, const QRect& area);
} // namespace KLScaledResamplePrivate
