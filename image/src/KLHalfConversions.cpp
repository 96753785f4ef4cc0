// Channel conversions between the integer and float channel kinds and the
// half floats of KLRGBA64f. The half channel is not normalised to 0..1: full
// scale of the other side maps to kHalfScale (65504 / 255 rounded to float,
// 65504 being the largest finite half), so that 8-bit values keep the room
// of the whole half range.

#include "KLPixelTypes.h"

#include <Imath/half.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kHalfScale = 256.87842f; // the float 0x43807070

// The factors back are kHalfScale's reciprocals times the full scale,
// rounded to float.
constexpr float kByteFromHalf = 0.99268752f;
constexpr float kWordFromHalf = 255.12070f;
constexpr float kUIntFromHalf = 16719845.0f;
constexpr float kFloatFromHalf = 1.3246825e36f;

// Float to half bits. Normal results use the sign-and-exponent rule of the
// classic OpenEXR table with the mantissa rounded half up; everything that
// rule leaves out (denormals, overflow, infinity, NaN) goes through Imath's
// general conversion. Zero of either sign gives +0.
quint16 HalfBits(float value)
{
    if (value == 0.0f)
        return 0;
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const quint32 signAndExponent = bits >> 23;
    const int exponent = int(signAndExponent & 0xFF) - 112;
    if (exponent > 0 && exponent < 30) {
        const quint32 high = (quint32(exponent) << 10) | ((signAndExponent & 0x100) ? 0x8000u : 0u);
        return quint16(high + (((bits & 0x007FFFFFu) + 0x1000u) >> 13));
    }
    return Imath::half(value).bits();
}

float HalfValue(quint16 bits)
{
    Imath::half h;
    h.setBits(bits);
    return float(h);
}

// The scaled value truncated toward zero into an unsigned channel, saturated
// at both ends of the channel's range (NaN gives 0). Truncating a value
// outside the range would be undefined, and the full-scale half (257.0)
// lands just above the top of the 16- and 32-bit ranges.
template <typename Channel>
Channel SaturatedTruncate(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= float(std::numeric_limits<Channel>::max()))
        return std::numeric_limits<Channel>::max();
    return Channel(value);
}
} // namespace

quint16 HalfFromByte(quint8 channel)
{
    return HalfBits(float(channel) / 255.0f * kHalfScale);
}

quint16 HalfFromWord(quint16 channel)
{
    return HalfBits(float(channel) / 65535.0f * kHalfScale);
}

quint16 HalfFromUInt(quint32 channel)
{
    return HalfBits(float(channel) * 2.3283064e-10f * kHalfScale);
}

quint16 HalfFromFloat(float channel)
{
    return HalfBits(channel / 3.4028235e38f * kHalfScale);
}

quint8 ByteFromHalf(quint16 half)
{
    // Truncated and cut to the low eight bits, without clamping: every
    // finite half times the factor fits an int. Infinity and NaN have no
    // integer value and give 0.
    const float value = HalfValue(half) * kByteFromHalf;
    if (!std::isfinite(value))
        return 0;
    return quint8(qint32(value));
}

quint16 WordFromHalf(quint16 half)
{
    return SaturatedTruncate<quint16>(HalfValue(half) * kWordFromHalf);
}

quint32 UIntFromHalf(quint16 half)
{
    return SaturatedTruncate<quint32>(HalfValue(half) * kUIntFromHalf);
}

float FloatFromHalf(quint16 half)
{
    return HalfValue(half) * kFloatFromHalf;
}
