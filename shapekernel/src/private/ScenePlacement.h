#pragma once
// Moving an item between parents without moving it on the scene, as an item
// group does when it takes in or gives back a member.

class QGraphicsItem;
class QPointF;
class QTransform;

namespace ScenePlacement
{
// The item gets newParent as parent item, its origin at position (newParent's
// coordinates), and the transform that keeps toNewParent (the mapping from the
// item's coordinates into newParent's, or into the scene without a parent) with
// the position and the item's own transformation properties taken out.
void place(QGraphicsItem& item, QGraphicsItem* newParent, const QPointF& position, QTransform toNewParent);

// Reparents item to newParent keeping its scene placement; false when no
// mapping between the two exists.
bool reparent(QGraphicsItem& item, QGraphicsItem* newParent);
} // namespace ScenePlacement
