/*
 * Runs KLBoxPass with m_radius along Qt::Vertical, for tiled images and QImage alike.
 */
#include "KLBoxBlurV.h"

#include "KLBoxPass.h"

void KLBoxBlurV::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
{
    KLBoxPass::Run(image, rect, m_radius, Qt::Vertical);
}

void KLBoxBlurV::operator()(QImage& image, const QRect& rect) const
{
    KLBoxPass::Run(image, rect, m_radius, Qt::Vertical);
}
