/*
 * Holds the state one node editor works on: a path, the GeometryEditor that edits it, and the
 * nodes shown for it.
 */
#pragma once

#include "EditorNodes.h"
#include "GeometryEditor.h"

#include <QtGui/QPainterPath>

class SingleNodeEditorPrivate
{
public:
    SingleNodeEditorPrivate(QGraphicsItem* editor, EditorNodes::Connector connector)
        : nodes(editor, std::move(connector))
    {
        editor_.setPath(path);
    }

    QPainterPath path;
    GeometryEditor editor_;
    EditorNodes nodes;
    int currentPoint = -1;
    int pointCount = 0;
};
