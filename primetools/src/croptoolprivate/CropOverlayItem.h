#pragma once
// The crop frame's guide overlay. A path item with a pen of some width
// bounds itself by its stroked outline, which Qt strokes anew whenever the
// path changes; the grid overlay changes its path at every move of a handle
// drag. This item bounds itself by the path's control points widened by the
// pen instead (a rectangle that holds every painted pixel of the stroke), and
// strokes its outline only when a hit test asks for it, once per path.

#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtWidgets/QGraphicsPathItem>

class CropOverlayItem : public QGraphicsPathItem
{
public:
    using QGraphicsPathItem::QGraphicsPathItem;

    // Hides the base class's setPath, which does not tell the item that its
    // stroked outline is gone.
    void setPath(const QPainterPath& path);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

private:
    // The outline of the path stroked with m_shapePen, when m_shapeKnown.
    mutable QPainterPath m_shape;
    mutable QPen m_shapePen;
    mutable bool m_shapeKnown = false;
};
