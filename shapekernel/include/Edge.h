#pragma once
// A linear constraint between two solver nodes: per axis, a·Δfirst + b·Δsecond = 0
// with a the first and b the second coefficients. The third dependency is kept
// for the owners and not used by the solver.

#include "shapekernel_export.h"

#include <QtCore/QPointF>

class Node;

class SHAPEKERNEL_EXPORT Edge
{
public:
    Edge(Node* first, Node* second);
    Edge(const Edge&) = delete;
    Edge& operator=(const Edge& other);
    ~Edge();

    Node* first() const;
    Node* second() const;
    void set(Node* first, Node* second);
    void setFirst(Node* node);
    void setSecond(Node* node);

    void setDependencies(const QPointF& first, const QPointF& second, const QPointF& third);
    void dependencies(QPointF& first, QPointF& second, QPointF& third) const;

private:
    static void replaceEnd(Edge* edge, Node*& end, Node* node);

    Node* m_first;
    Node* m_second;
    QPointF m_firstDependency;
    QPointF m_secondDependency;
    QPointF m_thirdDependency;
};
