#include "KLHslConversion.h"

#include <QtGui/QColor>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Saturation and lightness depend on the largest and the smallest channel
// alone; the table holds them for every pair, taken from QColor itself once.
struct SaturationLightness
{
    quint8 saturation;
    quint8 lightness;
};

const std::vector<SaturationLightness>& SaturationLightnessTable()
{
    static const std::vector<SaturationLightness> table = [] {
        std::vector<SaturationLightness> entries(256 * 256, SaturationLightness{0, 0});
        for (int maximum = 0; maximum < 256; ++maximum)
        {
            for (int minimum = 0; minimum <= maximum; ++minimum)
            {
                int h = 0;
                int s = 0;
                int l = 0;
                QColor(maximum, minimum, minimum).getHsl(&h, &s, &l);
                entries[size_t(maximum * 256 + minimum)] = SaturationLightness{quint8(s), quint8(l)};
            }
        }
        return entries;
    }();
    return table;
}

// One channel from its value v, in units of 1 / (255 * 255 * 60): the 16-bit
// level is v * 65535 rounded half up, turned to 8 bits by division by 257,
// rounded. Sets exact when v lies exactly half way between two 16-bit levels,
// where the colour model's doubles may round either way.
int ChannelOf(int64_t v, bool& exact)
{
    // v * 65535 / (65025 * 60) = v * 257 / 15300.
    const int64_t twice = 2 * v * 257 + 15300;
    if (twice % 30600 == 0)
        exact = false;
    int64_t level = twice / 30600;
    // The colour model takes a 16-bit level of 1 as 0.
    if (level == 1)
        level = 0;
    const int64_t rounded = level + 128;
    return int((rounded - (rounded >> 8)) >> 8);
}
} // namespace

namespace KLHslConversion
{
Hsl FromRgb(int red, int green, int blue)
{
    const int maximum = std::max({red, green, blue});
    const int minimum = std::min({red, green, blue});
    const SaturationLightness sl = SaturationLightnessTable()[size_t(maximum * 256 + minimum)];
    const int delta = maximum - minimum;
    if (delta == 0)
        return Hsl{-1, sl.saturation, sl.lightness};
    // Hue in hundredths of a degree, rounded half up, of 60 degrees per unit
    // of (difference of the other two channels) / delta from the sector of
    // the largest channel (red first, then green, then blue).
    int sector = 0;
    int difference = 0;
    if (red == maximum)
        difference = green - blue;
    else if (green == maximum)
    {
        sector = 1;
        difference = blue - red;
    }
    else
    {
        sector = 2;
        difference = red - green;
    }
    int numerator = 6000 * difference + 12000 * sector * delta;
    if (numerator < 0)
        numerator += 36000 * delta;
    const int hundredths = (2 * numerator + delta) / (2 * delta);
    return Hsl{hundredths / 100, sl.saturation, sl.lightness};
}

void ToRgb(int hue, int saturation, int lightness, KLRGBA32i& pixel)
{
    if (saturation == 0 || hue == -1)
    {
        pixel.r = pixel.g = pixel.b = quint8(lightness);
        return;
    }
    if (lightness == 0)
    {
        pixel.r = pixel.g = pixel.b = 0;
        return;
    }
    const int degrees = hue % 360;
    // The largest and the smallest channel in units of 1 / (255 * 255).
    const int64_t high = lightness <= 127 ? int64_t(lightness) * (255 + saturation)
                                          : 255 * int64_t(lightness + saturation) - int64_t(lightness) * saturation;
    const int64_t low = 510 * int64_t(lightness) - high;
    bool exact = true;
    int channels[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        // Red leads the hue by 120 degrees, blue trails it by 120.
        int at = degrees + 120 - 120 * i;
        if (at < 0)
            at += 360;
        else if (at > 360)
            at -= 360;
        int64_t v = low * 60;
        if (at < 60)
            v = low * 60 + (high - low) * at;
        else if (at < 180)
            v = high * 60;
        else if (at < 240)
            v = low * 60 + (high - low) * (240 - at);
        channels[i] = ChannelOf(v, exact);
    }
    if (!exact)
    {
        // Half way between two levels: the colour model's own rounding decides.
        QColor colour;
        colour.setHsl(hue, saturation, lightness);
        const QRgb rgb = colour.rgb();
        channels[0] = qRed(rgb);
        channels[1] = qGreen(rgb);
        channels[2] = qBlue(rgb);
    }
    pixel.r = quint8(channels[0]);
    pixel.g = quint8(channels[1]);
    pixel.b = quint8(channels[2]);
}
} // namespace KLHslConversion
