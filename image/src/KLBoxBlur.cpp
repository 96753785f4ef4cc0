/*
 * Passes a blur on to a KLBoxStackPrivate built for that call from m_radius and a count of one
 * box, so the tiled, masked and QImage forms all use the same settings.
 */
#include "KLBoxBlur.h"

#include "KLBoxStackPrivate.h"

namespace
{
constexpr int Boxes = 1;
}

void KLBoxBlur::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
{
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect);
}

void KLBoxBlur::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect,
                           const KLImage<KLRGBA32i, 128, 128>& mask, const QRect& maskRect,
                           bool outsideVisible) const
{
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect, mask, maskRect, outsideVisible);
}

void KLBoxBlur::operator()(QImage& image, const QRect& rect) const
{
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect);
}
