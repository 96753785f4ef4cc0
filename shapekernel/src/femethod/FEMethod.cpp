/*
 * Moves a node and passes the move on to the nodes directly joined to it by edges. It goes one
 * step only: a neighbour's own edges are not followed.
 */
#include "FEMethod.h"

#include "Edge.h"
#include "Node.h"

#include "KLLog.h"

namespace
{
const char* const SolverLogSource = "src\\femethod";

// One axis of the rule: the other end moves by -(own / other) * delta, unless
// the other end's coefficient is zero, which leaves that axis where it was.
void carryAxis(double own, double other, double delta, double& offset, const char* refusal)
{
    // With own 2, other -1 and delta 5 the other end moves by 10. Two zero coefficients mean the
    // axis is not coupled, so nothing is logged.
    if (other != 0.0)
        offset = -(own / other) * delta;
    else if (own != 0.0)
        KL_LOG_ERROR(SolverLogSource, QString::fromLatin1(refusal));
}

void applyEdge(Edge* edge, Node* moving, const QPointF& delta)
{
    Node* first = edge->first();
    Node* second = edge->second();
    if (!first || !second)
        return;
    QPointF a, b, unused;
    edge->dependencies(a, b, unused);
    QPointF offset;
    if (moving == first)
    {
        carryAxis(a.x(), b.x(), delta.x(), offset.rx(), "Error solve: first point can't move by x.");
        carryAxis(a.y(), b.y(), delta.y(), offset.ry(), "Error solve: first point can't move by y.");
        second->moveBy(offset);
    }
    if (moving == second)
    {
        carryAxis(b.x(), a.x(), delta.x(), offset.rx(), "Error solve: second point can't move by x.");
        carryAxis(b.y(), a.y(), delta.y(), offset.ry(), "Error solve: second point can't move by y.");
        first->moveBy(offset);
    }
}
} // namespace

// False is returned just for a null node. A refused axis is logged, but the node itself still
// moves by the full delta.
bool FEMethod::process(Node* node, const QPointF& delta)
{
    if (!node)
        return false;
    const QSet<Edge*> edges = node->edges();
    for (Edge* edge : edges)
        applyEdge(edge, node, delta);
    node->moveBy(delta);
    return true;
}
