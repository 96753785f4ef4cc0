#pragma once
// Function objects that compose one source pixel into one destination pixel,
// some through a third pixel whose alpha byte is a mask or selection value.
// For code that walks pixels itself (filters, brushes, adjustments); the
// compositing kernels (KLBlendKernels.h) do their own arithmetic.
//
// Colour is not premultiplied. Every division truncates, and every formula
// reads the destination as it was before the call. The opacity is in 1/256
// steps (256 full strength) and is kept within 0..256 when it is set.
//
// The integer template flag: for the over functors and KLSource, 1 leaves the
// destination alpha as it is and 0 writes it; KLSourceAtop never writes the
// alpha, and there 0 weights the result by the destination alpha, 1 does not.

#include "KLBlendModes.h"
#include "KLPixelTypes.h"

namespace KLBlend
{

namespace Detail
{
inline quint8 Cap(unsigned value) { return quint8(value < 255 ? value : 255); }

// Each byte, the alpha included, from d toward s by m / 255 in signed
// arithmetic; the result stays within 0..255.
inline void MixByValue(const KLRGBA32i& source, KLRGBA32i& destination, int m)
{
    const auto mix = [m](int s, int d) { return quint8((d * 255 + (s - d) * m) / 255); };
    destination.b = mix(source.b, destination.b);
    destination.g = mix(source.g, destination.g);
    destination.r = mix(source.r, destination.r);
    destination.a = mix(source.a, destination.a);
}

// Each colour byte to s - d + offset or d - s + offset, clamped to 0..255.
template <bool SourceMinusDestination>
inline void SubtractRGB(const KLRGBA32i& source, KLRGBA32i& destination, int offset)
{
    const auto diff = [offset](int s, int d) {
        const int v = (SourceMinusDestination ? s - d : d - s) + offset;
        return quint8(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    destination.b = diff(source.b, destination.b);
    destination.g = diff(source.g, destination.g);
    destination.r = diff(source.r, destination.r);
}
} // namespace Detail

// The source over the destination, the source alpha scaled by the opacity.
template <int KeepAlpha>
class KLSourceOver
{
public:
    explicit KLSourceOver(unsigned opacity = KLBlendOpaque) : m_opacity(KLBlendClampOpacity(opacity)) {}

    void SetOpacity(unsigned opacity) { m_opacity = KLBlendClampOpacity(opacity); }

    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const
    {
        const unsigned a = (s.a * m_opacity) >> 8;
        const unsigned w = d.a * (255 - a);
        const unsigned t = (a * 255 + w) / 255;
        if (t == 0) {
            d = 0u; // only when a and the destination alpha are both 0
            return;
        }
        const unsigned capped = t < 255 ? t : 255;
        const unsigned divisor = capped * 255;
        d.b = Detail::Cap((a * s.b * 255 + d.b * w) / divisor);
        d.g = Detail::Cap((a * s.g * 255 + d.g * w) / divisor);
        d.r = Detail::Cap((a * s.r * 255 + d.r * w) / divisor);
        if (!KeepAlpha)
            d.a = quint8(capped);
    }

private:
    unsigned m_opacity;
};

// The destination over the source. The source colour is weighted by the
// destination's transparency alone, not by the source alpha.
template <int KeepAlpha>
class KLDestinationOver
{
public:
    explicit KLDestinationOver(unsigned opacity = KLBlendOpaque) : m_opacity(KLBlendClampOpacity(opacity)) {}

    void SetOpacity(unsigned opacity) { m_opacity = KLBlendClampOpacity(opacity); }

    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const
    {
        const unsigned a = (s.a * m_opacity) >> 8;
        const unsigned dA = d.a;
        d.b = ComposeColor(d.b, s.b, d.b, dA * a, 255 - dA, 255 - a);
        d.g = ComposeColor(d.g, s.g, d.g, dA * a, 255 - dA, 255 - a);
        d.r = ComposeColor(d.r, s.r, d.r, dA * a, 255 - dA, 255 - a);
        if (!KeepAlpha)
            d.a = ComposeAlpha(255 - dA, quint8(dA), dA * a, a, 255 - a);
    }

private:
    static quint8 ComposeColor(quint8 p1, quint8 p2, quint8 p3, unsigned w1, unsigned w2, unsigned w3)
    {
        return Detail::Cap((255 * (p2 * w2 + p3 * w3) + p1 * w1) / 65025);
    }

    static quint8 ComposeAlpha(unsigned w1, quint8 p, unsigned k, unsigned x, unsigned w2)
    {
        return Detail::Cap((w1 * x + p * w2 + k) * 255 / 65025);
    }

    unsigned m_opacity;
};

// The destination becomes the source (with flag 1 its colour bytes only).
template <int KeepAlpha>
class KLSource
{
public:
    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const
    {
        if (KeepAlpha)
            d.argb = (s.argb & 0x00FFFFFFu) | (d.argb & 0xFF000000u);
        else
            d = s;
    }
};

// The source over the destination's colour, the destination alpha kept.
template <int Unweighted>
class KLSourceAtop
{
public:
    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const
    {
        const unsigned sA = s.a;
        const unsigned dA = d.a;
        const auto mix = [sA, dA](unsigned sc, unsigned dc) {
            return Unweighted ? Detail::Cap((dc * (255 - sA) + sc * sA) / 255)
                              : Detail::Cap((sc * sA * dA + dc * (255 - sA) * dA) / 65025);
        };
        d.b = mix(s.b, d.b);
        d.g = mix(s.g, d.g);
        d.r = mix(s.r, d.r);
    }
};

// The source's colour over the destination's by the source alpha times the
// mask value; the destination alpha kept.
class KLSourceAtopByMask
{
public:
    void operator()(const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& mask) const
    {
        const unsigned k = (s.a * unsigned(mask.a)) / 255;
        d.b = Detail::Cap((s.b * k + d.b * (255 - k)) / 255);
        d.g = Detail::Cap((s.g * k + d.g * (255 - k)) / 255);
        d.r = Detail::Cap((s.r * k + d.r * (255 - k)) / 255);
    }
};

// All four bytes from the destination toward the source by the mask value.
class KLSourceByMask
{
public:
    void operator()(const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& mask) const
    {
        Detail::MixByValue(s, d, mask.a);
    }
};

// As KLSourceByMask, by a selection pixel's value.
class KLSourceBySelection
{
public:
    void operator()(const KLRGBA32i& s, KLRGBA32i& d, const KLRGBA32i& selection) const
    {
        Detail::MixByValue(s, d, selection.a);
    }
};

// Colour bytes d - s + offset, clamped; the destination alpha kept.
class KLSubtractRGBDstBySrc
{
public:
    explicit KLSubtractRGBDstBySrc(int offset = 0) : m_offset(offset) {}

    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const { Detail::SubtractRGB<false>(s, d, m_offset); }

private:
    int m_offset;
};

// Colour bytes s - d + offset, clamped; the destination alpha kept.
class KLSubtractRGBSrcByDst
{
public:
    explicit KLSubtractRGBSrcByDst(int offset = 0) : m_offset(offset) {}

    void operator()(const KLRGBA32i& s, KLRGBA32i& d) const { Detail::SubtractRGB<true>(s, d, m_offset); }

private:
    int m_offset;
};

} // namespace KLBlend
