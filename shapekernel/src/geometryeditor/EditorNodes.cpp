/*
 * Makes the control nodes of a path editor and keeps three maps in step: node to element index,
 * index to node, and node to signal connection. The connector given at construction wires each new
 * node.
 */
#include "EditorNodes.h"

#include "ControlNode.h"

EditorNodes::EditorNodes(QGraphicsItem* editor, Connector connector) : m_editor(editor), m_connector(std::move(connector))
{
}

ControlNode* EditorNodes::make(int index, const QPointF& position)
{
    auto* node = new ControlNode(m_editor);
    node->setPos(position);
    m_indexes.insert(node, index);
    m_nodes.insert(index, node);
    m_connections.insert(node, m_connector(node));
    return node;
}

void EditorNodes::release()
{
    // Deferred deletion lets a node survive the handling of its own signal.
    for (ControlNode* node : m_indexes.keys())
        node->deleteLater();
    m_indexes.clear();
    m_nodes.clear();
    m_connections.clear();
}

int EditorNodes::indexOf(ControlNode* node) const
{
    return m_indexes.value(node, -1);
}

ControlNode* EditorNodes::nodeAt(int index) const
{
    return m_nodes.value(index, nullptr);
}

void EditorNodes::moveQuietly(int index, const QPointF& position)
{
    ControlNode* node = nodeAt(index);
    if (!node)
        return;
    // With the connection cut, setPos cannot run the editor's handler again; the fresh connection
    // replaces the stored one.
    QObject::disconnect(m_connections.value(node));
    node->setPos(position);
    m_connections.insert(node, m_connector(node));
}
