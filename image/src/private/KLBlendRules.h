#pragma once
// The per-pixel rules of the blend modes, as pure functions on packed
// 0xAARRGGBB words so that the row loops over them vectorise (one pixel per
// 32-bit lane, no byte shuffling, no branches that the compiler cannot turn
// into selects).
//
// Every rule is a class with
//     static quint32 Apply(quint32 source, quint32 destination, unsigned op, unsigned m)
// returning the new destination pixel. op is the opacity integer (0..256), m
// the mask value; unmasked rows pass m = 255. Rules are grouped in families,
// one template each: separable modes plug their channel formula into
// SeparableRule, the alpha-only modes their alpha formula into AlphaOnlyRule.
//
// All divisions truncate. Divisions by constants are left to the compiler
// (it multiplies by a reciprocal); divisions by a per-pixel value go through
// single-precision floats where that is provably exact (see ExactQuotient and
// SharedDivisor).
//
// A rule may also say what it gives for whole runs of pixels whose effective
// alpha is 0 (Clear) or 255 (Opaque); the row loops take those shortcuts for
// runs where every pixel qualifies (KLBlendRowKernels.h).

#include <QtCore/qglobal.h>

#include <type_traits>

namespace KLBlendRules
{

inline unsigned Blue(quint32 p) { return p & 0xFFu; }
inline unsigned Green(quint32 p) { return (p >> 8) & 0xFFu; }
inline unsigned Red(quint32 p) { return (p >> 16) & 0xFFu; }
inline unsigned Alpha(quint32 p) { return p >> 24; }
inline quint32 Pack(unsigned b, unsigned g, unsigned r, unsigned a) { return b | g << 8 | r << 16 | a << 24; }
inline quint32 WithAlpha(quint32 p, unsigned a) { return (p & 0x00FFFFFFu) | a << 24; }
inline unsigned Min(unsigned x, unsigned y) { return x < y ? x : y; }
inline unsigned Max(unsigned x, unsigned y) { return x > y ? x : y; }
// All bits where condition holds, none elsewhere: a select without a branch.
inline quint32 MaskIf(bool condition) { return 0u - quint32(condition); }
inline int Limit(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// trunc(x / 255) for x <= 65534 (every product of two channels lies there)
// by shifts and adds, which vectorise to fewer and cheaper instructions than a
// multiplication by the reciprocal of 255 in 32-bit lanes.
constexpr unsigned DivideBy255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// (5 B + 16 G + 11 R) >> 5, 0..255.
inline unsigned Luminance(quint32 p) { return (5 * Blue(p) + 16 * Green(p) + 11 * Red(p)) >> 5; }

// trunc(n / d) for n < 2^17 and 1 <= d <= 255. The float quotient is
// correctly rounded, so below 2^17 it is off by at most 2^-8, while a quotient
// that is not a whole number lies at least 1/d >= 1/255 from one: truncating
// it gives the integer quotient exactly. Floats keep the loops vectorisable
// where a division by a per-pixel integer would not be; the conversions go
// through int, which has vector instructions where unsigned has none.
inline unsigned ExactQuotient(unsigned n, unsigned d) { return unsigned(int(float(int(n)) / float(int(d)))); }

// trunc(n / r) for several n < 2^17 sharing one divisor 1 <= r <= 255, where
// Q = n / r stays below 1024, with one float division per divisor instead of
// one per quotient: n times the rounded reciprocal, plus 2^-9, truncated. The
// product is within Q * 2^-23 < 2^-13 of Q and the sum rounds by at most 2^-15
// more, so the value truncated lies within 2^-12 of Q + 2^-9. A whole Q thus
// truncates to itself, and a Q that is not whole lies at least 1/r >= 1/255
// below the next whole number, which the value stays below too. (A fused
// multiply-add only makes the error smaller.)
class SharedDivisor
{
public:
    explicit SharedDivisor(unsigned r) : m_inverse(1.0f / float(int(r))) {}
    unsigned Of(unsigned n) const { return unsigned(int(float(int(n)) * m_inverse + 1.0f / 512)); }

private:
    float m_inverse;
};

// ---------------------------------------------------------------------------
// Effective source alpha a, from the source alpha sA, op and the mask value m.

// Without a mask: (sA * op) >> 8.
struct Unmasked
{
    static constexpr unsigned Of(unsigned sA, unsigned op, unsigned) { return (sA * op) >> 8; }
};

// Through a tiled mask, in general: one truncating division of the triple
// product by 65280 (255 * 256).
struct MaskedProduct
{
    static constexpr unsigned Of(unsigned sA, unsigned op, unsigned m) { return (m * sA * op) / 65280u; }
};

// Through a mask for Source Over, Luminance To Alpha and Luminosity: the
// unmasked alpha scaled by m / 255.
struct MaskedScaled
{
    static constexpr unsigned Of(unsigned sA, unsigned op, unsigned m) { return DivideBy255(m * ((sA * op) >> 8)); }
};

// ---------------------------------------------------------------------------
// Separable modes (0, 12 to 23): a channel formula B(s, d) inside the common
// weighting by the source alpha a and the destination alpha dA.

struct SourceOverBlend;

template <class Blend, class AlphaOfPixel, bool KeepAlpha>
struct SeparableRule
{
    using AlphaOf = AlphaOfPixel;

    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        const unsigned a = AlphaOf::Of(Alpha(s), op, m);
        const unsigned dA = Alpha(d);
        const unsigned w = (255 - a) * dA;
        // At most 255 while op is at most 256.
        const unsigned r = DivideBy255(w + 255 * a);
        const unsigned sourceWeight = (255 - dA) * a;
        const unsigned blendWeight = dA * a;
        // The channel is n / (r * 255) = (n / 255) / r. n is the weighted sum
        // of s, d and B <= 510 with weights adding up to w + 255 a, which is
        // below 255 r + 255, so (n / 255) / r stays below 1020 and n / 255
        // below 2^17, as SharedDivisor needs. r = 0 zeroes the pixel below,
        // so its quotient only needs a harmless divisor. The zeroing is a mask rather than a branch, so that the
        // float division is not conditional (which would keep the loop from
        // vectorising).
        const SharedDivisor divisor(r | (r == 0));
        const quint32 keep = MaskIf(r != 0);
        const auto channel = [&](unsigned sc, unsigned dc) {
            const unsigned n = sc * sourceWeight + dc * w + blendWeight * Blend::Of(sc, dc);
            return Min(divisor.Of(n / 255), 255);
        };
        const quint32 result = Pack(channel(Blue(s), Blue(d)), channel(Green(s), Green(d)),
                                    channel(Red(s), Red(d)), KeepAlpha ? dA : r);
        return result & keep;
    }

    // a = 0: w = 255 dA and r = dA, so every channel comes out as d and the
    // alpha as dA, whatever the blend; where dA is 0 the pixel is zeroed.
    static quint32 Clear(quint32 d) { return d & MaskIf(Alpha(d) != 0); }

    // a = 255 (so sA = 255): w = 0 and r = 255, so Source Over gives each
    // channel 255 * 255 * s / (255 * 255) = s and the alpha 255; the other
    // blends have no such shortcut.
    static constexpr bool HasOpaque = std::is_same<Blend, SourceOverBlend>::value;
    static quint32 Opaque(quint32 s, quint32 d) { return KeepAlpha ? WithAlpha(s, Alpha(d)) : s; }
};

struct SourceOverBlend
{
    static constexpr unsigned Mode = 0;
    static unsigned Of(unsigned s, unsigned) { return s; }
};
// Up to 510; only the channel result is clamped.
struct PlusBlend
{
    static constexpr unsigned Mode = 12;
    static unsigned Of(unsigned s, unsigned d) { return s + d; }
};
struct MultiplyBlend
{
    static constexpr unsigned Mode = 13;
    static unsigned Of(unsigned s, unsigned d) { return s * d / 255; }
};
// The shift divides by 256: black on black gives 1.
struct ScreenBlend
{
    static constexpr unsigned Mode = 14;
    static unsigned Of(unsigned s, unsigned d) { return 255 - (((255 - s) * (255 - d)) >> 8); }
};
// Multiply below the middle, screen above, chosen by the value `by`.
inline unsigned HardMix(unsigned s, unsigned d, unsigned by)
{
    return by < 128 ? 2 * s * d / 255 : 255 - (2 * (255 - s) * (255 - d)) / 255;
}
struct OverlayBlend
{
    static constexpr unsigned Mode = 15;
    static unsigned Of(unsigned s, unsigned d) { return HardMix(s, d, d); }
};
struct DarkenBlend
{
    static constexpr unsigned Mode = 16;
    static unsigned Of(unsigned s, unsigned d) { return Min(s, d); }
};
struct LightenBlend
{
    static constexpr unsigned Mode = 17;
    static unsigned Of(unsigned s, unsigned d) { return Max(s, d); }
};
// d * 255 is below 2^16, so ExactQuotient holds for every divisor. The cases
// s = 255 and s = 0 below are masks rather than branches, so that the float
// division stays unconditional and the loops vectorise.
struct ColorDodgeBlend
{
    static constexpr unsigned Mode = 18;
    static unsigned Of(unsigned s, unsigned d)
    {
        const unsigned q = ExactQuotient(d * 255, Max(255 - s, 1));
        return Min(255, q | (MaskIf(s == 255) & 255));
    }
};
// The factor is 256, not 255; 256 * 255 is below 2^16.
struct ColorBurnBlend
{
    static constexpr unsigned Mode = 19;
    static unsigned Of(unsigned s, unsigned d)
    {
        const int v = 255 - int(ExactQuotient(256 * (255 - d), Max(s, 1)));
        return unsigned(v < 0 ? 0 : v) & MaskIf(s != 0);
    }
};
struct HardLightBlend
{
    static constexpr unsigned Mode = 20;
    static unsigned Of(unsigned s, unsigned d) { return HardMix(s, d, s); }
};
// Single precision, every operation in the order written.
struct SoftLightBlend
{
    static constexpr unsigned Mode = 21;
    static unsigned Of(unsigned s, unsigned d)
    {
        const unsigned k = s >> 1;
        const int dark = int(float(int(2 * k + 128)) * (float(int(d)) / 255.0f));
        const int light = int(255.0f - (float(int(2 * (191 - k))) * float(int(255 - d))) / 255.0f);
        const quint32 low = MaskIf(d < 128);
        return (unsigned(dark) & low) | (unsigned(light) & ~low);
    }
};
struct DifferenceBlend
{
    static constexpr unsigned Mode = 22;
    static unsigned Of(unsigned s, unsigned d) { return s > d ? s - d : d - s; }
};
struct ExclusionBlend
{
    static constexpr unsigned Mode = 23;
    static unsigned Of(unsigned s, unsigned d) { return s + d - (2 * s * d) / 255; }
};

// ---------------------------------------------------------------------------
// Alpha-only modes: the colour bytes stay, the destination alpha becomes
// Formula::Of(source, destination alpha, op, m).

template <class Formula>
struct AlphaOnlyRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        return WithAlpha(d, Formula::Of(s, Alpha(d), op, m));
    }
};

