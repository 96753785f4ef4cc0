#pragma once
// A node of the constraint solver: a position in the owning item's coordinates
// and the edges that touch it (not owned).

#include "shapekernel_export.h"

#include <QtCore/QPointF>
#include <QtCore/QSet>

class Edge;

class SHAPEKERNEL_EXPORT Node
{
public:
    Node(double x, double y);
    explicit Node(const QPointF& position);
    Node(const Node& other);
    Node& operator=(const Node& other);
    ~Node();

    const QPointF& position() const;
    void setPosition(const QPointF& position);
    void moveBy(const QPointF& delta);

    void addEdge(Edge* edge);
    bool removeEdge(Edge* edge);
    QSet<Edge*> edges() const;

private:
    QPointF m_position;
    QSet<Edge*> m_edges;
};
