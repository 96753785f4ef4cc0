#pragma once
// BlendOn (KLCompositing.h) of a large rectangle worked in bands of the
// destination's tile rows on the pool: the same pixels as one BlendOn, as
// every destination pixel is composed from its own source pixel alone.
// A source that is the destination itself is composed in one BlendOn, which
// reads it as it was before the call.
//
// KLPlaceSource is the Source composition at opacity 1 with the same pixels,
// hidden padding included, at the cost of sharing tiles: where the two
// rectangles lie the same way on the tile grid, every destination tile wholly
// inside the composed area takes the source's tile, and only the rest is
// composed in bands. A step that puts back a whole layer then neither reads
// nor writes its pixels. Source and destination are different images.

#include "image_export.h"

class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

IMAGE_EXPORT void BlendOnInBands(const KLImage<KLRGBA32i, 128, 128>& source, const QRect& sourceRect, unsigned mode,
                                 KLImage<KLRGBA32i, 128, 128>& destination, const QRect& destinationRect,
                                 double opacity, bool preserveAlpha);

IMAGE_EXPORT void KLPlaceSource(const KLImage<KLRGBA32i, 128, 128>& source, const QRect& sourceRect,
                                KLImage<KLRGBA32i, 128, 128>& destination, const QRect& destinationRect);