// 2: erases the alpha wherever a is at least 1.
struct ClearAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned op, unsigned m)
    {
        return Unmasked::Of(Alpha(s), op, m) ? 0 : dA;
    }
};
// 6.
struct DestinationInAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned op, unsigned m)
    {
        return dA * Unmasked::Of(Alpha(s), op, m) / 255;
    }
};
// 8.
template <class AlphaOf>
struct DestinationOutAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned op, unsigned m)
    {
        return (255 - AlphaOf::Of(Alpha(s), op, m)) * dA / 255;
    }
};
// 64.
template <class AlphaOf>
struct LuminanceToAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned op, unsigned m)
    {
        const unsigned a = AlphaOf::Of(Alpha(s), op, m);
        return Min(255, (Luminance(s) * a + dA * (255 - a)) / 255);
    }
};
// 92: the opacity scales the kept alpha; the source alpha only gates it.
struct AlphaKeepAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned op, unsigned)
    {
        return Alpha(s) ? dA * ((255 * op) >> 8) / 255 : 0;
    }
};
// 93 to 95 ignore the opacity.
struct AlphaAddAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned, unsigned) { return Min(255, dA + Alpha(s)); }
};
struct AlphaMinimumAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned, unsigned) { return Min(dA, Alpha(s)); }
};
struct AlphaSubtractAlpha
{
    static unsigned Of(quint32 s, unsigned dA, unsigned, unsigned) { return Alpha(s) >= dA ? 0 : dA - Alpha(s); }
};

