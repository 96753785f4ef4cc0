#pragma once
// Tint by a weighted grey level: each pixel takes the colour that lies on the
// ramp from the black tone to the white tone at its grey level, mixed with the
// unchanged pixel by the amount. The weights of red, green and blue are in
// thousandths and sum to 1000. Integer arithmetic only, made into tables when
// the object is built; one object serves many threads at once.

#include "KLPixelTypes.h"

#include <memory>
#include <vector>

template <int wR, int wG, int wB>
class KLAverageTintRGB32
{
    static_assert(wR >= 0 && wG >= 0 && wB >= 0 && wR + wG + wB == 1000, "the weights are thousandths of the grey");

public:
    // amount in percent, taken within 0..100 (a stored record may hold any
    // int; the strength amount x 2550 must stay below 255000).
    KLAverageTintRGB32(const KLRGBA32i& black, const KLRGBA32i& white, int amount)
        : m_tables(std::make_shared<const Tables>(black, white, (amount < 0 ? 0 : (amount > 100 ? 100 : amount)) * 2550))
    {
    }

    // L = wR R + wG G + wB B (0..255000); tone = (black (255000 - L) + white L)
    // / 255000; channel = ((255000 - s) channel + s tone) / 255000. All three
    // channels from the grey of the unchanged pixel; alpha unchanged.
    void operator()(KLRGBA32i& pixel) const
    {
        const Tables& tables = *m_tables;
        const quint32 tones = tables.tones[size_t(wR * pixel.r + wG * pixel.g + wB * pixel.b)];
        const quint8* mix = tables.mix.data();
        pixel.r = mix[pixel.r * 256 + (tones & 0xFF)];
        pixel.g = mix[pixel.g * 256 + ((tones >> 8) & 0xFF)];
        pixel.b = mix[pixel.b * 256 + (tones >> 16)];
    }

private:
    static constexpr int Full = 255000;

    // Both steps of the rule as lookups, each entry from the rule itself: the
    // tone of red, green and blue (one byte each) for every grey, and the
    // channel for every pair of channel value and tone. Shared by the copies
    // that jobs and previews make.
    struct Tables
    {
        Tables(const KLRGBA32i& black, const KLRGBA32i& white, int strength)
            : tones(size_t(Full) + 1)
            , mix(256 * 256)
        {
            for (int grey = 0; grey <= Full; ++grey)
                tones[size_t(grey)] = quint32(Tone(black.r, white.r, grey)) | quint32(Tone(black.g, white.g, grey)) << 8
                                      | quint32(Tone(black.b, white.b, grey)) << 16;
            for (int value = 0; value < 256; ++value)
                for (int tone = 0; tone < 256; ++tone)
                    mix[size_t(value * 256 + tone)] = quint8(((Full - strength) * value + strength * tone) / Full);
        }

        static int Tone(int black, int white, int grey) { return (black * (Full - grey) + white * grey) / Full; }

        std::vector<quint32> tones;
        std::vector<quint8> mix;
    };

    std::shared_ptr<const Tables> m_tables;
};
