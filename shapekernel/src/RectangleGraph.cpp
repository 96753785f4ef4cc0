/*
 * Builds and frees the four edges that keep a rectangle's corners aligned.
 */
#include "RectangleGraph.h"

#include "Edge.h"
#include "Node.h"

QVector<Edge*> RectangleGraph::makeEdges(const QVector<Node*>& nodes)
{
    QVector<Edge*> edges;
    for (int i = 0; i < 4; ++i)
    {
        auto* edge = new Edge(nodes[i], nodes[(i + 1) % 4]);
        const bool horizontal = i % 2 == 0;
        // Coefficients 1 and -1 carry a move over unchanged: a horizontal edge shares y, a
        // vertical one x.
        edge->setDependencies(horizontal ? QPointF(0, 1) : QPointF(1, 0), horizontal ? QPointF(0, -1) : QPointF(-1, 0),
                              QPointF(0, 0));
        edges.append(edge);
    }
    return edges;
}

void RectangleGraph::release(QVector<Node*>& nodes, QVector<Edge*>& edges)
{
    qDeleteAll(edges);
    edges.clear();
    qDeleteAll(nodes);
    nodes.clear();
}
