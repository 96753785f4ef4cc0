/*
 * Compares two warps field by field; since NaN == NaN is false in C++, the amounts pass through a
 * helper that counts such a pair as equal.
 */
#include "TextDeformation.h"

#include <cmath>

namespace
{
bool TextDeformationSameAmount(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

bool TextDeformation::operator==(const TextDeformation& other) const
{
    return style == other.style && orientation == other.orientation && TextDeformationSameAmount(bend, other.bend) &&
           TextDeformationSameAmount(hDistortion, other.hDistortion) &&
           TextDeformationSameAmount(vDistortion, other.vDistortion) && transformation == other.transformation;
}
