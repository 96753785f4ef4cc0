// The flag wave and the two perspective distortions of deformed text.
#include "KLTextHelper.h"

#include <cmath>
#include <limits>

namespace {

constexpr double Pi = 3.141592653589793;

// Centre, half length and amplitude base of one full wave period over the
// length of the integer rectangle, in the integer arithmetic the layout uses.
struct WaveFrame
{
    QPointF centre;
    float halfLength;
    double amplitudeBase;
};

WaveFrame WaveFrameOf(const QRect& r, bool vertical)
{
    const QPointF centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    if (vertical)
        return {centre, float(r.height() / 2), double(r.width() / 2)};
    return {centre, float(r.width() / 2), double(r.height() / 2)};
}

} // namespace

void KLTextHelper::FlagFunction(const QPointF& point, QPainterPath& path) const
{
    const WaveFrame frame = WaveFrameOf(path.boundingRect().toRect(), m_vertical);
    FlagFunction(point, path, frame.centre, frame.halfLength, frame.amplitudeBase);
}

void KLTextHelper::FlagFunction(const QPointF&, QPainterPath& path, const QPointF& centre,
                                float halfLength, double amplitudeBase) const
{
    const double k = halfLength != 0.0f ? Pi / double(halfLength) : 0.0;
    const double amplitude = m_bend / 100.0 * amplitudeBase;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (m_vertical)
            path.setElementPositionAt(i, e.x - amplitude * std::sin((e.y - centre.y()) * k), e.y);
        else
            path.setElementPositionAt(i, e.x, e.y - amplitude * std::sin((e.x - centre.x()) * k));
    }
}

void KLTextHelper::Distortion(QPainterPath& path, int flags, float hFactor, float vFactor)
{
    const QRectF bounds = path.boundingRect();
    Distortion(path, flags, float(bounds.width() / 2), float(bounds.height() / 2), hFactor,
               vFactor, bounds.center());
}

// Bit 0 scales the height by (1 + h) at the right end and (1 - h) at the left
// end; bit 1 scales the width by (1 + v) at the bottom and (1 - v) at the top.
// A half size below epsilon means a degenerate extent that cannot be divided by.
void KLTextHelper::Distortion(QPainterPath& path, int flags, float halfWidth, float halfHeight,
                              float hFactor, float vFactor, const QPointF& centre)
{
    const float epsilon = float(std::numeric_limits<double>::epsilon());
    const bool alongX = (flags & 1) && std::fabs(halfWidth) >= epsilon;
    const bool alongY = (flags & 2) && std::fabs(halfHeight) >= epsilon;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const double dx = e.x - centre.x();
        const double dy = e.y - centre.y();
        double x = e.x;
        double y = e.y;
        if (alongX)
            y += hFactor * dx / halfWidth * dy;
        if (alongY)
            x += vFactor * dy / halfHeight * dx;
        path.setElementPositionAt(i, x, y);
    }
}

QRectF KLTextHelper::ApplyTextDeformation(QPainterPath& path) const
{
    FlagFunction(QPointF(), path);
    const QRectF waved = path.boundingRect();
    Distortion(path, 3, float(waved.width() / 2), float(waved.height() / 2),
               float(m_hDistortion / 100.0), float(m_vDistortion / 100.0), waved.center());
    return waved;
}

QPainterPath KLTextHelper::CreateDeformedTextPath(QPointF& offset)
{
    if (m_textPathStale)
        CreateTextPath();
    if (m_densePathStale)
        CreateHeavyTextPath();
    QPainterPath path = m_densePath;
    ApplyTextDeformation(path);
    const QRectF deformed = path.boundingRect();
    offset.rx() -= std::trunc(m_textRect.x() - deformed.x());
    offset.ry() -= std::trunc(m_textRect.y() - deformed.y());
    return path;
}
