#pragma once
// The solver: moves a node and lets each of its edges carry the move to the node
// at the other end (direct neighbours only, no iteration).

#include "shapekernel_export.h"

#include <QtCore/QPointF>

class Node;

namespace FEMethod
{
SHAPEKERNEL_EXPORT bool process(Node* node, const QPointF& delta);
}
