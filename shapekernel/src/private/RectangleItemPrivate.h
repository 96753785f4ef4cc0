#pragma once

#include <QtCore/QRectF>
#include <QtCore/QVector>

class Edge;
class Node;

class RectangleItemPrivate
{
public:
    // Top-left, top-right, bottom-right, bottom-left (item coordinates).
    QVector<Node*> nodes;
    // Top, right, bottom, left.
    QVector<Edge*> edges;
    QRectF rect;
    bool editMode = false;
};
