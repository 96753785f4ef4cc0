#pragma once
// The round handle of a centre of rotation. The user drags it; a
// position set by the tool while no drag is under way raises no signal.

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QGraphicsItem>

class CenterHandleItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit CenterHandleItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    bool pressed = false;

signals:
    void PositionChangedByUser(QPointF position);
    void MousePressed();
    void MouseReleased();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    Q_DISABLE_COPY(CenterHandleItem)
};
