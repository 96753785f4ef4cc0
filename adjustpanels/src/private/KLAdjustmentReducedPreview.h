#pragma once
// The first preview of an adjustment while the view shows the layer reduced
// (scale below 1): the view reads only one source pixel of each of its own,
// so only those pixels of the view's area are read (Read) and transformed in
// place by the caller (Pixels), then spread back over the view's tiles
// (Spread). Every pixel there takes the transformed sample at or before it
// (left and up; the first sample for pixels before every one), so the pixels
// the view reads hold exactly what the whole preview will hold there; tiles
// outside the view's area keep the source's.

#include "KLOperationWidget.h"
#include "KLSampledLines.h"

#include <functional>
#include <vector>

class KLAdjustmentReducedPreview
{
public:
    using Image = KLOperationWidget::Image;

    // Nothing to compute (IsEmpty) when the view reads every pixel, shows
    // none of the layer or reads no pixel of it.
    KLAdjustmentReducedPreview(const Image& source, const QRect& viewArea,
                               const KLOperationWidget::ViewSampling& sampling);

    bool IsEmpty() const { return m_columns.IsEmpty() || m_rows.IsEmpty(); }
    // The sampled pixels, row after row; valid after Read.
    KLRGBA32i* Pixels() { return m_pixels.data(); }
    int PixelCount() const { return int(m_pixels.size()); }

    // Reads the samples from the source, tiles spread over the pool.
    void Read();
    // The source with the view's tiles laid out from the samples, tiles
    // spread over the pool; an empty image when stopped (asked between
    // tiles) before it was done.
    Image Spread(const std::function<bool()>& stopped) const;

private:
    Image m_source;
    QRect m_tiles;
    KLSampledLines m_columns;
    KLSampledLines m_rows;
    std::vector<KLRGBA32i> m_pixels;
};
