#include "KLKernels1D.h"

#include <algorithm>
#include <climits>

// -INT_MAX at the least, so that the absolute value (Left, Right) exists.
KLShiftEdge1D::KLShiftEdge1D(int shift)
    : m_shift(std::max(shift, -INT_MAX))
{
}

void KLShiftEdge1D::operator()(int i) const
{
    if (!m_lines.IsReady())
        return;
    const qint64 c = qint64(i) + m_lines.sourceOffset;
    KLRGBA32i& out = (*m_lines.destination)[size_t(i)];
    out = m_lines.Clamped(c);
    if (m_shift == 0)
        return;

    const qint64 reach = Left();
    const qint64 first = c - reach;
    const qint64 last = c + reach;
    const KLRGBA32i* line = m_lines.source->data();
    quint8 alpha = out.a;
    if (m_shift > 0)
    {
        // Dilation: positions outside the line are ignored.
        for (qint64 j = std::max<qint64>(first, 0), end = std::min<qint64>(last, m_lines.lastSource); j <= end; ++j)
            alpha = std::max(alpha, line[j].a);
    }
    else if (first < 0 || last > m_lines.lastSource)
    {
        // Erosion: the outside counts as alpha 0, and nothing is below 0.
        alpha = 0;
    }
    else
    {
        for (qint64 j = first; j <= last; ++j)
            alpha = std::min(alpha, line[j].a);
    }
    out.a = alpha;
}
