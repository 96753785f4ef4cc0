#pragma once
// Finding the control nodes an editor shows, after its released nodes are gone.

#include "ControlNode.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGraphicsItem>

namespace EditorNodesProbe
{
inline QList<ControlNode*> shownNodes(QGraphicsItem& editor)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<ControlNode*> nodes;
    for (QGraphicsItem* child : editor.childItems())
    {
        if (child->type() == ControlNode::Type)
            nodes.append(static_cast<ControlNode*>(child));
    }
    return nodes;
}

inline ControlNode* nodeAt(QGraphicsItem& editor, const QPointF& position)
{
    for (ControlNode* node : shownNodes(editor))
    {
        if (node->pos() == position)
            return node;
    }
    return nullptr;
}
} // namespace EditorNodesProbe
