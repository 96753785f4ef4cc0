#pragma once
// Tone transformations on single pixels: exposure, gamma correction,
// brightness/contrast, posterize, colour balance and black and white. Value
// classes: the constructor builds the tables (every per-pixel rule here is a
// lookup per channel), the const call operator changes
// one pixel in place and leaves alpha unchanged. One object serves many
// threads at once.

#include "KLToneTable.h"
#include "image_export.h"

#include <vector>

class IMAGE_EXPORT KLExposureTransformation
{
public:
    // Level i becomes i * (1 + exposure / 20.0001) + offset * 255, limited to
    // 0..255. A NaN exposure or offset counts as 0.
    KLExposureTransformation(double exposure, double offset);

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};

class IMAGE_EXPORT KLGammaCorrectionTransformation
{
public:
    // Level i becomes (i / 255) ^ (1 / gamma) * 255 with the gamma limited to
    // 0.01..5 (a NaN gamma counts as 0.01).
    explicit KLGammaCorrectionTransformation(double gamma);

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};

class IMAGE_EXPORT KLBrightnessContrastTransformation
{
public:
    // Both values as the settings widget gives them, -127..127 (taken within
    // that range), scaled to b and c in -100..100: level i becomes
    // (i + b - 128) * f + 128 + b in doubles, truncated and limited to 0..255,
    // with k = 2.55 c and f = (k + 255) * 259 / ((259 - k) * 255).
    KLBrightnessContrastTransformation(int brightness, int contrast);

    void operator()(KLRGBA32i& pixel) const { m_table.Map(pixel); }

private:
    KLToneTable m_table;
};

class IMAGE_EXPORT KLPosterizeTransformation
{
public:
    // levels per channel, taken within 2..256.
    explicit KLPosterizeTransformation(int levels);

    void operator()(KLRGBA32i& pixel) const
    {
        const quint8* level = m_levels.data();
        const quint8* index = m_indices.data();
        pixel.r = level[index[pixel.r]];
        pixel.g = level[index[pixel.g]];
        pixel.b = level[index[pixel.b]];
    }

private:
    std::vector<quint8> m_levels;  // one output value per level
    std::vector<quint8> m_indices; // the level of each channel value
};

class IMAGE_EXPORT KLColorBalanceTransformation
{
public:
    // Each argument points to the three shifts of that channel for shadows,
    // midtones and highlights.
    KLColorBalanceTransformation(const int* red, const int* green, const int* blue);

    void operator()(KLRGBA32i& pixel) const
    {
        pixel.r = m_red[pixel.r];
        pixel.g = m_green[pixel.g];
        pixel.b = m_blue[pixel.b];
    }

private:
    static KLToneTable BuildTable(const int* shifts);

    KLToneTable m_red;
    KLToneTable m_green;
    KLToneTable m_blue;
};

class IMAGE_EXPORT KLBlackAndWhiteTransformation
{
public:
    // Weights of red, green and blue; with lightness the channel values are
    // first turned into CIE lightness.
    KLBlackAndWhiteTransformation(bool lightness, float red, float green, float blue);

    // Red, green and blue all become the sum of the three weighted channels.
    void operator()(KLRGBA32i& pixel) const
    {
        const quint8 grey = quint8(KLTone::ClampByte(m_red[pixel.r] + m_green[pixel.g] + m_blue[pixel.b]));
        pixel.r = grey;
        pixel.g = grey;
        pixel.b = grey;
    }

private:
    std::vector<int> m_red;
    std::vector<int> m_green;
    std::vector<int> m_blue;
};