// ---------------------------------------------------------------------------
// Bitwise modes (24, 25, 31): the colour bytes combine with the source's, the
// alpha (when written) with a.

struct OrBits
{
    static quint32 Of(quint32 s, quint32 d) { return d | s; }
};
struct AndBits
{
    static quint32 Of(quint32 s, quint32 d) { return d & s; }
};
struct AndNotBits
{
    static quint32 Of(quint32 s, quint32 d) { return d & ~s; }
};

template <class Bits, bool KeepAlpha>
struct BitwiseRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        const quint32 a = Unmasked::Of(Alpha(s), op, m);
        const quint32 alpha = KeepAlpha ? d : Bits::Of(a << 24, d);
        return (Bits::Of(s, d) & 0x00FFFFFFu) | (alpha & 0xFF000000u);
    }
};

// ---------------------------------------------------------------------------
// Copies (3, 91).

// 3: the source pixel with alpha a; keeping the alpha, its colour bytes only
// (no opacity).
template <class AlphaOf, bool KeepAlpha>
struct SourceRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        return WithAlpha(s, KeepAlpha ? Alpha(d) : AlphaOf::Of(Alpha(s), op, m));
    }
};

// 91: mode 3 where the source alpha is not 0.
template <bool KeepAlpha>
struct OpaqueSourceRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        return Alpha(s) ? SourceRule<Unmasked, KeepAlpha>::Apply(s, d, op, m) : d;
    }
};

