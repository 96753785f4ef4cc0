/*
 * Holds a curve editor's path, the helper that edits it and its control nodes.
 */
#pragma once

#include "EditorNodes.h"
#include "GeometryEditor.h"

#include <QtGui/QPainterPath>

class CurveEditorPrivate
{
public:
    CurveEditorPrivate(QGraphicsItem* editor, EditorNodes::Connector connector) : nodes(editor, std::move(connector))
    {
        /* Stores the address of path, so a copy of this object would still edit the first one's
           path. */
        editor_.setPath(path);
    }

    QPainterPath path;
    GeometryEditor editor_;
    EditorNodes nodes;
};
