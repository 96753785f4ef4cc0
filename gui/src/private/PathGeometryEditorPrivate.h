#pragma once
// The elements and state of a PathGeometryEditor.

#include <QtCore/QList>

class PathElement;

class PathGeometryEditorPrivate
{
public:
    QList<PathElement*> elements;
    PathElement* current = nullptr;
    bool closed = false;
    bool ignore = false;
};
