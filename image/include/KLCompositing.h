#pragma once
// Layer compositing: a rectangle of a source image composed onto a rectangle
// of a tiled destination with a blend mode (KLBlendModes.h) and an opacity,
// optionally through a mask whose alpha byte is the mask value.
//
// The source rectangle's top-left corner lands on the destination
// rectangle's; the common part of the two is cut to both images. The mask
// rectangle's top-left corner also belongs to the destination rectangle's:
// the mask pixel of destination pixel (x, y) is
// (x - destination left + mask left, y - destination top + mask top).
// Rectangles have Qt's inclusive right and bottom edges.
//
// Instantiated in the library for these image pairs only:
//   KLImage<KLRGBA32i, 128, 128> onto KLImage<KLRGBA32i, 128, 128>
//   QImage (QImage::Format_ARGB32 only) onto KLImage<KLRGBA32i, 128, 128>
//   KLImage<KLCMYKA, 128, 64> onto KLImage<KLCMYKA, 128, 64> (does nothing)
// The mask is always a KLImage<KLRGBA32i, 128, 128>.
//
// An exception from the tile store is logged and thrown on; the destination
// keeps what was composed before it. No lock is taken on the images: callers
// guard them. Source or mask may be the destination itself; they are then
// read as they were before the call.

#include "image_export.h"

class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

// opacity: 1.0 opaque; it becomes an integer in 1/256 steps, and below 1/256
// nothing is composed. preserveAlpha: the mode's kernel leaves the
// destination alpha as it is (a mode without such a kernel composes as
// Source Over and writes the alpha).
template <class Source, class Destination>
IMAGE_EXPORT void BlendOn(const Source& source, const QRect& sourceRect, unsigned mode, Destination& destination,
                          const QRect& destinationRect, double opacity, bool preserveAlpha);

// outsideVisible: destination pixels of the composed area that have no mask
// pixel are composed as under a mask value of 255 when set, left unchanged
// when clear.
template <class Source, class Destination>
IMAGE_EXPORT void BlendMaskOn(const Source& source, const QRect& sourceRect, unsigned mode, Destination& destination,
                              const QRect& destinationRect, double opacity,
                              const KLImage<KLRGBA32i, 128, 128>& mask, const QRect& maskRect, bool outsideVisible,
                              bool preserveAlpha);
