#pragma once
// A path drawn as a hairline, on request in difference mode so that it shows on
// any picture underneath.

#include "shapekernel_export.h"

#include <QtWidgets/QGraphicsPathItem>

class SHAPEKERNEL_EXPORT PathStrokeItem : public QGraphicsPathItem
{
public:
    PathStrokeItem(const QPainterPath& path, QGraphicsItem* parent);
    explicit PathStrokeItem(QGraphicsItem* parent);
    ~PathStrokeItem() override;

    void useInverseColor(bool on);
    // With it, a click anywhere in the bounding rectangle hits the item.
    void setShapeAsBoundRect(bool on);

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // The path item's own hit shape (which counts the pen) stroked 1 wide.
    QPainterPath thinStroke() const;

    bool m_inverseColor = false;
    bool m_shapeAsBoundRect = false;
};
