/*
 * Collects the layer lines in first .. end - 1 that the scaled view samples, then gives each of
 * span lines from first on an index into that list.
 */
#include "KLSampledLines.h"

#include "KLScreenMapping.h"

#include <QtCore/QSize>

KLSampledLines::KLSampledLines(int document, double scale, int layerOrigin, int first, int end, int span)
{
    // As the view's screens size and sample their picture.
    const qint64 scaled = KLScreenMapping::ScaledSize(QSize(document, 1), scale).width();
    for (qint64 i = 0; i < scaled; ++i)
    {
        const qint64 line = KLScreenMapping::SourceOf(i, document, scaled) - layerOrigin;
        // Relies on source lines never decreasing with i.
        if (line >= end)
            break;
        if (line >= first)
            m_sampled.push_back(int(line));
    }
    if (m_sampled.empty())
        return;
    m_sampleOf.resize(size_t(span));
    size_t k = 0;
    for (int n = 0; n < span; ++n)
    {
        while (k + 1 < m_sampled.size() && m_sampled[k + 1] <= first + n)
            ++k;
        m_sampleOf[size_t(n)] = int(k);
    }
}
