#pragma once
// The per-pixel rules between KLRGBA32i, the working format, and the other
// tiled pixel types. All colour-model arithmetic is in double: an 8-bit
// channel X enters as (X << 8) / 65535 (so 255 reads as 0.99611, not 1) and a
// result v in 0..1 leaves as the high byte of the 16-bit value
// round-half-up(v * 65535). The rules are inline so that the row loops that
// call them stay plain loops over contiguous pixels.

#include "KLPixelTypes.h"

#include <algorithm>
#include <cmath>

namespace KLConversionRules
{
inline double UnitFromByte(quint8 channel)
{
    return double(quint32(channel) << 8) / 65535.0;
}

// The 16-bit value is clamped to its range before its high byte is taken:
// rounding error must never wrap a value just outside 0..1 to the other end.
inline quint8 ByteFromUnit(double value)
{
    const double word = std::floor(value * 65535.0 + 0.5);
    return quint8(quint32(std::min(std::max(word, 0.0), 65535.0)) >> 8);
}

// Black and the ink of the colour: one minus the sum of ink times the part
// that black leaves uncovered and black.
inline quint8 ChannelFromInk(double ink, double black)
{
    return ByteFromUnit(1.0 - (ink * (1.0 - black) + black));
}

inline KLRGBA32i RGBFromCMYK(const KLCMYKA& pixel)
{
    const double black = UnitFromByte(pixel.k);
    KLRGBA32i result;
    result.r = ChannelFromInk(UnitFromByte(pixel.c), black);
    result.g = ChannelFromInk(UnitFromByte(pixel.m), black);
    result.b = ChannelFromInk(UnitFromByte(pixel.y), black);
    result.a = pixel.a;
    return result;
}

inline KLCMYKA CMYKFromRGB(const KLRGBA32i& pixel)
{
    double cyan = 1.0 - UnitFromByte(pixel.r);
    double magenta = 1.0 - UnitFromByte(pixel.g);
    double yellow = 1.0 - UnitFromByte(pixel.b);
    const double black = std::min(std::min(cyan, magenta), yellow);
    // Pure black keeps all three inks full instead of dividing by zero.
    if (std::fabs(black - 1.0) > 1e-12)
    {
        cyan = (cyan - black) / (1.0 - black);
        magenta = (magenta - black) / (1.0 - black);
        yellow = (yellow - black) / (1.0 - black);
    }
    KLCMYKA result;
    result.c = ByteFromUnit(cyan);
    result.m = ByteFromUnit(magenta);
    result.y = ByteFromUnit(yellow);
    result.k = ByteFromUnit(black);
    result.a = pixel.a;
    return result;
}

// Equal within a relative 1e-12.
inline bool FuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

inline KLHSLA HSLFromRGB(const KLRGBA32i& pixel)
{
    const double red = UnitFromByte(pixel.r);
    const double green = UnitFromByte(pixel.g);
    const double blue = UnitFromByte(pixel.b);
    const double high = std::max(std::max(red, green), blue);
    const double low = std::min(std::min(red, green), blue);
    const double range = high - low;
    const double lightness = (high + low) / 2.0;
    KLHSLA result;
    result.l = ByteFromUnit(lightness);
    result.a = pixel.a;
    // A grey gets hue 0, not KLHSLA::NoHue.
    if (std::fabs(range) <= 1e-12)
    {
        result.h = 0;
        result.s = 0;
        return result;
    }
    result.s = ByteFromUnit(lightness < 0.5 ? range / (high + low) : range / (2.0 - (high + low)));
    double hue = 0.0;
    if (FuzzyEqual(red, high))
        hue = (green - blue) / range;
    else if (FuzzyEqual(green, high))
        hue = (blue - red) / range + 2.0;
    else if (FuzzyEqual(blue, high))
        hue = (red - green) / range + 4.0;
    hue *= 60.0;
    if (hue < 0.0)
        hue += 360.0;
    result.h = quint16(std::floor(hue * 100.0 + 0.5));
    return result;
}

// One channel of HSL to RGB; t is the channel's position on the hue circle.
inline double ChannelFromHue(double p, double q, double t)
{
    if (t < 0.0)
        t += 1.0;
    else if (t > 1.0)
        t -= 1.0;
    if (6.0 * t < 1.0)
        return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0)
        return q;
    if (3.0 * t < 2.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

inline KLRGBA32i RGBFromHSL(const KLHSLA& pixel)
{
    KLRGBA32i result;
    result.a = pixel.a;
    const quint32 saturationWord = quint32(pixel.s) << 8;
    const quint32 lightnessWord = quint32(pixel.l) << 8;
    if (saturationWord == 0 || pixel.h == KLHSLA::NoHue)
    {
        result.r = result.g = result.b = pixel.l;
        return result;
    }
    if (lightnessWord == 0)
    {
        result.r = result.g = result.b = 0;
        return result;
    }
    const double hue = pixel.h == 36000 ? 0.0 : double(pixel.h) / 36000.0;
    const double saturation = double(saturationWord) / 65535.0;
    const double lightness = double(lightnessWord) / 65535.0;
    const double q = lightness < 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2.0 * lightness - q;
    result.r = ByteFromUnit(ChannelFromHue(p, q, hue + 1.0 / 3.0));
    result.g = ByteFromUnit(ChannelFromHue(p, q, hue));
    result.b = ByteFromUnit(ChannelFromHue(p, q, hue - 1.0 / 3.0));
    return result;
}

// Result with each of blue, green, red and alpha of pixel mapped by channel.
template <class Result, class Source, class Channel>
inline Result MapChannels(const Source& pixel, Channel channel)
{
    Result result;
    result.b = channel(pixel.b);
    result.g = channel(pixel.g);
    result.r = channel(pixel.r);
    result.a = channel(pixel.a);
    return result;
}

inline KLRGBA64f HalfsFromRGB(const KLRGBA32i& pixel)
{
    return MapChannels<KLRGBA64f>(pixel, [](quint8 channel) { return HalfFromByte(channel); });
}

// The full-scale half (257.0) reads back as 255. Halves are sign and
// magnitude, so for non-negative ones the bits order like the values: a
// negative half (and -0) clamps to 0, one above full scale (and +infinity) to
// full scale, NaN gives 0, before the byte is taken.
inline quint8 ClampedByteFromHalf(quint16 half)
{
    constexpr quint16 FullScale = 0x5C04;
    constexpr quint16 Infinity = 0x7C00;
    if ((half & 0x8000) != 0 || half > Infinity)
        return 0;
    return ByteFromHalf(std::min(half, FullScale));
}

inline KLRGBA32i RGBFromHalfs(const KLRGBA64f& pixel)
{
    return MapChannels<KLRGBA32i>(pixel, [](quint16 channel) { return ClampedByteFromHalf(channel); });
}

inline KLRGBA64i WordsFromRGB(const KLRGBA32i& pixel)
{
    return MapChannels<KLRGBA64i>(pixel, [](quint8 channel) { return quint16(channel << 8); });
}

// The high byte of a 16-bit channel is always a byte: nothing to clamp.
inline KLRGBA32i RGBFromWords(const KLRGBA64i& pixel)
{
    return MapChannels<KLRGBA32i>(pixel, [](quint16 channel) { return quint8(channel >> 8); });
}
} // namespace KLConversionRules
