#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>

class Node;

class PolylineItemPrivate
{
public:
    QList<Node*> vertices;
    QRectF bounds{0, 0, 0, 0};
    bool editing = false;
    // How many leading vertices the open outline was last built from, -1 when
    // it no longer matches them. A lasso appends one vertex per mouse move, so
    // the outline is extended rather than rebuilt.
    int outlineVertices = -1;
};
