/*
 * Reads aligned rows of a source, a destination and a mask into line buffers and writes the
 * destination row back. The constructor fixes one common area, kept as a corner in each image plus
 * a width and row count. Read then fills the three buffers for row k of that area, and Write
 * stores the destination buffer, so Read must come first for the same k.
 */
#include "KLMaskBlender.h"

#include "KLImage"

#include <algorithm>

KLMaskBlendLines::KLMaskBlendLines(const Image& source, const Image& destination, const Image& mask,
                                   const KLRGBA32i& outside, const QRect& sourceRect, const QRect& destinationRect,
                                   const QRect& maskRect)
    : m_sourceImage(source)
    , m_destinationImage(destination)
    , m_maskImage(mask)
    , m_outside(outside)
{
    const QRect s = sourceRect.isNull() ? source.GetRect() : sourceRect;
    const QRect d = destinationRect.isNull() ? destination.GetRect() : destinationRect;
    const QRect m = maskRect.isNull() ? mask.GetRect() : maskRect;
    QRect part(s.topLeft(), QSize(std::min(s.width(), d.width()), std::min(s.height(), d.height())));
    QPoint toDestination = d.topLeft() - s.topLeft();
    // The mask never shrinks the area, so its corner may lie outside the mask image; Read handles
    // that.
    const QPoint toMask = m.topLeft() - s.topLeft();
    // Both cuts are made in source coordinates: the destination cut is the
    // destination image moved back onto the source.
    part &= source.GetRect();
    // With source left 10 and destination left -4 the offset is -14, so the destination's column 0
    // cuts the part at source column 14.
    part &= destination.GetRect().translated(-toDestination);
    if (part.isEmpty())
        return;
    m_sourceCorner = part.topLeft();
    m_destinationCorner = part.topLeft() + toDestination;
    m_maskCorner = part.topLeft() + toMask;
    m_width = part.width();
    m_rowCount = part.height();
    m_index = KLLineIndex(m_width);
    m_source.resize(size_t(m_width));
    m_destination.resize(size_t(m_width));
    m_mask.resize(size_t(m_width));
}

QRect KLMaskBlendLines::GetDestinationRect() const
{
    return m_rowCount > 0 ? QRect(m_destinationCorner, QSize(m_width, m_rowCount)) : QRect();
}

// k counts from 0 within the common area and is not checked here.
void KLMaskBlendLines::Read(int k)
{
    const unsigned bytes = unsigned(m_width) * sizeof(KLRGBA32i);
    m_sourceImage.GetRow(unsigned(m_sourceCorner.y() + k), unsigned(m_sourceCorner.x()), m_source.data(), bytes);
    m_destinationImage.GetRow(unsigned(m_destinationCorner.y() + k), unsigned(m_destinationCorner.x()),
                              m_destination.data(), bytes);
    // Pixels the mask does not cover keep this value, including whole rows above or below it.
    std::fill(m_mask.begin(), m_mask.end(), m_outside);
    const int y = m_maskCorner.y() + k;
    if (y < 0 || y >= m_maskImage.GetHeight())
        return;
    const int first = std::max(m_maskCorner.x(), 0);
    // With mask corner x -3, width 10 and a mask 5 wide, columns 0 to 4 land in buffer entries 3
    // to 7.
    const int end = std::min(m_maskCorner.x() + m_width, m_maskImage.GetWidth());
    if (first < end)
        m_maskImage.GetRow(unsigned(y), unsigned(first), m_mask.data() + (first - m_maskCorner.x()),
                           unsigned(end - first) * sizeof(KLRGBA32i));
}

void KLMaskBlendLines::Write(int k, Image& destination) const
{
    destination.SetRow(unsigned(m_destinationCorner.y() + k), unsigned(m_destinationCorner.x()),
                       m_destination.data(), unsigned(m_width) * sizeof(KLRGBA32i));
}
