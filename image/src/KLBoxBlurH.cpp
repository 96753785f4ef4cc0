/*
 * Runs KLBoxPass with m_radius along Qt::Horizontal, for tiled images and QImage alike.
 */
#include "KLBoxBlurH.h"

#include "KLBoxPass.h"

void KLBoxBlurH::operator()(KLImage<KLRGBA32i, 128, 128>& image, const QRect& rect) const
{
    KLBoxPass::Run(image, rect, m_radius, Qt::Horizontal);
}

void KLBoxBlurH::operator()(QImage& image, const QRect& rect) const
{
    KLBoxPass::Run(image, rect, m_radius, Qt::Horizontal);
}
