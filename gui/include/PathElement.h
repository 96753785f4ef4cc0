#pragma once
// One point of a subpath under a PathGeometryEditor: the item sits on the
// point's centre and carries a centre node and two guide nodes that the user
// drags to move the point or reshape its handles.

#include "gui_export.h"

#include <QtWidgets/QGraphicsObject>

#include <memory>

class ControlNode;
class PathElementPrivate;

class GUI_EXPORT PathElement : public QGraphicsObject
{
    Q_OBJECT

public:
    // type: the path element type (0 start, 1 line point, 2 curve start,
    // 3 curve point); types 2 and 3 have guides.
    PathElement(int type, QGraphicsItem* parent);
    ~PathElement() override;

    void SetType(int type);
    int GetType() const;
    bool HasGuides() const;
    void SetBroken(bool broken);
    bool IsBroken() const;
    void SetSelected(bool selected);
    bool IsSelected() const;
    bool IsPressed() const;
    void SetIgnoreSceneEvents(bool ignore);

    // Only for an element with guides.
    void ShowInGuide(bool show);
    void ShowOutGuide(bool show);

    void SetInGuideScenePos(const QPointF& scenePos);
    void SetOutGuideScenePos(const QPointF& scenePos);
    QPointF GetInGuideScenePos() const;
    QPointF GetOutGuideScenePos() const;

    bool IsCentralNode(const ControlNode* node) const;
    bool OwnsNode(const QGraphicsItem* item) const;
    ControlNode* CentralNode() const;
    ControlNode* InGuideNode() const;
    ControlNode* OutGuideNode() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void Selected(bool selected);
    void Selected(PathElement* element, bool selected);
    void GuidlinesChanged();
    void Released();

protected:
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void DragGuide(ControlNode* node, const QPointF& scenePos);

    std::unique_ptr<PathElementPrivate> d;
};
