#pragma once
// Pixel transformations that work through the HSL colour model (Qt's QColor)
// or by a per-pixel rule: hue/saturation, colorize, desaturate, invert, invert
// alpha, replace colour and colour temperature. Value classes with a const
// call operator that changes one pixel in place; one object serves many
// threads at once.

#include "KLHslConversion.h"
#include "KLToneTable.h"
#include "image_export.h"

#include <vector>

class IMAGE_EXPORT KLHueSaturationTransformation
{
public:
    // Hue, changes and flag all zero.
    KLHueSaturationTransformation();
    // saturation and lightness in percent (taken within -100..100), stored in
    // 0..255 units. Without colorize the hue is added to the pixel's hue, with
    // colorize it replaces it. A hue the colour model cannot take (below 0 when
    // added, below -1 when replacing, or so large that the sum overflows) is
    // brought into 1..360 by whole turns.
    KLHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize);

    void operator()(KLRGBA32i& pixel) const;
    // count pixels of a row, exactly as one by one, in blocks that vectorise.
    void operator()(KLRGBA32i* pixels, int count) const;

private:
    int m_hue = 0;
    int m_saturation = 0;
    int m_lightness = 0;
    bool m_colorize = false;
    // No change of hue, saturation or lightness: the pixel is left as it is,
    // since a round trip through the colour model's whole degrees and bytes
    // would move it.
    bool m_keepsPixels = true;
    KLHslConversion m_model;
};

class IMAGE_EXPORT KLColorizeTransformation
{
public:
    // The pixels take the colour's hue and saturation at their own grey
    // lightness, mixed in by amount percent (taken within 0..100).
    KLColorizeTransformation(const KLRGBA32i& colour, int amount);

    void operator()(KLRGBA32i& pixel) const
    {
        const KLRGBA32i colorized = m_colorized[size_t(KLTone::GreyOf(pixel))];
        const quint8* mix = m_mix.data();
        pixel.r = mix[pixel.r * 256 + colorized.r];
        pixel.g = mix[pixel.g * 256 + colorized.g];
        pixel.b = mix[pixel.b * 256 + colorized.b];
    }

private:
    // The colour at each grey level: the colour model's work done once per
    // level instead of once per pixel.
    std::vector<KLRGBA32i> m_colorized;
    // The mix by the amount of each channel value (row) with each colorized
    // value (column).
    std::vector<quint8> m_mix;
};

class KLDesaturateTransformation
{
public:
    // Red, green and blue become (max + min) / 2 of the three.
    void operator()(KLRGBA32i& pixel) const
    {
        const quint8 grey = quint8(KLTone::GreyOf(pixel));
        pixel.r = grey;
        pixel.g = grey;
        pixel.b = grey;
    }
};

class KLInvertTransformation
{
public:
    void operator()(KLRGBA32i& pixel) const
    {
        pixel.r = quint8(255 - pixel.r);
        pixel.g = quint8(255 - pixel.g);
        pixel.b = quint8(255 - pixel.b);
    }
};

class KLInvertAlphaTransformation
{
public:
    void operator()(KLRGBA32i& pixel) const { pixel.a = quint8(255 - pixel.a); }
};

class IMAGE_EXPORT KLReplaceColorTransformation
{
public:
    KLReplaceColorTransformation(const KLRGBA32i& source, const KLRGBA32i& target, int tolerance);

    // The whole pixel becomes the target when red, green, blue and alpha each
    // differ from the source by at most the tolerance.
    void operator()(KLRGBA32i& pixel) const
    {
        if (Within(pixel.r, m_source.r) && Within(pixel.g, m_source.g) && Within(pixel.b, m_source.b)
            && Within(pixel.a, m_source.a))
            pixel = m_target;
    }

private:
    bool Within(int value, int reference) const
    {
        const int difference = value - reference;
        return (difference < 0 ? -difference : difference) <= m_tolerance;
    }

    KLRGBA32i m_source;
    KLRGBA32i m_target;
    int m_tolerance;
};

class IMAGE_EXPORT KLTemperatureCorrection
{
public:
    // Amount 50 in internal units, tint 0, temperature colour white.
    KLTemperatureCorrection();
    // See SetData.
    KLTemperatureCorrection(int temperature, int amount, int tint);

    // temperature in kelvin; amount in percent (taken within 0..200, 200 gives
    // the full temperature colour); tint in percent (taken within -100..100),
    // the shift of green.
    void SetData(int temperature, int amount, int tint);

    // Mixes the pixel with the temperature colour, shifts green by the tint and
    // gives the result back the pixel's lightness.
    void operator()(KLRGBA32i& pixel) const;
    // count pixels of a row, exactly as one by one, in blocks that vectorise.
    void operator()(KLRGBA32i* pixels, int count) const;

private:
    // The colour of a black body at the temperature (the tint plays no part).
    void InitializeRGBfromKelvin(int temperature, int tint);
    // Each channel mixed with the temperature colour (green then shifted by
    // the tint) depends on that channel alone: one table per channel.
    void BuildTables();

    int m_amount = 50;
    int m_tint = 0;
    int m_red = 255;
    int m_green = 255;
    int m_blue = 255;
    KLRGBTables m_mixed;
    KLHslConversion m_model;
};
