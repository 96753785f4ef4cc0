#pragma once
// The control nodes of a path editor, one per shown path element, each wired to
// the editor's reaction to node moves.

#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QPointF>

#include <functional>

class ControlNode;
class QGraphicsItem;

class EditorNodes
{
public:
    using Connector = std::function<QMetaObject::Connection(ControlNode*)>;

    EditorNodes(QGraphicsItem* editor, Connector connector);

    // A node (child item of the editor) at position, standing for element index.
    ControlNode* make(int index, const QPointF& position);
    // Schedules every node for deletion and forgets them.
    void release();
    // The element index of node, -1 when it is not one of these nodes.
    int indexOf(ControlNode* node) const;
    ControlNode* nodeAt(int index) const;
    // Moves the node of element index, if there is one, without the editor
    // hearing of it.
    void moveQuietly(int index, const QPointF& position);

private:
    QGraphicsItem* m_editor;
    Connector m_connector;
    QMap<ControlNode*, int> m_indexes;
    QMap<int, ControlNode*> m_nodes;
    QMap<ControlNode*, QMetaObject::Connection> m_connections;
};
