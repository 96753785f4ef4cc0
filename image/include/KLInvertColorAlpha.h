#pragma once
// Inverts a pixel's alpha (255 minus its value) and keeps its colour (the inner
// shadow of layer styles). Applied one pixel at a time by whatever walks the
// pixels.

#include "KLPixelTypes.h"

template <class P>
class KLInvertColorAlpha;

template <>
class KLInvertColorAlpha<KLRGBA32i>
{
public:
    void operator()(KLRGBA32i& pixel) const { pixel.argb ^= 0xFF000000u; }
};
