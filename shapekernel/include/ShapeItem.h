#pragma once
// A geometry item that shows a caller-supplied outline with the engine's
// selection look, without control nodes, editing or stored form.

#include "GeometryItem.h"

class SHAPEKERNEL_EXPORT ShapeItem : public GeometryItem
{
    Q_OBJECT

public:
    ShapeItem();
    ShapeItem(const ShapeItem& other);

    // Replaces the outline; shown from the next repaint on.
    void setShape(const QPainterPath& path);
    void clearShape();

    unsigned serializedSize() const override;
    bool serialize(char* buffer, unsigned size, unsigned offset) const override;
    bool deserialize(const char* buffer, unsigned size, unsigned offset) override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void editActivate(bool);

private:
    int geometryItemType() const override;
};

SHAPEKERNEL_EXPORT GeometryItem* createShapeItem();
SHAPEKERNEL_EXPORT GeometryItem* cloneShapeItem(const GeometryItem* item);
