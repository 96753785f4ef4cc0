#pragma once
// A blend of one image region onto another through a mask that need not cover
// the blended area: mask pixels that fall outside the mask image take a given
// outside value (0 hides the source there, opaque white lets it through).
//
// Geometry: a null rectangle means its whole image; the source and
// destination rectangles are cut to the smaller width and height, each
// keeping its top-left corner; the source part is clipped to the source
// image, and the destination and mask parts follow it; the destination part
// is then clipped to the destination image, the source and mask parts
// following it. The mask part is never clipped. Rows go one after the other;
// the pixels of a row are handed to the global thread pool in chunks.

#include "image_export.h"
#include "KLFilterProcessingLines.h"
#include "KLPixelTypes.h"

#include <QtCore/QRect>

#include <vector>

template <class P, int TW, int TH>
class KLImage;

// The clipped rows of a masked blend and their buffers.
class IMAGE_EXPORT KLMaskBlendLines
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    KLMaskBlendLines(const Image& source, const Image& destination, const Image& mask, const KLRGBA32i& outside,
                     const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect);

    int GetRowCount() const { return m_rowCount; }
    // Where the rows land in the destination (empty when nothing is blended).
    QRect GetDestinationRect() const;
    const KLLineIndex& Index() const { return m_index; }

    // Reads row k of the three parts into the buffers.
    void Read(int k);
    // Writes the destination buffer back into row k of the destination part.
    void Write(int k, Image& destination) const;

    const KLRGBA32i* Source() const { return m_source.data(); }
    KLRGBA32i* Destination() { return m_destination.data(); }
    const KLRGBA32i* Mask() const { return m_mask.data(); }

private:
    const Image& m_sourceImage;
    const Image& m_destinationImage;
    const Image& m_maskImage;
    KLRGBA32i m_outside;
    QPoint m_sourceCorner;
    QPoint m_destinationCorner;
    QPoint m_maskCorner;
    int m_width = 0;
    int m_rowCount = 0;
    KLLineIndex m_index;
    std::vector<KLRGBA32i> m_source;
    std::vector<KLRGBA32i> m_destination;
    std::vector<KLRGBA32i> m_mask;
};

namespace KLBlend
{

// operation(source[i], destination[i], mask[i]) over the clipped rows.
template <class Pixel, class Operation, class MaskPixel>
class KLMaskBlender
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLMaskBlender(const Operation& operation = Operation())
        : m_operation(operation)
    {
    }

    void operator()(const Image& source, Image& destination, const Image& mask, const MaskPixel& outside,
                    const QRect& sourceRect, const QRect& destinationRect, const QRect& maskRect) const
    {
        KLMaskBlendLines lines(source, destination, mask, outside, sourceRect, destinationRect, maskRect);
        const Operation& operation = m_operation;
        for (int k = 0; k < lines.GetRowCount(); ++k)
        {
            lines.Read(k);
            const Pixel* s = lines.Source();
            Pixel* d = lines.Destination();
            const MaskPixel* m = lines.Mask();
            lines.Index().Map([&operation, s, d, m](int i) { operation(s[i], d[i], m[i]); });
            lines.Write(k, destination);
        }
    }

private:
    Operation m_operation;
};

} // namespace KLBlend
