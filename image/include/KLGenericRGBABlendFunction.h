#pragma once
// The interface through which a tool hands the document its own way of laying
// a tool image over a layer, in place of a blend mode. The document keeps a
// Clone of the function it is given and calls BlendWithMask or Blend whenever
// it composes the tool image, so it needs to know nothing of the tool.
//
// The blend operations are not const: a function may keep the state of the
// call it is running (row pointers) in itself, so one object runs one call at
// a time; callers serialise them.

#include "image_export.h"

class QRect;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

namespace KLBlend
{
class IMAGE_EXPORT GenericRGBABlendFunction
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    GenericRGBABlendFunction() = default;
    GenericRGBABlendFunction(const GenericRGBABlendFunction&) = default;
    GenericRGBABlendFunction& operator=(const GenericRGBABlendFunction&) = default;
    virtual ~GenericRGBABlendFunction();

    // A new copy of the same concrete class; the caller owns it.
    virtual GenericRGBABlendFunction* Clone() const = 0;
    // Lays the source rectangle over the destination rectangle through the
    // mask's alpha at the mask rectangle. outside is the mask pixel that
    // destination pixels without a pixel in the mask image are blended with
    // (0 hides them, opaque white lets the source through).
    virtual void BlendWithMask(const Image& source, Image& destination, const Image& mask, const KLRGBA32i& outside,
                               const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect) = 0;
    // Lays the source rectangle over the destination rectangle.
    virtual void Blend(const Image& source, Image& destination, const QRect& sourceRect,
                       const QRect& destinationRect) = 0;
};
} // namespace KLBlend
