/*
 * Shows one editable path point in a graphics scene: a centre node with two guide nodes, joined to
 * it by lines. The nodes are child items whose positions are relative to the element, so moving
 * the element carries all three along. Their mouse events arrive through a scene event filter,
 * which moves the whole element for the centre node and hands a guide node to DragGuide. There the
 * broken flag and the Alt key decide what happens to the opposite guide. Signals report selection,
 * guide changes and the mouse release.
 */
#include "PathElement.h"

#include "ControlNode.h"
#include "KLLog.h"
#include "PathGeometryCreator.h"
#include "private/PathElementPrivate.h"

#include <QtCore/QLineF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace
{
const char* const pathElementLogPath = "src\\PathElement";

ControlNode* MakeElementNode(QGraphicsItem* parent, bool visible)
{
    auto* node = new ControlNode(parent);
    node->setZValue(10);
    node->setVisible(visible);
    return node;
}
} // namespace

PathElement::PathElement(int type, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , d(new PathElementPrivate)
{
    d->centerNode = MakeElementNode(this, true);
    d->inNode = MakeElementNode(this, false);
    d->outNode = MakeElementNode(this, false);
    d->type = type;
    d->hasGuides = type == 2 || type == 3;
    // A scene event filter works only between items of the same scene, so it can be installed here
    // only if the parent is already in one. Otherwise itemChange does it.
    if (scene())
    {
        d->centerNode->installSceneEventFilter(this);
        d->inNode->installSceneEventFilter(this);
        d->outNode->installSceneEventFilter(this);
    }
}

PathElement::~PathElement() = default;

void PathElement::SetType(int type)
{
    d->type = type;
    const bool hasGuides = type == 2 || type == 3;
    if (hasGuides == d->hasGuides)
        return;
    // The old area is taken while hasGuides still has its old value. Once guides are off,
    // boundingRect is empty and would no longer cover the lines that have to be erased.
    const QRectF old = mapRectToScene(boundingRect());
    prepareGeometryChange();
    d->hasGuides = hasGuides;
    if (scene())
        scene()->update(old);
}

int PathElement::GetType() const
{
    return d->type;
}

bool PathElement::HasGuides() const
{
    return d->hasGuides;
}

void PathElement::SetBroken(bool broken)
{
    d->broken = broken;
}

bool PathElement::IsBroken() const
{
    return d->broken;
}

// Signals go out on a real change only, so a slot that sets the same state again does not start a
// loop.
void PathElement::SetSelected(bool selected)
{
    if (selected == d->selected)
        return;
    d->selected = selected;
    emit Selected(selected);
    emit Selected(this, selected);
}

bool PathElement::IsSelected() const
{
    return d->selected;
}

bool PathElement::IsPressed() const
{
    return d->pressed;
}

// Both halves are needed: the flag makes sceneEventFilter pass events through untouched, and the
// cleared item flags stop the nodes from being moved or selected by the scene itself.
void PathElement::SetIgnoreSceneEvents(bool ignore)
{
    d->ignore = ignore;
    for (ControlNode* node : {d->centerNode, d->inNode, d->outNode})
    {
        node->setFlag(ItemIsMovable, !ignore);
        node->setFlag(ItemIsSelectable, !ignore);
    }
}

// Does nothing for a type without guides, and showIn then keeps its value. Hiding shrinks the
// bounding rectangle, so the area measured beforehand is repainted to remove the line.
void PathElement::ShowInGuide(bool show)
{
    if (!d->hasGuides)
        return;
    const QRectF old = mapRectToScene(boundingRect());
    prepareGeometryChange();
    d->showIn = show;
    d->inNode->setVisible(show);
    if (!show && scene())
        scene()->update(old);
}

void PathElement::ShowOutGuide(bool show)
{
    if (!d->hasGuides)
        return;
    const QRectF old = mapRectToScene(boundingRect());
    prepareGeometryChange();
    d->showOut = show;
    d->outNode->setVisible(show);
    if (!show && scene())
        scene()->update(old);
}

// Places this guide alone: the opposite one is not mirrored and no signal is sent, unlike in a
// drag.
void PathElement::SetInGuideScenePos(const QPointF& scenePos)
{
    d->inNode->setPos(mapFromScene(scenePos));
}

void PathElement::SetOutGuideScenePos(const QPointF& scenePos)
{
    d->outNode->setPos(mapFromScene(scenePos));
}

QPointF PathElement::GetInGuideScenePos() const
{
    return d->inNode->scenePos();
}

QPointF PathElement::GetOutGuideScenePos() const
{
    return d->outNode->scenePos();
}

bool PathElement::IsCentralNode(const ControlNode* node) const
{
    return node && node == d->centerNode;
}

bool PathElement::OwnsNode(const QGraphicsItem* item) const
{
    return item && (item == d->centerNode || item == d->inNode || item == d->outNode);
}

ControlNode* PathElement::CentralNode() const
{
    return d->centerNode;
}

ControlNode* PathElement::InGuideNode() const
{
    return d->inNode;
}

ControlNode* PathElement::OutGuideNode() const
{
    return d->outNode;
}

// Covers just the lines, in element coordinates, as the nodes are items with bounds of their own.
// A guide left of or above the centre gives a negative size, which normalized() turns round:
// centre (0,0) and guide (-10,5) become x -10, y 0, width 10, height 5.
QRectF PathElement::boundingRect() const
{
    if (!d->hasGuides)
        return QRectF();
    QRectF rect;
    const QPointF center = d->centerNode->pos();
    if (d->showOut)
        rect |= QRectF(center, d->outNode->pos()).normalized();
    if (d->showIn)
        rect |= QRectF(center, d->inNode->pos()).normalized();
    return rect;
}

void PathElement::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!d->hasGuides)
        return;
    painter->save();
    const QPainter::CompositionMode mode = painter->compositionMode();
    // Difference mode paints the distance between the pen colour and what lies beneath, so the
    // line adapts to the background: the pen's red value of 160 gives 95 on white and 160 on
    // black.
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
    QPen pen(Qt::gray, 0, Qt::SolidLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    if (d->showIn)
        painter->drawLine(d->centerNode->pos(), d->inNode->pos());
    if (d->showOut)
        painter->drawLine(d->centerNode->pos(), d->outNode->pos());
    painter->setCompositionMode(mode);
    painter->restore();
}

