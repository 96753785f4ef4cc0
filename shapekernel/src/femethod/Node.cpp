/*
 * Holds a position and the set of edges that meet there, without owning them. Adding an edge twice
 * keeps one entry.
 */
#include "Node.h"

Node::Node(double x, double y) : m_position(x, y) {}

Node::Node(const QPointF& position) : m_position(position) {}

Node::Node(const Node& other) = default;

Node& Node::operator=(const Node& other) = default;

Node::~Node() = default;

const QPointF& Node::position() const
{
    return m_position;
}

void Node::setPosition(const QPointF& position)
{
    m_position = position;
}

void Node::moveBy(const QPointF& delta)
{
    m_position += delta;
}

void Node::addEdge(Edge* edge)
{
    m_edges.insert(edge);
}

// Changes this set alone, not the edge's ends; false means the edge was not in it.
bool Node::removeEdge(Edge* edge)
{
    return m_edges.remove(edge);
}

QSet<Edge*> Node::edges() const
{
    return m_edges;
}
