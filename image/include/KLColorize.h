#pragma once
// Gives a pixel a fixed colour and keeps its alpha (shadows of layer styles,
// pixmap brushes). Applied one pixel at a time by whatever walks the pixels.

#include "KLPixelTypes.h"

template <class P>
class KLColorize;

template <>
class KLColorize<KLRGBA32i>
{
public:
    explicit KLColorize(const KLRGBA32i& color)
        : m_color(color)
    {
    }

    void operator()(KLRGBA32i& pixel) const
    {
        pixel.argb = (pixel.argb & 0xFF000000u) | (m_color.argb & 0x00FFFFFFu);
    }

private:
    KLRGBA32i m_color;
};
