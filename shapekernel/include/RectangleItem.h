#pragma once
// The editable axis-aligned rectangle: four corner nodes held together by the
// solver, resized by a left drag on a corner, rotated about its centre by a
// right drag, stored in a form of 120 bytes.

#include "GeometryItem.h"

class RectangleItemPrivate;

class SHAPEKERNEL_EXPORT RectangleItem : public GeometryItem
{
    Q_OBJECT

public:
    RectangleItem();
    RectangleItem(double x, double y, double width, double height, QGraphicsItem* parent);
    RectangleItem(const RectangleItem& source);
    ~RectangleItem() override;

    // rect is in the parent's coordinates; the item moves to its centre.
    void setRect(const QRectF& rect);
    // The rectangle in item coordinates, centred on the origin after every edit.
    const QRectF& rect() const;
    // Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; null for 4 or more.
    ControlNode* getCNodeByIndex(unsigned index);

    unsigned serializedSize() const override;
    bool serialize(char* buffer, unsigned size, unsigned offset) const override;
    bool deserialize(const char* buffer, unsigned size, unsigned offset) override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void editActivate(bool);

private slots:
    void slotSelectionChanged(bool selected);

private:
    virtual void makePath();

    void mouseMove(ControlNode* node, const QPointF& scenePos) override;
    void nodeIsReleased() override;
    void posChange(ControlNode* node, const QPointF& newPos) override;
    int geometryItemType() const override;

    void makeNodes(double width, double height);
    void connectNodes(bool on);
    void recalcRect();
    void recentre();
    void addEditAction();

    std::unique_ptr<RectangleItemPrivate> d;
};

SHAPEKERNEL_EXPORT GeometryItem* createRectangleItem();
SHAPEKERNEL_EXPORT GeometryItem* cloneRectangleItem(const GeometryItem* item);
