#pragma once
// The layer lines (columns or rows) that a view showing the document reduced
// reads, by the mapping of KLScreenMapping.h, and for every line of a span the
// read line that stands for it: the one at or before it (the first one for
// lines before every read line). A preview that fills the lines the view does
// not read from the ones it does shows the view exactly what the read lines
// hold.

#include "image_export.h"

#include <vector>

class IMAGE_EXPORT KLSampledLines
{
public:
    // Reads no line.
    KLSampledLines() = default;
    // The lines from first up to end (layer lines) that the view reads when
    // the document's `document` lines are shown at scale, the layer's line 0
    // lying at the document's line layerOrigin; sampleOf covers the `span`
    // lines from first. Empty when the view reads none of them.
    KLSampledLines(int document, double scale, int layerOrigin, int first, int end, int span);

    bool IsEmpty() const { return m_sampled.empty(); }
    // The read lines, ascending.
    const std::vector<int>& Sampled() const { return m_sampled; }
    // Per line of the span, the index in Sampled() of the line that stands
    // for it.
    const std::vector<int>& SampleOf() const { return m_sampleOf; }

private:
    std::vector<int> m_sampled;
    std::vector<int> m_sampleOf;
};
