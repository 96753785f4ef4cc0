#pragma once
// Resampling of a tiled image through an invertible QTransform (source to
// destination coordinates) with a chosen quality: nearest neighbour, bilinear
// or bicubic (cubic convolution, Keys with a = -1). This is the resampling of
// the results kept in the document (image size, crop, transformations); the
// fast nearest-only drawing for previews and text is TransformImage.
//
// Pixel (x, y) has its centre at (x + 0.5, y + 0.5). All four channels are
// interpolated independently and as stored (not premultiplied by alpha).
// sourceRect is the part of the source to be transformed (an invalid
// rectangle means the whole source): it decides which destination pixels are
// visited, not which source pixels are read. The destination keeps its size
// and background; only pixels whose sample lies inside the source are written.
//
// When the transform shrinks the source to half its size or less along an
// axis, bilinear and bicubic first blur a copy of the source along each axis
// that is reduced (box passes: one for bilinear, three for bicubic), and take
// the nearest pixel of that copy when both axes are reduced.
//
// Instantiated for KLImage<KLRGBA32i, 128, 128> source and destination; an
// image transformed into itself reads its pixels as they were before the call.
// Returns false only when the transform cannot
// be inverted (nothing is written); exceptions of the tile store or of
// allocation reach the caller, the destination then partly written.

#include "image_export.h"

class QRect;
class QTransform;

template <class Source, class Destination>
IMAGE_EXPORT bool NearestNeighbourTransformImage(const Source& source, const QTransform& transform,
                                                 Destination& destination, const QRect& sourceRect);

template <class Source, class Destination>
IMAGE_EXPORT bool BilinearTransformImage(const Source& source, const QTransform& transform, Destination& destination,
                                         const QRect& sourceRect);

template <class Source, class Destination>
IMAGE_EXPORT bool BicubicTransformImage(const Source& source, const QTransform& transform, Destination& destination,
                                        const QRect& sourceRect);