// ---------------------------------------------------------------------------
// Replacing modes (88, 89).

// 88: grey (sA * op) >> 8, never through the mask. The written alpha is m,
// which is 255 on unmasked rows and the mask value on masked ones.
template <bool KeepAlpha>
struct AlphaToGreyRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        const unsigned grey = Unmasked::Of(Alpha(s), op, 255);
        return Pack(grey, grey, grey, KeepAlpha ? Alpha(d) : m);
    }
};

// 89: the source luminance as an opaque grey; white under an empty source.
// No opacity.
template <bool KeepAlpha>
struct LuminanceToGreyRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned, unsigned)
    {
        const unsigned y = Luminance(s);
        const unsigned alpha = KeepAlpha ? Alpha(d) : 255;
        return Alpha(s) ? Pack(y, y, y, alpha) : Pack(255, 255, 255, alpha);
    }
};

// ---------------------------------------------------------------------------
// Luminosity (90): the destination's luminance moved toward the source's; the
// destination alpha is never written. Keeping the alpha, the opacity plays no
// part (a = sA) and an empty source whitens the colour bytes.

template <class AlphaOf, bool KeepAlpha>
struct LuminosityRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        const unsigned a = KeepAlpha ? Alpha(s) : AlphaOf::Of(Alpha(s), op, m);
        const int yd = int(Luminance(d));
        const int l = int(Min(255, (Luminance(s) * a + (255 - a) * unsigned(yd)) / 255));
        const int dA = int(Alpha(d));
        // Truncates toward zero for negative differences, as written.
        const auto channel = [&](unsigned dc) { return unsigned(Limit(l + dA * (int(dc) - yd) / 255)); };
        const quint32 result = Pack(channel(Blue(d)), channel(Green(d)), channel(Red(d)), unsigned(dA));
        return KeepAlpha && Alpha(s) == 0 ? (d | 0x00FFFFFFu) : result;
    }
};

// Luminosity through a tiled mask with the alpha written: the destination
// counts as opaque, and its alpha becomes 255.
struct OpaqueLuminosityRule
{
    static quint32 Apply(quint32 s, quint32 d, unsigned op, unsigned m)
    {
        return LuminosityRule<MaskedScaled, false>::Apply(s, d | 0xFF000000u, op, m);
    }
};

// ---------------------------------------------------------------------------
// The kernel that exists and leaves the destination as it is. The row loops
// recognise it and do not touch memory at all.
struct Unchanged
{
    static quint32 Apply(quint32, quint32 d, unsigned, unsigned) { return d; }
};

} // namespace KLBlendRules
