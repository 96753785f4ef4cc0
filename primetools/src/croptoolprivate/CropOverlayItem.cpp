#include "CropOverlayItem.h"

void CropOverlayItem::setPath(const QPainterPath& path)
{
    m_shapeKnown = false;
    QGraphicsPathItem::setPath(path);
}

QRectF CropOverlayItem::boundingRect() const
{
    const QPen outline = pen();
    // A cosmetic pen's width is in device pixels and a mitred join may reach
    // beyond the width, so those keep the stroked bounds.
    if (outline.style() == Qt::NoPen || outline.isCosmetic() || outline.joinStyle() == Qt::MiterJoin ||
        outline.joinStyle() == Qt::SvgMiterJoin)
        return QGraphicsPathItem::boundingRect();
    // A square cap or a bevel or round join reaches half the width times
    // the square root of two from a control point at most.
    const qreal reach = outline.widthF();
    return path().controlPointRect().adjusted(-reach, -reach, reach, reach);
}

QPainterPath CropOverlayItem::shape() const
{
    if (!m_shapeKnown || m_shapePen != pen())
    {
        m_shapePen = pen();
        m_shape = QGraphicsPathItem::shape();
        m_shapeKnown = true;
    }
    return m_shape;
}
