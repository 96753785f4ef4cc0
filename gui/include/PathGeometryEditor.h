#pragma once
// The scene item a path-editing tool lays over one subpath: one PathElement
// per point, selection of a point showing its handles and those of its
// neighbours, insertion and deletion of points, closed subpaths kept closed.
// PathChanged() reports every change, Released() the end of every gesture.

#include "gui_export.h"

#include "KLPathElement.h"

#include <QtWidgets/QGraphicsObject>

#include <memory>

class ControlNode;
class PathElement;
class PathGeometryEditorPrivate;

class GUI_EXPORT PathGeometryEditor : public QGraphicsObject
{
    Q_OBJECT

public:
    PathGeometryEditor();
    ~PathGeometryEditor() override;

    void MakeFromPath(const QList<KLPathElement>& path);
    // The subpath in scene coordinates; a closed one ends on a copy of its
    // first point.
    QList<KLPathElement> GetPath() const;

    bool InsertNode(const QPointF& scenePos);
    bool DeleteNode(PathElement* element);
    void DeleteCurrentNode();

    bool SetSelected(int index);
    int GetCurrentEditNodeIndex() const;
    int ElementCount() const;
    bool IsClosed() const;

    // Whether the item is a node of one of the elements.
    bool IsEditorItem(const QGraphicsItem* item) const;
    PathElement* CentralNodeOf(const ControlNode* node) const;
    void IgnoreSceneEvents(bool ignore);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void PathChanged();
    void Released();

private slots:
    void ElementSelectedChange(PathElement* element, bool selected);
    void NodeSelected(PathElement* element, bool show);

private:
    void Release();

    std::unique_ptr<PathGeometryEditorPrivate> d;
};
