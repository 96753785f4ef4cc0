#include "KLPixelTypes.h"

#include <cmath>

namespace
{
// The sRGB exponents rounded to float; the 8-bit results depend on that rounding.
constexpr double kEncodeExponent = double(float(1.0 / 2.4)); // 0.4166666567325592
constexpr double kDecodeExponent = double(2.4f);              // 2.4000000953674316
} // namespace

float Clamp(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

unsigned char MakeGamma(float linear)
{
    // The negated test also sends NaN to 0: converting NaN to an integer below
    // would be undefined.
    if (!(linear >= 0.0f))
        return 0;
    if (linear > 1.0f)
        return 255;
    // The threshold is compared in double, so the float nearest to it (which
    // lies just above) takes the power branch.
    float encoded;
    if (double(linear) <= 0.0031308)
        encoded = linear * 12.92f;
    else
        encoded = 1.055f * float(std::pow(double(linear), kEncodeExponent)) - 0.055f;
    return static_cast<unsigned char>(int(encoded * 255.0f + 0.5f));
}

float VoltageToIntensitySrgb(float encoded)
{
    if (encoded <= 0.04045)
        return encoded / 12.92f;
    return float(std::pow((encoded + 0.055) / 1.055, kDecodeExponent));
}
