#include "KLKernels1D.h"

#include "KLPixelLoopCopies.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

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

    const int radius = KLGaussianKernel1DBase::Reach(sigma);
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

// Two pixels' channels as doubles, one lane a channel. Every lane does the
// double operations of one channel of Convolve in the same order (a product,
// then its sum), so computing outputs side by side changes no result; the
// file is built with -ffp-contract=off, so no copy fuses them.
typedef double GaussianPair __attribute__((vector_size(64)));

// Neighbouring outputs computed together: enough independent sums to keep
// the multiply and add units busy, few enough to stay in registers.
constexpr int GaussianPairsPerBlock = 6;
constexpr int GaussianBlockPixels = 2 * GaussianPairsPerBlock;

typedef unsigned char GaussianPairBytes __attribute__((vector_size(8)));

inline GaussianPair LoadPair(const double* at)
{
    GaussianPair pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// RoundToByte on every lane: sum + 0.5, clamped to 0 .. 255, truncated.
inline GaussianPairBytes RoundPair(GaussianPair sums)
{
    GaussianPair v = sums + 0.5;
    v = v < 0.0 ? GaussianPair{} : v;
    v = v > 255.0 ? GaussianPair{} + 255.0 : v;
    return __builtin_convertvector(v, GaussianPairBytes);
}

// The channels of count pixels as doubles.
inline void PixelsToDoubles(const KLRGBA32i* pixels, qint64 count, double* doubles)
{
    const auto* bytes = reinterpret_cast<const quint8*>(pixels);
    for (qint64 i = 0; i < 4 * count; ++i)
        doubles[i] = bytes[i];
}

// Outputs first .. first + count - 1 of the line into destination[0 ..
// count - 1]. padded holds, as doubles, the clamped source from the first
// output's first tap on, for whole blocks of outputs. A pixel loop
// (KLPixelLoopCopies.h).
struct GaussianLine
{
    static void Run(const KLKernelLines1D& lines, qint64 firstTap, const double* weights, int taps, int count,
                    double* padded, KLRGBA32i* destination)
    {
        const int blocks = (count + GaussianBlockPixels - 1) / GaussianBlockPixels;
        const qint64 paddedPixels = qint64(blocks) * GaussianBlockPixels + taps - 1;
        // The part inside the line in one run, the repeated ends around it.
        const qint64 inside = std::clamp<qint64>(-firstTap, 0, paddedPixels);
        const qint64 insideEnd = std::clamp<qint64>(lines.lastSource + 1 - firstTap, inside, paddedPixels);
        for (qint64 m = 0; m < inside; ++m)
            PixelsToDoubles(&lines.Clamped(firstTap + m), 1, padded + 4 * m);
        if (insideEnd > inside)
            PixelsToDoubles(lines.source->data() + (firstTap + inside), insideEnd - inside, padded + 4 * inside);
        for (qint64 m = insideEnd; m < paddedPixels; ++m)
            PixelsToDoubles(&lines.Clamped(firstTap + m), 1, padded + 4 * m);
        for (int block = 0; block < blocks; ++block)
        {
            const double* run = padded + qint64(block) * GaussianBlockPixels * 4;
            GaussianPair sums[GaussianPairsPerBlock] = {};
            for (int k = 0; k < taps; ++k)
            {
                const double weight = weights[k];
                const double* tap = run + qint64(k) * 4;
#pragma GCC unroll 8
                for (int j = 0; j < GaussianPairsPerBlock; ++j)
                {
                    const GaussianPair product = LoadPair(tap + 8 * j) * weight;
                    sums[j] = sums[j] + product;
                }
            }
            const int first = block * GaussianBlockPixels;
            const int pixels = std::min(GaussianBlockPixels, count - first);
            for (int j = 0; 2 * j < pixels; ++j)
            {
                const GaussianPairBytes bytes = RoundPair(sums[j]);
                std::memcpy(static_cast<void*>(destination + first + 2 * j), &bytes,
                            size_t(std::min(2, pixels - 2 * j)) * sizeof(KLRGBA32i));
            }
        }
    }
};
} // namespace

int KLGaussianKernel1DBase::Reach(double sigma)
{
    if (!(sigma > 0.0))
        return 1;
    return std::max(1, int(std::min(3.0 * sigma, MaxGaussianRadius)));
}

KLGaussianKernel1DBase::KLGaussianKernel1DBase(double sigma)
    : m_weights(GaussianWeights(sigma))
{
    m_radius = int(m_weights.size() / 2);
}

void KLGaussian1D::operator()(int i) const
{
    Convolve<false>(m_lines, m_weights, m_radius, i);
}

void KLGaussian1D::Run(int first, int end) const
{
    if (!m_lines.IsReady() || first >= end)
        return;
    const int count = end - first;
    const int taps = int(m_weights.size());
    const size_t blocks = size_t((count + GaussianBlockPixels - 1) / GaussianBlockPixels);
    // The line's doubles belong to the calling thread and serve its next
    // lines too (a fresh buffer a line would cost its page faults each time).
    thread_local std::vector<double> padded;
    padded.resize(std::max(padded.size(), (blocks * GaussianBlockPixels + size_t(taps) - 1) * 4));
    KLPixelLoopCopies::Run<GaussianLine>(m_lines, qint64(first) + m_lines.sourceOffset - m_radius, m_weights.data(),
                                         taps, count, padded.data(), m_lines.destination->data() + first);
}

void KLGaussianAlpha1D::operator()(int i) const
{
    Convolve<true>(m_lines, m_weights, m_radius, i);
}
