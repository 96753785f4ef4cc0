#pragma once
// Draws a smooth path point by point, pen-tool fashion: every point after the
// first ends a cubic segment. Only the current point shows its node and its two
// tangent handles, which stay symmetric unless Alt alone is held. A path whose
// last point lies on its first counts as closed.

#include "shapekernel_export.h"

#include <QtWidgets/QGraphicsObject>

#include <memory>

class ControlNode;
class SingleNodeEditorPrivate;

class SHAPEKERNEL_EXPORT SingleNodeEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    SingleNodeEditor();
    ~SingleNodeEditor() override;

    void addPoint(const QPointF& scenePoint);
    void moveLastPoint(const QPointF& scenePoint);
    void removeLastPoint();
    void removePoint(int index);
    void setCurrentEditNodeIndex(int index);
    QPainterPath path() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void PathChanged();

protected:
    // The keyboard modifiers held while a node moves.
    virtual Qt::KeyboardModifiers keyboardModifiers() const;

private slots:
    void nodePositionChanged(ControlNode* node, QPointF newPosition);

private:
    void makeMap();
    void releaseMap();
    ControlNode* makeNode(int index);
    void moveNode(int index, const QPointF& position);
    void setElemetPosition(int index, const QPointF& position);
    bool isClosed() const;

    std::unique_ptr<SingleNodeEditorPrivate> d;
};
