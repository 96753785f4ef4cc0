#pragma once
// Reshapes a whole Bézier path by dragging one node per path element. The
// tangents at a joint of two cubic segments stay symmetric, and the tangents of
// an on-curve point follow it.

#include "shapekernel_export.h"

#include <QtWidgets/QGraphicsObject>

#include <memory>

class ControlNode;
class CurveEditorPrivate;

class SHAPEKERNEL_EXPORT CurveEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    CurveEditor();
    ~CurveEditor() override;

    // scenePath is in scene coordinates; the editor moves to its centre.
    void setPath(const QPainterPath& scenePath);
    // The edited path, relative to the editor's position.
    QPainterPath path() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void PathChanged();

private slots:
    void nodePositionChanged(ControlNode* node, QPointF newPosition);

private:
    void makeMap();
    void releaseMap();

    std::unique_ptr<CurveEditorPrivate> d;
};
