#pragma once
// Threshold by a weighted grey level: red, green and blue become 0 when
// (wR R + wG G + wB B) / 100 lies below the level, 255 otherwise; alpha is
// unchanged. The weights are in hundredths. One object serves many threads at
// once.

#include "KLPixelTypes.h"

template <int wR, int wG, int wB>
class KLThresholdRGB32
{
    static_assert(wR >= 0 && wG >= 0 && wB >= 0 && wR + wG + wB == 100, "the weights are hundredths of the grey");

public:
    // Any int: 0 and below make every pixel white, 256 and above black.
    explicit KLThresholdRGB32(int level)
        : m_level(level)
    {
    }

    void operator()(KLRGBA32i& pixel) const
    {
        const int grey = (wB * pixel.b + wR * pixel.r + wG * pixel.g) / 100;
        const quint8 value = grey < m_level ? 0 : 255;
        pixel.r = value;
        pixel.g = value;
        pixel.b = value;
    }

private:
    int m_level;
};
