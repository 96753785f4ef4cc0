// Paths mapped through a transform or the text transform. Mapping goes through
// polygons, so curves come out flattened.
#include "KLTextHelper.h"

#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

QTransform KLTextHelper::TextTransform() const
{
    // Drops the z row and column of the 4x4 matrix, leaving a 2D transform.
    return m_transform.toTransform();
}

void KLTextHelper::TransformPath(const QPainterPath& path, const QTransform& transform,
                                 QPainterPath& out)
{
    // Appends to what out already holds and leaves its fill rule as it is, so callers pass a fresh
    // path.
    for (const QPolygonF& polygon : path.toSubpathPolygons(transform))
        out.addPolygon(polygon);
}

void KLTextHelper::TransformPathWithRect(const QPainterPath& path, const QTransform& transform,
                                         QPainterPath& out)
{
    TransformPath(path, transform, out);
}

// The mapped rectangle is moved to start at (0, 0).
QPainterPath KLTextHelper::TransformPath(const QPainterPath& path, const QRectF& rect) const
{
    const QTransform transform = TextTransform();
    const QRectF mapped = transform.mapRect(rect);
    QPainterPath out;
    // The translation stands on the right because Qt applies the left factor first: the path is
    // transformed, then moved by the mapped rectangle's corner.
    TransformPath(path, transform * QTransform::fromTranslate(-mapped.x(), -mapped.y()), out);
    return out;
}

QPainterPath KLTextHelper::TransformPath(const QPainterPath& path, const QRectF& rect,
                                         QPointF& offset) const
{
    QPainterPath out = TransformPath(path, rect);
    const QPointF mappedCentre = TextTransform().map(rect.center());
    const QRectF bounds = out.boundingRect();
    // The offset keeps the centre in place as the size changes. For a path filling a 100 x 40
    // rectangle at (0, 0) and a scale of 2, the mapped centre is (100, 40) and the offset (-50,
    // -20), so the 200 wide result is still centred on 50.
    offset = QPointF(rect.width() / 2 - (mappedCentre.x() - bounds.x()),
                     rect.height() / 2 - (mappedCentre.y() - bounds.y()));
    return out;
}

// Unlike TransformPath, leaves the result where the transform puts it; the rectangle is not used.
QPainterPath KLTextHelper::TransformPathWithRect(const QPainterPath& path, const QRectF&) const
{
    QPainterPath out;
    TransformPath(path, TextTransform(), out);
    return out;
}

QPainterPath KLTextHelper::TransformPathWithRect(const QPainterPath& path, const QRectF& rect,
                                                 QRectF& mappedRect, QPointF& offset) const
{
    const QTransform transform = TextTransform();
    mappedRect = transform.mapRect(rect);
    // How far the top left corner moved: a rectangle at (10, 20) scaled by 2 starts at (20, 40),
    // which gives (10, 20). The path itself is not shifted, so it still lines up with mappedRect.
    offset = mappedRect.topLeft() - rect.topLeft();
    QPainterPath out;
    TransformPath(path, transform, out);
    return out;
}
