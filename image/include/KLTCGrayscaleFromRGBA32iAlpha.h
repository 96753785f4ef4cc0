#pragma once
// Shows a channel thumbnail, whose values live in the alpha byte, as an opaque
// grey picture: blue, green and red take the alpha value and alpha becomes 255.
// The conversion has no inverse, and single pixels other than 32-bit words are
// left as they are.

#include "KLColorTransformBase.h"

class IMAGE_EXPORT KLTCGrayscaleFromRGBA32iAlpha : public KLColorTransformBase
{
public:
    KLTCGrayscaleFromRGBA32iAlpha() = default;
    KLTCGrayscaleFromRGBA32iAlpha(const KLTCGrayscaleFromRGBA32iAlpha&) = default;
    KLTCGrayscaleFromRGBA32iAlpha& operator=(const KLTCGrayscaleFromRGBA32iAlpha&) = default;
    ~KLTCGrayscaleFromRGBA32iAlpha() override;

    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();

    // A null run does nothing; a remainder of fewer than four bytes is left.
    void operator()(void* pixels, unsigned length) const override;
    // Every tile as a whole, pixels beyond the image's edges included.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const override;
    // Each scan line of width pixels; only an image of 32-bit pixels is changed.
    void operator()(QImage& image) const override;
    // One pixel given as the word 0xAARRGGBB.
    void operator()(unsigned int& pixel) const;

    // Does nothing: the conversion has no inverse.
    void Invert(void* pixels, unsigned length) const override;
};
