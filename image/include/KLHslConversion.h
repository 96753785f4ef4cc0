#pragma once
// The HSL colour model of Qt's QColor in whole numbers (hue -1 for no hue or
// 0..359 degrees, saturation and lightness 0..255), computed in integers and
// lookups instead of through a QColor per pixel. Both directions give exactly
// what QColor::getHsl and QColor::setHsl followed by QColor::rgba give, for
// every input they take. A value class: copies share the tables, which are
// built once per process; one object serves many threads at once.

#include "KLPixelTypes.h"
#include "image_export.h"

#include <cstdint>

class IMAGE_EXPORT KLHslConversion
{
public:
    struct Hsl
    {
        int hue;
        int saturation;
        int lightness;
    };

    KLHslConversion();

    // What QColor(red, green, blue).getHsl gives; the channels 0..255.
    Hsl FromRgb(int red, int green, int blue) const
    {
        const int maximum = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
        const int minimum = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
        const Tables::SaturationLightness sl = m_tables->saturationLightness[maximum * 256 + minimum];
        const int delta = maximum - minimum;
        if (delta == 0)
            return Hsl{-1, sl.saturation, sl.lightness};
        // Hue in hundredths of a degree, rounded half up, of 60 degrees per
        // unit of (difference of the other two channels) / delta from the
        // sector of the largest channel (red first, then green, then blue).
        int numerator = 0;
        if (red == maximum)
            numerator = 6000 * (green - blue);
        else if (green == maximum)
            numerator = 6000 * (blue - red) + 12000 * delta;
        else
            numerator = 6000 * (red - green) + 24000 * delta;
        if (numerator < 0)
            numerator += 36000 * delta;
        const uint64_t twice = uint64_t(2 * numerator + delta);
        const int hundredths = int((twice * m_tables->halfReciprocal[delta]) >> Tables::ReciprocalShift);
        return Hsl{hundredths / 100, sl.saturation, sl.lightness};
    }

    // Red, green and blue of the colour that QColor::setHsl(hue, saturation,
    // lightness) makes, as rgba() gives them; alpha is left as it is. hue -1 or
    // above (reduced modulo 360), saturation and lightness 0..255.
    void ToRgb(int hue, int saturation, int lightness, KLRGBA32i& pixel) const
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
        const int high = lightness <= 127 ? lightness * (255 + saturation)
                                          : 255 * (lightness + saturation) - lightness * saturation;
        const int low = 510 * lightness - high;
        bool exact = true;
        // Red leads the hue by 120 degrees, blue trails it by 120.
        const int red = ChannelAt(degrees + 120 > 360 ? degrees - 240 : degrees + 120, high, low, exact);
        const int green = ChannelAt(degrees, high, low, exact);
        const int blue = ChannelAt(degrees < 120 ? degrees + 240 : degrees - 120, high, low, exact);
        if (!exact)
        {
            RgbThroughQColor(hue, saturation, lightness, pixel);
            return;
        }
        pixel.r = quint8(red);
        pixel.g = quint8(green);
        pixel.b = quint8(blue);
    }

    // Up to BlockSize pixels in one array per channel, so that the loops over
    // them vectorise: the block forms of FromRgb and ToRgb below give exactly
    // what those give pixel by pixel.
    static constexpr int BlockSize = 256;
    struct Block
    {
        int red[BlockSize];
        int green[BlockSize];
        int blue[BlockSize];
        int hue[BlockSize];
        int saturation[BlockSize];
        int lightness[BlockSize];
    };

    // hue, saturation and lightness of the first count pixels of the block
    // from their red, green and blue.
    void FromRgb(Block& block, int count) const;
    // Red, green and blue of count pixels from the block's hue (-1 .. 719
    // only), saturation and lightness, into pixels; alpha is left as it is.
    void ToRgb(const Block& block, int count, KLRGBA32i* pixels) const;

private:
    struct Tables
    {
        // Saturation and lightness depend on the largest and the smallest
        // channel alone: the entry of each pair, taken from QColor itself.
        struct SaturationLightness
        {
            quint8 saturation;
            quint8 lightness;
        };
        SaturationLightness saturationLightness[256 * 256];
        // floor(x / (2 delta)) = (x * halfReciprocal[delta]) >> ReciprocalShift
        // for every x below 2^25, which the hue's numerator stays under.
        static constexpr int ReciprocalShift = 34;
        uint64_t halfReciprocal[256];
        // floor(u / delta) = (u * reciprocal[delta]) >> BlockShift for every u
        // below 2^18 (u delta stays below 2^26), in 32 bits for the blocks.
        static constexpr int BlockShift = 26;
        uint32_t reciprocal[256];
    };

    static const Tables& SharedTables();

    // The loops of the block forms.
    struct FromRgbLoop;
    struct ToRgbLoop;

    // One channel at `at` degrees from the hue (0..360), from the largest and
    // smallest channel in units of 1 / (255 * 255). The 16-bit level is the
    // value times 65535 rounded half up, turned to 8 bits by division by 257,
    // rounded; exact is cleared when the value lies exactly half way between
    // two 16-bit levels, where the colour model's doubles may round either way.
    static int ChannelAt(int at, int high, int low, bool& exact)
    {
        // The value in units of 1 / (255 * 255 * 60).
        int64_t v = int64_t(low) * 60;
        if (at < 60)
            v = int64_t(low) * 60 + int64_t(high - low) * at;
        else if (at < 180)
            v = int64_t(high) * 60;
        else if (at < 240)
            v = int64_t(low) * 60 + int64_t(high - low) * (240 - at);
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

    // The colour model's own rounding, for the values half way between levels.
    static void RgbThroughQColor(int hue, int saturation, int lightness, KLRGBA32i& pixel);

    const Tables* m_tables;
};
