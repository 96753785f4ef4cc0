#pragma once
// Renders a tiled image into a view image at a zoom factor by nearest-neighbour
// sampling: what the views, the navigator and the move tool's preview draw a
// document with.
//
// origin: the source position (in source pixels, fractions and negative values
// allowed) that lands on the destination's top-left corner. scale: destination
// pixels per source pixel (2 is a 200 % zoom). The destination's size fixes the
// output area; its pixels are written as 32-bit words straight into its scan
// lines, so it must hold 32 bits a pixel (Format_ARGB32 has the layout of
// KLRGBA32i). Destination pixels whose source position lies outside the source
// are not written: the caller fills the background first.
//
// The plain form steps its sampling positions in single precision; the form
// with a colour transform snaps the origin to the destination grid, steps with
// exact integer fractions and passes every distinct source pixel of a row once
// through the transform's single-pixel operation. The two therefore differ at
// the pixel level.
//
// Instantiated for KLImage<KLRGBA32i, 128, 128> into QImage. Both return true;
// an exception (allocation, tile store) is logged and thrown on, and the
// destination then holds the rows written so far.

#include "image_export.h"

class KLColorTransformBase;
class QPointF;

template <class Source, class Destination>
IMAGE_EXPORT bool ScaleImage(const Source& source, const QPointF& origin, double scale, Destination& destination);

template <class Source, class Destination>
IMAGE_EXPORT bool ScaleImage(const Source& source, const QPointF& origin, double scale, Destination& destination,
                             const KLColorTransformBase& transform);
