#pragma once
// Inverts a pixel's colour (each of blue, green and red becomes 255 minus its
// value) and keeps its alpha. Applied one pixel at a time by whatever walks the
// pixels; applying it twice restores the pixel.

#include "KLPixelTypes.h"

template <class P>
class KLInvertColor;

template <>
class KLInvertColor<KLRGBA32i>
{
public:
    void operator()(KLRGBA32i& pixel) const { pixel.argb ^= 0x00FFFFFFu; }
};
