#include "KLKernels1D.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// Largest half-width whose 2R + 1 weights can still be counted in an int.
constexpr double MaxGaussianRadius = (INT_MAX - 1) / 2;

// The 2R + 1 normalised weights for sigma, centre at index R, with
// R = max(1, trunc(3 sigma)). A sigma that is not positive (or so small that
// the weights are no longer finite numbers) gives the identity 0, 1, 0: the
// limit of an ever narrower Gaussian, instead of weights of NaN.
std::vector<double> GaussianWeights(double sigma)
{
    if (!(sigma > 0.0))
        return {0.0, 1.0, 0.0};

    const int radius = std::max(1, int(std::min(3.0 * sigma, MaxGaussianRadius)));
    std::vector<double> weights(size_t(2 * radius + 1));
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    const double norm = 2.0 * M_PI * sigma * sigma;
    double tail = 0.0;
    for (int i = 0; i <= radius; ++i)
    {
        const double w = std::exp(-double(i) * double(i) / twoSigmaSquared) / norm;
        weights[size_t(radius - i)] = w;
        weights[size_t(radius + i)] = w;
        if (i > 0)
            tail += w;
    }
    const double total = weights[size_t(radius)] + 2.0 * tail;
    if (!std::isfinite(total) || !(total > 0.0))
    {
        std::fill(weights.begin(), weights.end(), 0.0);
        weights[size_t(radius)] = 1.0;
        return weights;
    }
    for (double& w : weights)
        w /= total;
    return weights;
}

quint8 RoundToByte(double sum)
{
    const double v = sum + 0.5;
    return v <= 0.0 ? 0 : (v >= 255.0 ? 255 : quint8(v));
}

// One output pixel: the weighted sum of the 2R + 1 source pixels around the
// centre, in the order of the weights. Away from the line's ends the taps are
// one contiguous run and need no clamping.
template <bool AlphaOnly>
void Convolve(const KLKernelLines1D& lines, const std::vector<double>& weights, int radius, int i)
{
    if (!lines.IsReady())
        return;
    const qint64 centre = qint64(i) + lines.sourceOffset;
    const double* w = weights.data();
    const int taps = 2 * radius + 1;
    double b = 0.0, g = 0.0, r = 0.0, a = 0.0;
    const auto tap = [&](const KLRGBA32i& p, double weight) {
        if (!AlphaOnly)
        {
            b += p.b * weight;
            g += p.g * weight;
            r += p.r * weight;
        }
        a += p.a * weight;
    };
    if (centre >= radius && centre + radius <= lines.lastSource)
    {
        const KLRGBA32i* run = lines.source->data() + (centre - radius);
        for (int k = 0; k < taps; ++k)
            tap(run[k], w[k]);
    }
    else
    {
        for (int k = 0; k < taps; ++k)
            tap(lines.Clamped(centre - radius + k), w[k]);
    }
    KLRGBA32i& out = (*lines.destination)[size_t(i)];
    if (!AlphaOnly)
    {
        out.b = RoundToByte(b);
        out.g = RoundToByte(g);
        out.r = RoundToByte(r);
    }
    out.a = RoundToByte(a);
}
} // namespace

KLGaussianKernel1DBase::KLGaussianKernel1DBase(double sigma)
    : m_weights(GaussianWeights(sigma))
{
    m_radius = int(m_weights.size() / 2);
}

void KLGaussian1D::operator()(int i) const
{
    Convolve<false>(m_lines, m_weights, m_radius, i);
}

void KLGaussianAlpha1D::operator()(int i) const
{
    Convolve<true>(m_lines, m_weights, m_radius, i);
}