bool PathElement::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    if (d->ignore || !OwnsNode(watched))
        return false;
    auto* node = static_cast<ControlNode*>(watched);
    switch (event->type())
    {
    case QEvent::GraphicsSceneMousePress:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (node == d->centerNode && mouse->button() == Qt::LeftButton)
        {
            // Tested before SetSelected changes the flag. The raised value puts the centre node
            // above the guide nodes, which stay at 10, until the button is released.
            if (!d->selected)
                d->centerNode->setZValue(11);
            SetSelected(true);
        }
        d->pressed = true;
        return false;
    }
    case QEvent::GraphicsSceneMouseMove:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        if (node == d->centerNode)
        {
            // The element moves, not the node, so the guides keep their offsets. Returning true
            // keeps the node from handling the same event and moving a second time.
            setPos(parentItem() ? parentItem()->mapFromScene(mouse->scenePos()) : mouse->scenePos());
            emit GuidlinesChanged();
            return true;
        }
        DragGuide(node, mouse->scenePos());
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (node == d->centerNode)
        {
            if (mouse->button() == Qt::LeftButton && d->centerNode->zValue() == 11)
                d->centerNode->setZValue(10);
        }
        else if (mouse->button() == Qt::LeftButton)
        {
            // Runs before broken is set. In the other order, the Alt release that breaks the point
            // would already turn the opposite guide with this one.
            DragGuide(node, mouse->scenePos());
            // An Alt release turns a smooth point into a cusp for good.
            if (QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier))
                d->broken = true;
        }
        // Sent while pressed is still true, so a directly connected slot that calls IsPressed gets
        // true.
        emit Released();
        d->pressed = false;
        return false;
    }
    default:
        return false;
    }
}

QVariant PathElement::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Elements made before their editor joined a scene watch their nodes from
    // the moment they arrive there.
    if (change == ItemSceneHasChanged && scene())
    {
        for (ControlNode* node : {d->centerNode, d->inNode, d->outNode})
            node->installSceneEventFilter(this);
    }
    return QGraphicsObject::itemChange(change, value);
}

// The opposite guide has four cases. On an unbroken point it is mirrored, or stays put with Alt;
// on a broken point it stays put, or turns along with Alt. Shift first snaps the dragged guide to
// a direction through the centre: with the centre at (0,0), a cursor at (10,3) snaps to (1,0) and
// gives (10,0).
void PathElement::DragGuide(ControlNode* node, const QPointF& scenePos)
{
    QPointF p = mapFromScene(scenePos);
    const QPointF c = d->centerNode->pos();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers.testFlag(Qt::ShiftModifier))
    {
        const QPointF direction = SnapToDirection(c, p);
        if (direction.isNull())
        {
            KL_LOG_ERROR(pathElementLogPath, QStringLiteral("Arithmetic error in projection."));
            p = c;
        }
        else
        {
            p = PathGeometryCreator::ProjectOnLine(p, direction, c);
        }
    }
    // boundingRect reads the node positions, so the scene must be told before the first of them
    // moves.
    prepareGeometryChange();
    const QPointF previous = node->pos();
    node->setPos(p);
    ControlNode* other = node == d->inNode ? d->outNode : d->inNode;
    const QPointF otherPos = other->pos();
    if (modifiers.testFlag(Qt::AltModifier))
    {
        if (d->broken)
        {
            // The other guide turns about the centre with the dragged one.
            QLineF line(c, otherPos);
            // Adds the turn of the dragged guide to the other's angle and keeps its length. If the
            // dragged one goes from 0 to 90 degrees, a guide at 180 goes to 270.
            line.setAngle(line.angle() - QLineF(c, previous).angle() + QLineF(c, p).angle());
            other->setPos(line.p2());
        }
    }
    else if (!d->broken && p != c)
    {
        const QLineF away(c, c + (c - p));
        const double length = QLineF(c, otherPos).length();
        other->setPos(c + (away.p2() - c) / away.length() * length);
    }
    update();
    emit GuidlinesChanged();
}
