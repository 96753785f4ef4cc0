/*
 * Blurs an image, or one rectangle of it, by stacked box passes. Each Apply first returns on a
 * radius of 0 or less, then picks between BlurWhole and BlurAround by MeansWhole. Rectangle and
 * mask calls blur a copy, because the untouched image must still supply the pixels around the
 * rectangle or beneath the mask.
 */
#include "KLBoxStackPrivate.h"

#include "KLBlendModes.h"
#include "KLBlurAccumulators.h"
#include "KLBoxPass.h"
#include "KLCompositing.h"
#include "KLImage"

#include <QtGui/QImage>
#include <QtGui/QPainter>

KLBoxStackPrivate::KLBoxStackPrivate(int radius, int boxes)
    : m_radius(KLBlurWindow::BoundedRadius(radius))
    , m_boxes(boxes)
{
}

template <class Image>
void KLBoxStackPrivate::BlurWhole(Image& image) const
{
    KLBoxPass::Run(image, QRect(), m_radius, Qt::Horizontal, m_boxes);
    KLBoxPass::Run(image, QRect(), m_radius, Qt::Vertical, m_boxes);
}

template <class Image>
void KLBoxStackPrivate::BlurAround(Image& image, const QRect& rect) const
{
    for (int n = m_boxes; n >= 1; --n)
    {
        // With m_radius 5 and 3 boxes the horizontal margins are 15, 10, 5 and the vertical ones
        // 10, 5, 0, so the last vertical pass covers just rect.
        const int grownH = n * m_radius;
        const int grownV = (n - 1) * m_radius;
        KLBoxPass::Run(image, rect.adjusted(-grownH, -grownH, grownH, grownH), m_radius, Qt::Horizontal);
        KLBoxPass::Run(image, rect.adjusted(-grownV, -grownV, grownV, grownV), m_radius, Qt::Vertical);
    }
}

void KLBoxStackPrivate::Apply(RGBAImage& image, const QRect& rect) const
{
    if (m_radius <= 0)
        return;
    if (MeansWhole(rect, image.GetRect()))
    {
        BlurWhole(image);
        return;
    }
    RGBAImage work(image);
    BlurAround(work, rect);
    BlendOn(work, rect, KLBlendMode::Source, image, rect, 1.0, false);
}

void KLBoxStackPrivate::Apply(RGBAImage& image, const QRect& rect, const RGBAImage& mask, const QRect& maskRect,
                              bool outsideVisible) const
{
    if (m_radius <= 0)
        return;
    RGBAImage work(image);
    // A null or invalid rect cannot be composed over as it stands, so the whole-image case swaps
    // in the image's own rectangle.
    QRect composed = rect;
    const QRect whole = image.GetRect();
    if (MeansWhole(rect, whole))
    {
        composed = whole;
        BlurWhole(work);
    }
    else
    {
        BlurAround(work, rect);
    }
    BlendMaskOn(work, composed, KLBlendMode::SourceOver, image, composed, 1.0, mask, maskRect, outsideVisible,
                false);
}

void KLBoxStackPrivate::Apply(QImage& image, const QRect& rect) const
{
    if (m_radius <= 0 || image.isNull())
        return;
    if (MeansWhole(rect, image.rect()))
    {
        BlurWhole(image);
        return;
    }
    // QImage shares its pixels implicitly: writing to work detaches it and leaves image unblurred.
    QImage work = image;
    BlurAround(work, rect);
    // The painter clips at the image; the source rectangle is cut alike so
    // that no scaling creeps in.
    const QRect drawn = rect & image.rect();
    // A rectangle wholly outside the image leaves nothing to put back.
    if (drawn.isEmpty())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(drawn, work, drawn);
}
