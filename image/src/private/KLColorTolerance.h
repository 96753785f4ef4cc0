#pragma once
// The colour match of the tolerant fills: whether a pixel lies within a
// per-channel tolerance of a seed colour, and a marker colour that can never
// match, used to tell filled pixels from unfilled ones.

#include "KLPixelTypes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class KLColorTolerance
{
public:
    // A transparent seed matches every pixel of alpha 0, whatever its colour
    // and whatever the tolerance. Otherwise each channel of a pixel must lie
    // within seed - tolerance .. seed + tolerance, taken in signed integers and
    // clamped to the byte range, so nothing wraps. (A pixel equal to the seed
    // always lies in that range.)
    KLColorTolerance(const KLRGBA32i& seed, const KLRGBA32i& tolerance)
        : m_seed(seed)
        , m_tolerance(tolerance)
    {
        if (seed.a == 0)
        {
            m_low = KLRGBA32i(0x00000000u);
            m_high = KLRGBA32i(0x00FFFFFFu);
            return;
        }
        m_low.b = quint8(std::max(0, seed.b - tolerance.b));
        m_low.g = quint8(std::max(0, seed.g - tolerance.g));
        m_low.r = quint8(std::max(0, seed.r - tolerance.r));
        m_low.a = quint8(std::max(0, seed.a - tolerance.a));
        m_high.b = quint8(std::min(255, seed.b + tolerance.b));
        m_high.g = quint8(std::min(255, seed.g + tolerance.g));
        m_high.r = quint8(std::min(255, seed.r + tolerance.r));
        m_high.a = quint8(std::min(255, seed.a + tolerance.a));
    }

    // Branch-free, so that loops over rows of pixels vectorise.
    bool Matches(KLRGBA32i p) const
    {
        return (p.b >= m_low.b) & (p.b <= m_high.b) & (p.g >= m_low.g) & (p.g <= m_high.g) & (p.r >= m_low.r)
               & (p.r <= m_high.r) & (p.a >= m_low.a) & (p.a <= m_high.a);
    }

    // Matches of count pixels as bytes of 1 and 0. Each channel lies in its
    // range when both saturating byte differences, low - channel and
    // channel - high, are 0: with SSE2 sixteen pixels a step.
    void MatchRow(const quint32* pixels, int count, quint8* out) const
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128i low = _mm_set1_epi32(int(m_low.argb));
        const __m128i high = _mm_set1_epi32(int(m_high.argb));
        const __m128i zero = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        const auto matches = [&](int at) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at));
            return _mm_cmpeq_epi32(_mm_or_si128(_mm_subs_epu8(low, p), _mm_subs_epu8(p, high)), zero);
        };
        for (; i + 16 <= count; i += 16)
        {
            const __m128i words = _mm_packs_epi16(_mm_packs_epi32(matches(i), matches(i + 4)),
                                                  _mm_packs_epi32(matches(i + 8), matches(i + 12)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(words, one));
        }
#endif
        for (; i < count; ++i)
            out[i] = Matches(KLRGBA32i(pixels[i])) ? 1 : 0;
    }

    // A colour outside the seed's range in the first channel that leaves room
    // for one. Returns false when the tolerance spans every colour: then every
    // pixel would match and there is nothing to mark with.
    bool FindMarker(KLRGBA32i& marker) const
    {
        const KLRGBA32i opaqueBlack(0xFF000000u);
        const KLRGBA32i& s = m_seed;
        const KLRGBA32i& t = m_tolerance;
        if (s.b - t.b > 0)
            marker = opaqueBlack;
        else if (s.b + t.b < 255)
            marker = KLRGBA32i(0xFF0000FFu);
        else if (s.g - t.g > 0)
            marker = opaqueBlack;
        else if (s.g + t.g < 255)
            marker = KLRGBA32i(0xFF00FF00u);
        else if (s.r - t.r > 0)
            marker = opaqueBlack;
        else if (s.r + t.r < 255)
            marker = KLRGBA32i(0xFFFF0000u);
        else if (s.a - t.a > 1)
            marker = KLRGBA32i(0x01000000u);
        else if (s.a + t.a < 255)
            marker = opaqueBlack;
        else
            return false;
        return true;
    }

private:
    KLRGBA32i m_seed;
    KLRGBA32i m_tolerance;
    KLRGBA32i m_low;
    KLRGBA32i m_high;
};
