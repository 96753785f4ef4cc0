/*
 * Turns the parameters of tone adjustments into 256-entry lookup tables, so that powers and
 * exponentials are computed once per level, in the constructors. Some adjustments share one table
 * between channels, others build one per channel, and posterizing chains an index table with a
 * table of output levels. Parameters that would break a formula are limited or replaced before the
 * tables are filled.
 */
#include "KLToneTransformations.h"

#include <algorithm>
#include <cmath>

KLExposureTransformation::KLExposureTransformation(double exposure, double offset)
{
    if (std::isnan(exposure))
        exposure = 0.0;
    if (std::isnan(offset))
        offset = 0.0;
    const double k = exposure / 20.0001 + 1;
    const double s = offset * 255;
    // The levels where i * k + s reaches 0 and 255. Exposure 0 and offset 0.5 give k = 1, s =
    // 127.5 and upper = 127.5: level 100 becomes 227, level 128 becomes 255. The fixed bounds
    // avoid dividing by a zero k.
    const double lower = k == 0 ? 0.0 : -s / k;
    const double upper = k == 0 ? 255.0 : (255 - s) / k;
    m_table.Fill([&](int i) {
        if (i < lower)
            return 0;
        if (i < upper)
            return KLTone::ClampTruncated(i * k + s);
        return 255;
    });
}

KLGammaCorrectionTransformation::KLGammaCorrectionTransformation(double gamma)
{
    // "Not above 0.01" also takes a NaN gamma to 0.01.
    if (gamma > 5)
        gamma = 5;
    if (!(gamma > 0.01))
        gamma = 0.01;
    // The ends 0 and 255 stay put; gamma 2 lifts level 64 to 127.
    m_table.Fill([&](int i) { return KLTone::ClampTruncated(std::pow(i / 255.0, 1 / gamma) * 255); });
}

KLBrightnessContrastTransformation::KLBrightnessContrastTransformation(int brightness, int contrast)
{
    // Beyond +-127 the scaled contrast would reach the pole of the contrast
    // factor (259) and the brightness could overflow.
    const int b = std::clamp(brightness, -127, 127) * 100 / 127;
    const int c = std::clamp(contrast, -127, 127) * 100 / 127;
    const double k = c * 255 / 100.0;
    // Contrast 0 gives factor 1, 127 gives 129.5, and -127 gives 0, which flattens every level to
    // 128 + b.
    const double factor = (k + 255) * 259 / ((259 - k) * 255);
    // The brightness enters twice, before the contrast factor and after it.
    m_table.Fill([&](int i) { return KLTone::ClampTruncated((i + b - 128) * factor + 128 + b); });
}

KLPosterizeTransformation::KLPosterizeTransformation(int levels)
    : m_indices(256)
{
    // The level division needs n - 1 >= 1 and the index table holds bytes.
    const int n = std::clamp(levels, 2, 256);
    m_levels.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_levels[size_t(i)] = quint8(i * 255 / (n - 1));
    // With n = 4 a step is 63.75 wide, so level 100 gets index 1 and output 85.
    for (int j = 0; j < 256; ++j)
        m_indices[size_t(j)] = quint8(std::trunc(j / (255.0 / n)));
    // The division takes 255 to n, one past the last output level.
    m_indices[255] = quint8(n - 1);
}

KLColorBalanceTransformation::KLColorBalanceTransformation(const int* red, const int* green, const int* blue)
    : m_red(BuildTable(red))
    , m_green(BuildTable(green))
    , m_blue(BuildTable(blue))
{
}

// Expects three shifts, in the order shadows, midtones, highlights.
KLToneTable KLColorBalanceTransformation::BuildTable(const int* shifts)
{
    // Bell-shaped weights over the level for shadows, midtones and highlights,
    // in single precision with the exponential in double precision.
    static const float weight[3] = {0.43f, 0.74f, 0.43f};
    static const float coefficient[3] = {-0.00055f, -0.0004f, -0.00055f};
    static const float centre[3] = {80.0f, 127.5f, 176.0f};

    KLToneTable table;
    table.Fill([&](int i) {
        // Pure black and white keep their values whatever the shifts.
        if (i == 0 || i == 255)
            return i;
        float shift = 0.0f;
        for (int range = 0; range < 3; ++range)
        {
            const float distance = float(i) - centre[range];
            const float exponent = coefficient[range] * (distance * distance);
            const float w = weight[range] * float(std::exp(double(exponent)));
            // The ranges overlap, so their shifts add up. A midtone shift of 100 alone takes level
            // 127 to 200.
            shift += float(shifts[range]) * w;
        }
        return KLTone::ClampTruncated(float(i) + shift);
    });
    return table;
}

KLBlackAndWhiteTransformation::KLBlackAndWhiteTransformation(bool lightness, float red, float green, float blue)
    : m_red(256)
    , m_green(256)
    , m_blue(256)
{
    for (int i = 0; i < 256; ++i)
    {
        float f = float(i);
        if (lightness)
        {
            const float x = float(i) / 255.0f;
            // CIE lightness of the level, 0 to 100, scaled back to 0 to 255: level 64 becomes
            // about 146, and 255 stays 255.
            f = (x > 0.008856f ? std::pow(x, 1.0f / 3.0f) * 116.0f - 16.0f : x * 903.3f) * 2.55f;
        }
        m_red[size_t(i)] = KLTone::ClampTruncated(f * red);
        m_green[size_t(i)] = KLTone::ClampTruncated(f * green);
        m_blue[size_t(i)] = KLTone::ClampTruncated(f * blue);
    }
}
