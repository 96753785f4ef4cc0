/*
 * Scales white balance multipliers so that the smallest becomes 1, and checks that they lie within
 * 1 to 5. For example 4, 2, 3 becomes 2, 1, 1.5, which is in range.
 */
#include "VNWhiteBalanceTriple.h"

#include <algorithm>

bool VNNormalizeWhiteBalance(double red, double green, double blue, double& outRed, double& outGreen, double& outBlue)
{
    const double smallest = std::min({red, green, blue});
    // Also refuses NaN: every comparison with it is false.
    if (!(smallest > 0.0))
        return false;
    outRed = red / smallest;
    outGreen = green / smallest;
    outBlue = blue / smallest;
    return true;
}

bool VNIsWhiteBalanceInRange(double red, double green, double blue)
{
    const auto inRange = [](double value) { return value >= 1.0 && value <= 5.0; };
    return inRange(red) && inRange(green) && inRange(blue);
}

bool VNWhiteBalanceTriple(double red, double green, double blue, double& outRed, double& outGreen, double& outBlue)
{
    // When normalising fails, the outputs keep their old values; when only the range check fails,
    // they already hold the normalised triple.
    return VNNormalizeWhiteBalance(red, green, blue, outRed, outGreen, outBlue)
        && VNIsWhiteBalanceInRange(outRed, outGreen, outBlue);
}
