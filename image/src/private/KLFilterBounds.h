#pragma once
// Limits on the parameters the filters read from stored records, where the
// settings widgets would never go: a sigma of 1e300 would neither convert to
// an int nor leave memory for its weights.

#include "KLKernels1D.h"

#include <cmath>

namespace KLFilterBounds
{
constexpr double MaxSigma = 10000.0;

// The standard deviation brought into 0 .. MaxSigma, NaN as 0 (a sigma of 0
// gives the identity kernel).
inline double Sigma(double radius)
{
    if (!(radius > 0.0))
        return 0.0;
    return radius > MaxSigma ? MaxSigma : radius;
}

// The margin int(radius) of a bounded sigma.
inline int Margin(double radius) { return int(Sigma(radius)); }

// How far the gaussian of a radius carries a pixel beyond where it lies: its
// kernel's reach, none for the identity of a sigma of 0.
inline int GaussianSpread(double radius)
{
    const double sigma = Sigma(radius);
    return sigma > 0.0 ? KLGaussianKernel1DBase::Reach(sigma) : 0;
}
} // namespace KLFilterBounds
