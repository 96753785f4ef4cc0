#include "KLKernels1D.h"

namespace
{
// The three-tap integer kernels: (side × (left + right) + centre × middle +
// bias) / divisor for each byte, truncating toward zero, with the line's ends
// repeated. Strength 0 copies the centre pixel unchanged (which the formula
// would also give).
template <bool Clamp>
void ThreeTap(const KLKernelLines1D& lines, int i, int strength, int side, int centre, int bias,
              int divisor)
{
    if (!lines.IsReady())
        return;
    const qint64 c = qint64(i) + lines.sourceOffset;
    const KLRGBA32i& middle = lines.Clamped(c);
    KLRGBA32i& out = (*lines.destination)[size_t(i)];
    if (strength == 0)
    {
        out = middle;
        return;
    }
    const KLRGBA32i& left = lines.Clamped(c - 1);
    const KLRGBA32i& right = lines.Clamped(c + 1);
    const auto byte = [&](int l, int m, int r) -> quint8 {
        const int v = (bias + side * l + centre * m + side * r) / divisor;
        if (Clamp)
            return quint8(v < 0 ? 0 : (v > 255 ? 255 : v));
        return quint8(v);
    };
    out.b = byte(left.b, middle.b, right.b);
    out.g = byte(left.g, middle.g, right.g);
    out.r = byte(left.r, middle.r, right.r);
    out.a = byte(left.a, middle.a, right.a);
}
} // namespace

// Weights s, 765 - 2s, s; 765 = 3 × 255, and the bias 255 adds a third of a
// unit before truncation.
void KLSimpleBoxKernel1D::operator()(int i) const
{
    ThreeTap<false>(m_lines, i, m_strength, m_strength, 765 - m_twiceStrength, 255, 765);
}

// Weights -s, 1785 + 2s, -s summing to 1785 = 7 × 255; the bias 765 adds
// three sevenths of a unit before truncation.
void KLSimpleSharpenKernel1D::operator()(int i) const
{
    ThreeTap<true>(m_lines, i, m_strength, -m_strength, 1785 + m_twiceStrength, 765, 1785);
}
