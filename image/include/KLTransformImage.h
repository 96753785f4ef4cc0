#pragma once
// Draws a tiled image into a destination through an invertible QTransform
// (source to destination coordinates), taking for every destination pixel the
// one source pixel under its centre (nearest sampling, the fast path for
// previews, masks and text). Interpolating resampling is separate.
//
// Instantiated in the library for these pairs only (Source -> Destination):
//   KLImage<KLRGBA32i, 128, 128> -> KLImage<KLRGBA32i, 128, 128>, QImage
//   KLImage<KLCMYKA, 128, 64>    -> KLImage<KLCMYKA, 128, 64>, QImage
// A QImage destination must be QImage::Format_ARGB32; a CMYKA source is
// written into it converted to RGB.
//
// sourceRect (inclusive edges) limits the source pixels that may be taken; an
// invalid rectangle stands for the whole source, and a rectangle reaching
// beyond the source is cut to it. The destination keeps its size; pixels whose
// sample falls outside the rectangle keep their content.
//
// Returns false, writing nothing, when the transform cannot be inverted or a
// QImage destination has another format; true otherwise, also when nothing was
// written. An exception (tile store, allocation) is logged and thrown on; the
// destination may then be partly written. The source may be the destination
// itself: it is then read as it was before the call.

#include "image_export.h"

class QRect;
class QTransform;

template <class Source, class Destination>
IMAGE_EXPORT bool TransformImage(const Source& source, const QTransform& transform, Destination& destination,
                                 const QRect& sourceRect);
