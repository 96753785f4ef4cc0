#pragma once
// One-dimensional kernels of the separable filters. A kernel computes one
// output pixel of a line (a row or a column) from a source line around it.
//
// Use per line: copy the line's pixels from (first output - Left()) to
// (last output + Right()), cut to the image, into a source vector; size the
// destination vector to the output span; call SetSource, SetDestination and
// SetSourceOffset (first output position - first copied position); then call
// operator()(i) for every destination index i. Source indices outside the
// vector are clamped to its ends, except where a kernel says otherwise.
//
// The kernel never owns the lines: the caller keeps both vectors alive and
// sized while it calls the kernel, and a copied kernel points to the same
// lines. operator() reads only the kernel and the source and writes only
// destination element i, so several threads may call it on one kernel object
// for different indices (the filter engine maps it over the QtConcurrent
// pool); re-pointing, assignment and destruction must not overlap such calls.
// A kernel whose source (or destination) was never set, or whose source is
// empty, writes nothing.

#include "image_export.h"
#include "KLPixelTypes.h"

#include <vector>

// The two lines a kernel works on and where the output sits in the source.
struct KLKernelLines1D
{
    void SetSource(const std::vector<KLRGBA32i>* line)
    {
        source = line;
        lastSource = line ? int(line->size()) - 1 : -1;
    }
    bool IsReady() const { return source && destination && lastSource >= 0; }

    // The source element at index j clamped to the line (its ends repeat).
    const KLRGBA32i& Clamped(qint64 j) const
    {
        return (*source)[j < 0 ? 0 : (j > lastSource ? lastSource : j)];
    }

    int lastSource = -1;
    int sourceOffset = 0; // source index of destination element 0
    const std::vector<KLRGBA32i>* source = nullptr;
    std::vector<KLRGBA32i>* destination = nullptr;
};

// The line setters every kernel shares. Kernels derive from it without any
// virtual function, so the filter loops still call them inline.
class KLKernel1DBase
{
public:
    void SetSource(const std::vector<KLRGBA32i>* source) { m_lines.SetSource(source); }
    void SetDestination(std::vector<KLRGBA32i>* destination) { m_lines.destination = destination; }
    void SetSourceOffset(int offset) { m_lines.sourceOffset = offset; }

protected:
    KLKernelLines1D m_lines;
};

// The weights and reach of the Gaussian kernels.
// Reads R = max(1, trunc(3 sigma)) source pixels on each side.
class IMAGE_EXPORT KLGaussianKernel1DBase : public KLKernel1DBase
{
public:
    explicit KLGaussianKernel1DBase(double sigma);

    // The R of the kernel of sigma, without making its weights.
    static int Reach(double sigma);

    int Left() const { return m_radius; }
    int Right() const { return m_radius; }

protected:
    int m_radius;
    std::vector<double> m_weights; // 2R + 1, index R is the centre
};

// The strength and reach of the three-tap kernels. The strength is kept
// within +-MaxStrength, where the 32-bit sums of the taps still hold.
class KLThreeTapKernel1DBase : public KLKernel1DBase
{
public:
    static constexpr int MaxStrength = 1000000;

    explicit KLThreeTapKernel1DBase(int strength)
        : m_strength(strength < -MaxStrength ? -MaxStrength : (strength > MaxStrength ? MaxStrength : strength))
        , m_twiceStrength(2 * m_strength)
    {
    }

    int Left() const { return 1; }
    int Right() const { return 1; }

protected:
    int m_strength;
    int m_twiceStrength;
};

// Normalised Gaussian of all four channels, rounded to the nearest byte.
class IMAGE_EXPORT KLGaussian1D : public KLGaussianKernel1DBase
{
public:
    using KLGaussianKernel1DBase::KLGaussianKernel1DBase;

    void operator()(int i) const;
    // Destination elements first .. end - 1, the same bytes as operator()
    // gives one by one, computed side by side in vectors. May run on several
    // threads at once for different elements, like operator().
    void Run(int first, int end) const;
};

// The Gaussian of KLGaussian1D on the alpha channel alone; blue, green and red
// of the destination element stay as the caller put them.
class IMAGE_EXPORT KLGaussianAlpha1D : public KLGaussianKernel1DBase
{
public:
    using KLGaussianKernel1DBase::KLGaussianKernel1DBase;

    void operator()(int i) const;
};

// Grey dilation (positive shift) or erosion (negative shift) of the alpha
// channel over shift pixels on each side, for growing or shrinking the edge of
// a mask. Dilation ignores positions outside the line; erosion counts them as
// alpha 0, so the ends of the line erode. Colour comes from the centre pixel.
class IMAGE_EXPORT KLShiftEdge1D : public KLKernel1DBase
{
public:
    explicit KLShiftEdge1D(int shift);

    int Left() const { return m_shift < 0 ? -m_shift : m_shift; }
    int Right() const { return Left(); }

    void operator()(int i) const;

private:
    int m_shift;
};

// Three-tap smoothing: weights s, 765 - 2s, s out of 765 (s = 255 gives three
// thirds), integer arithmetic only. Meant for s in 0 .. 382, where every
// weight is non-negative; s is not checked and the result is not clamped.
class IMAGE_EXPORT KLSimpleBoxKernel1D : public KLThreeTapKernel1DBase
{
public:
    using KLThreeTapKernel1DBase::KLThreeTapKernel1DBase;

    void operator()(int i) const;
};

// Three-tap sharpening: weights -s, 1785 + 2s, -s out of 1785, integer
// arithmetic only, clamped to 0 .. 255.
class IMAGE_EXPORT KLSimpleSharpenKernel1D : public KLThreeTapKernel1DBase
{
public:
    using KLThreeTapKernel1DBase::KLThreeTapKernel1DBase;

    void operator()(int i) const;
};
