// Deformations of the text's lines anchored to the text rather than to the
// line's own bounds, so that a line bends the way the glyphs around it do.
#include "KLTextHelper.h"

void KLTextHelper::WaveInFrame(QPainterPath& path, const QRect& frame) const
{
    const QPointF centre((frame.left() + frame.right()) / 2, (frame.top() + frame.bottom()) / 2);
    const int length = m_vertical ? frame.height() : frame.width();
    const int thickness = m_vertical ? frame.width() : frame.height();
    FlagFunction(QPointF(), path, centre, float(length / 2), double(thickness / 2));
}

void KLTextHelper::DistortAsText(QPainterPath& path, const QRectF& bounds, double zeroExtent) const
{
    const QSizeF text = DivisibleTextSize();
    const double tw = text.width();
    const double th = text.height();
    const double across = bounds.width() != 0 ? bounds.width() : zeroExtent;
    const double down = bounds.height() != 0 ? bounds.height() : zeroExtent;
    const float halfWidth = float(tw / 2);
    const float halfHeight = float(th / 2);
    Distortion(path, 3, halfWidth, halfHeight, float(tw / across * m_hDistortion / 100.0),
               float(th / down * m_vDistortion / 100.0),
               m_textRect.topLeft() + QPointF(halfWidth, halfHeight));
}

QSizeF KLTextHelper::DivisibleTextSize() const
{
    return QSizeF(m_textRect.width() != 0 ? m_textRect.width() : 0.01,
                  m_textRect.height() != 0 ? m_textRect.height() : 0.01);
}
