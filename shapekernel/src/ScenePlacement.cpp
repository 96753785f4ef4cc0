/*
 * Moves an item to another parent, or to the top level, while keeping its place in the scene. The
 * caller's mapping is reduced by what the item's other properties contribute, and the rest becomes
 * its transform.
 */
#include "ScenePlacement.h"

#include <QtGui/QMatrix4x4>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsTransform>

void ScenePlacement::place(QGraphicsItem& item, QGraphicsItem* newParent, const QPointF& position, QTransform toNewParent)
{
    item.setParentItem(newParent);
    item.setPos(position);
    // Position is applied separately by Qt: a mapping that translates by (60, 45) with the item at
    // (60, 45) keeps no translation.
    if (!item.pos().isNull())
        toNewParent *= QTransform::fromTranslate(-item.x(), -item.y());

    QMatrix4x4 transformations;
    const QList<QGraphicsTransform*> list = item.transformations();
    for (QGraphicsTransform* transformation : list)
        transformation->applyTo(&transformations);
    toNewParent *= transformations.toTransform().inverted();

    const QPointF origin = item.transformOriginPoint();
    toNewParent.translate(origin.x(), origin.y());
    toNewParent.rotate(-item.rotation());
    toNewParent.scale(1 / item.scale(), 1 / item.scale());
    toNewParent.translate(-origin.x(), -origin.y());
    item.setTransform(toNewParent);
}

bool ScenePlacement::reparent(QGraphicsItem& item, QGraphicsItem* newParent)
{
    // Both mappings are read before place changes the parent. If no transform to the new parent
    // exists, the item stays untouched.
    bool ok = true;
    const QTransform toNewParent = newParent ? item.itemTransform(newParent, &ok) : item.sceneTransform();
    if (!ok)
        return false;
    const QPointF position = newParent ? item.mapToItem(newParent, QPointF(0, 0)) : item.mapToScene(QPointF(0, 0));
    place(item, newParent, position, toNewParent);
    return true;
}
