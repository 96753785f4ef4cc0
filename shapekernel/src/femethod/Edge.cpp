/*
 * Links two solver nodes and holds the coefficients that say how a move of one end carries over to
 * the other. Construction enters the edge in both nodes' sets, where FEMethod finds it. Either end
 * may be null.
 */
#include "Edge.h"

#include "Node.h"

Edge::Edge(Node* first, Node* second) : m_first(first), m_second(second)
{
    if (m_first)
        m_first->addEdge(this);
    if (m_second)
        m_second->addEdge(this);
}

// Copies the ends and coefficients only: the nodes' edge sets stay as they are.
Edge& Edge::operator=(const Edge& other)
{
    m_first = other.m_first;
    m_second = other.m_second;
    m_firstDependency = other.m_firstDependency;
    m_secondDependency = other.m_secondDependency;
    m_thirdDependency = other.m_thirdDependency;
    return *this;
}

// Leaves the nodes' sets alone, so the nodes must not be solved again after their edges are
// deleted.
Edge::~Edge() = default;

Node* Edge::first() const
{
    return m_first;
}

Node* Edge::second() const
{
    return m_second;
}

// Takes the edge out of the old node's set and enters it in the new one's. Setting the same node
// again does nothing.
void Edge::replaceEnd(Edge* edge, Node*& end, Node* node)
{
    if (end == node)
        return;
    if (end)
        end->removeEdge(edge);
    end = node;
    if (end)
        end->addEdge(edge);
}

void Edge::set(Node* first, Node* second)
{
    replaceEnd(this, m_first, first);
    replaceEnd(this, m_second, second);
}

void Edge::setFirst(Node* node)
{
    replaceEnd(this, m_first, node);
}

void Edge::setSecond(Node* node)
{
    replaceEnd(this, m_second, node);
}

void Edge::setDependencies(const QPointF& first, const QPointF& second, const QPointF& third)
{
    m_firstDependency = first;
    m_secondDependency = second;
    m_thirdDependency = third;
}

void Edge::dependencies(QPointF& first, QPointF& second, QPointF& third) const
{
    first = m_firstDependency;
    second = m_secondDependency;
    third = m_thirdDependency;
}
