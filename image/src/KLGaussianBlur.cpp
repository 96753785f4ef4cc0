#include "KLGaussianBlur.h"

#include "KLBoxStackPrivate.h"

namespace
{
// Three box passes each way come close to a Gaussian of variance R(R + 1).
constexpr int Boxes = 3;
} // namespace

void KLGaussianBlur::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
{
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect);
}

void KLGaussianBlur::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect,
                                const KLImage<KLRGBA32i, 128, 128>& mask, const QRect& maskRect,
                                bool outsideVisible) const
{
    // Unlike the box blur, the masked Gaussian blur takes a rectangle that
    // names nothing as nothing to do.
    if (!rect.isValid())
        return;
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect, mask, maskRect, outsideVisible);
}

void KLGaussianBlur::operator()(QImage& image, const QRect& rect) const
{
    KLBoxStackPrivate(m_radius, Boxes).Apply(image, rect);
}
