#pragma once
// The draggable handle that geometry items, editors and tools place on a scene.
// It paints a shaded disc or a caller-supplied outline, reports its moves and
// mouse buttons as signals, and can make other nodes follow its scene position.

#include "shapekernel_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QGraphicsItem>

#include <memory>

class ControlNodePrivate;
class QCursor;
class QFont;

class SHAPEKERNEL_EXPORT ControlNode : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    enum
    {
        Type = QGraphicsItem::UserType + 1
    };

    explicit ControlNode(QGraphicsItem* parent);
    ~ControlNode() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

    void setShape(const QPainterPath& shape);
    void setColor(const QColor& normal, const QColor& pressed);
    void getColor(QColor& normal, QColor& pressed) const;
    void useInverseColor(bool on);
    void setSunken(bool on);
    void setLabel(const QString& text, const QPointF& position, const QFont& font);
    void useShapeAsBoundRect(bool on);

    // The node shows the hover cursor as its own cursor; the press cursors are
    // kept for the owners.
    void setHoverCursor(const QCursor& cursor);
    void setLBPressCursor(const QCursor& cursor);
    void setRBPressCursor(const QCursor& cursor);

    void setDefualtMoveEventProcess(bool on);
    bool defualtMoveEventProcess() const;
    void makeHidden(bool on);
    bool hidden() const;

    // Bit 1: left button held on the node; bit 2: right button held.
    int mouseButtonState();

    void bindNode(ControlNode* node);
    void unbindNode(ControlNode* node);

signals:
    void positionChange(ControlNode* node, QPointF newPosition);
    void positionChanged(ControlNode* node, QPointF newPosition);
    void scenePositionChanged(ControlNode* node, QPointF newPosition);
    void releaseNode();
    void itemSelectionChange(ControlNode* node, bool selected);
    void nodeMouseMove(ControlNode* node, QPointF mousePos);
    void mousePressed(ControlNode* node);
    void mousePressed(ControlNode* node, Qt::MouseButton button);
    void mouseReleased(ControlNode* node);
    void mouseReleased(ControlNode* node, Qt::MouseButton button);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private slots:
    void nodePositionChanged(ControlNode* node, QPointF newPosition);

private:
    std::unique_ptr<ControlNodePrivate> d;
};
