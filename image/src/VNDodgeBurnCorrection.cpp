/*
 * Darkens (burn) or lightens (dodge) one tonal range through a tone table. The constructors hand
 * the base class a fill function with the exposure and range; that function limits the exposure,
 * picks the curve of the range and lets FillCurve sample it into the table. Exposure 0 makes every
 * curve the identity, so the default range has no effect then.
 */
#include "VNDodgeBurnCorrection.h"

#include <cmath>

namespace
{
const double Pi = 3.141592653589793;

// Within 0..1 the written limits of every curve keep the entries in 0..255;
// brush presets are read from files, so anything else is brought there.
double StrengthOf(double exposure)
{
    // Written as a negated test so that NaN also gives 0.
    if (!(exposure > 0.0))
        return 0.0;
    return exposure > 1.0 ? 1.0 : exposure;
}

// Entry i is truncate(value(i / 255) * 255 + 0.5), limited below by 1 (below 1
// gives 0) or above by 255 as the curve needs.
enum class Limit
{
    Below,
    Above
};

template <class Curve>
void FillCurve(KLToneTable& table, Limit limit, Curve value)
{
    table.Fill([&](int i) {
        const int v = int(value(i / 255.0) * 255 + 0.5);
        if (limit == Limit::Below)
            return v < 1 ? 0 : v;
        return v > 255 ? 255 : v;
    });
}

void FillBurn(KLToneTable& table, double exposure, VNToneRangeCorrection::RangeType range)
{
    const double e = StrengthOf(exposure);
    switch (range)
    {
    case VNToneRangeCorrection::Shadows:
        // Goes below zero for dark input: at exposure 1, x = 0 gives about -1.72, which the lower
        // limit turns into 0. White stays 255.
        FillCurve(table, Limit::Below, [e](double x) { return (1 - std::exp(1 - x)) * e + x; });
        break;
    case VNToneRangeCorrection::Midtones:
        // The sine is 0 at both ends, so black and white stay; at exposure 1 entry 128 becomes 64.
        FillCurve(table, Limit::Above, [e](double x) { return x - std::sin(Pi * x) * e * 0.25; });
        break;
    case VNToneRangeCorrection::Highlights:
        FillCurve(table, Limit::Above, [e](double x) { return x * (1 - 0.75 * e); });
        break;
    }
}

void FillDodge(KLToneTable& table, double exposure, VNToneRangeCorrection::RangeType range)
{
    const double e = StrengthOf(exposure);
    switch (range)
    {
    case VNToneRangeCorrection::Shadows:
    {
        const double k = 1 - 0.5 * e;
        // Raises black and keeps white: at exposure 1, k is 0.5, entry 0 becomes 128 and entry 255
        // stays.
        FillCurve(table, Limit::Above, [k](double x) { return x * k + (1 - k); });
        break;
    }
    case VNToneRangeCorrection::Midtones:
        FillCurve(table, Limit::Above, [e](double x) { return std::sin(Pi * x) * e * 0.25 + x; });
        break;
    case VNToneRangeCorrection::Highlights:
        // Overshoots for bright input: at exposure 1, x = 1 gives about 2.72, cut to 255.
        FillCurve(table, Limit::Above, [e](double x) { return (std::exp(x) - 1) * e + x; });
        break;
    }
}
} // namespace

VNBurnCorrection::VNBurnCorrection()
    : VNToneRangeCorrection(FillBurn, 0.0, Highlights)
{
}

VNBurnCorrection::VNBurnCorrection(double exposure, RangeType range)
    : VNToneRangeCorrection(FillBurn, exposure, range)
{
}

VNDodgeCorrection::VNDodgeCorrection()
    : VNToneRangeCorrection(FillDodge, 0.0, Highlights)
{
}

VNDodgeCorrection::VNDodgeCorrection(double exposure, RangeType range)
    : VNToneRangeCorrection(FillDodge, exposure, range)
{
}
