#pragma once
// The solver graph of a rectangle: four nodes (top-left, top-right, bottom-right,
// bottom-left) and four edges in ring order. The horizontal edges tie the y moves
// of their ends together, the vertical ones the x moves.

#include <QtCore/QVector>

class Edge;
class Node;

namespace RectangleGraph
{
QVector<Edge*> makeEdges(const QVector<Node*>& nodes);
// Deletes the edges and the nodes and empties both lists.
void release(QVector<Node*>& nodes, QVector<Edge*>& edges);
} // namespace RectangleGraph
