#pragma once
// Tint by a weighted grey level: each pixel takes the colour that lies on the
// ramp from the black tone to the white tone at its grey level, mixed with the
// unchanged pixel by the amount. The weights of red, green and blue are in
// thousandths and sum to 1000. Integer arithmetic only; one object serves many
// threads at once.

#include "KLPixelTypes.h"

template <int wR, int wG, int wB>
class KLAverageTintRGB32
{
    static_assert(wR >= 0 && wG >= 0 && wB >= 0 && wR + wG + wB == 1000, "the weights are thousandths of the grey");

public:
    // amount in percent, taken within 0..100 (a stored record may hold any
    // int; the strength amount x 2550 must stay below 255000).
    KLAverageTintRGB32(const KLRGBA32i& black, const KLRGBA32i& white, int amount)
        : m_black(black)
        , m_white(white)
        , m_strength((amount < 0 ? 0 : (amount > 100 ? 100 : amount)) * 2550)
    {
    }

    // L = wR R + wG G + wB B (0..255000); tone = (black (255000 - L) + white L)
    // / 255000; channel = ((255000 - s) channel + s tone) / 255000. All three
    // channels from the grey of the unchanged pixel; alpha unchanged.
    void operator()(KLRGBA32i& pixel) const
    {
        const int grey = wR * pixel.r + wG * pixel.g + wB * pixel.b;
        pixel.r = Channel(pixel.r, m_black.r, m_white.r, grey);
        pixel.g = Channel(pixel.g, m_black.g, m_white.g, grey);
        pixel.b = Channel(pixel.b, m_black.b, m_white.b, grey);
    }

private:
    static constexpr int Full = 255000;

    quint8 Channel(int value, int black, int white, int grey) const
    {
        const int tone = (black * (Full - grey) + white * grey) / Full;
        return quint8(((Full - m_strength) * value + m_strength * tone) / Full);
    }

    KLRGBA32i m_black;
    KLRGBA32i m_white;
    int m_strength;
};
