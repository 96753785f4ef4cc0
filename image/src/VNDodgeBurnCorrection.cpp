#include "VNDodgeBurnCorrection.h"

#include <cmath>

namespace
{
const double Pi = 3.141592653589793;

// Within 0..1 the written limits of every curve keep the entries in 0..255;
// brush presets are read from files, so anything else is brought there.
double StrengthOf(double exposure)
{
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
} // namespace

VNBurnCorrection::VNBurnCorrection()
{
    SetData(0.0, Highlights);
}

VNBurnCorrection::VNBurnCorrection(double exposure, RangeType range)
{
    SetData(exposure, range);
}

void VNBurnCorrection::SetData(double exposure, RangeType range)
{
    const double e = StrengthOf(exposure);
    switch (range)
    {
    case Shadows:
        FillCurve(m_table, Limit::Below, [e](double x) { return (1 - std::exp(1 - x)) * e + x; });
        break;
    case Midtones:
        FillCurve(m_table, Limit::Above, [e](double x) { return x - std::sin(Pi * x) * e * 0.25; });
        break;
    case Highlights:
        FillCurve(m_table, Limit::Above, [e](double x) { return x * (1 - 0.75 * e); });
        break;
    }
}

VNDodgeCorrection::VNDodgeCorrection()
{
    SetData(0.0, Highlights);
}

VNDodgeCorrection::VNDodgeCorrection(double exposure, RangeType range)
{
    SetData(exposure, range);
}

void VNDodgeCorrection::SetData(double exposure, RangeType range)
{
    const double e = StrengthOf(exposure);
    switch (range)
    {
    case Shadows:
    {
        const double k = 1 - 0.5 * e;
        FillCurve(m_table, Limit::Above, [k](double x) { return x * k + (1 - k); });
        break;
    }
    case Midtones:
        FillCurve(m_table, Limit::Above, [e](double x) { return std::sin(Pi * x) * e * 0.25 + x; });
        break;
    case Highlights:
        FillCurve(m_table, Limit::Above, [e](double x) { return (std::exp(x) - 1) * e + x; });
        break;
    }
}
