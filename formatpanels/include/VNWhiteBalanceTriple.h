#pragma once
// White balance multipliers as the raw processors hand them out: red, green
// and blue each divided by the smallest of the three, so that the smallest
// becomes 1.0.

#include "formatpanels_export.h"

// Writes the normalised triple and answers true; when the smallest value is
// not above zero there is nothing to divide by: false, outputs untouched.
FORMATPANELS_EXPORT bool VNNormalizeWhiteBalance(double red, double green, double blue, double& outRed,
                                                 double& outGreen, double& outBlue);

// Whether all three values lie in the closed range 1 to 5, the range of a
// plausible normalised triple.
FORMATPANELS_EXPORT bool VNIsWhiteBalanceInRange(double red, double green, double blue);

// The rule of the white balance getters: normalise, and answer true exactly
// when the normalised triple is in range (false with outputs untouched when
// it cannot be normalised).
FORMATPANELS_EXPORT bool VNWhiteBalanceTriple(double red, double green, double blue, double& outRed,
                                              double& outGreen, double& outBlue);
