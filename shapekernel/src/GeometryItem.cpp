/*
 * Gives drawable shapes their common behaviour: a path, control nodes bound to solver nodes, a
 * context menu and an optional timed custom painter. Signals of a control node arrive at
 * nodeMouseMove, nodePosChange, nodePosChanged or nodeRelease, which call a virtual hook as often
 * as the counter for that kind of signal says. A subclass adds nodes with addControlNode, places
 * them with arrangeControlNodes and opens the counters by passing false to the disable methods.
 * The control nodes and the menu are deleted here, while the solver nodes remain the subclass's to
 * free.
 */
#include "GeometryItem.h"

#include "ControlNode.h"
#include "CustomGeometryPaint.h"
#include "GeometryItemPrivate.h"
#include "Node.h"
#include "ScenePlacement.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

namespace
{
// How many times one signal of this group is handed to its hook. Zero silences the group while the
// Qt connections stay in place.
int& deliveries(GeometryItemPrivate& d, NodeSignal group)
{
    return d.deliveries[int(group)];
}
} // namespace

GeometryItem::GeometryItem(QGraphicsItem* parent)
    : QObject(nullptr), QAbstractGraphicsShapeItem(parent), d(new GeometryItemPrivate)
{
    d->menu = new QMenu;
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
}

GeometryItem::~GeometryItem()
{
    // The painter given to setAnimated is owned by the item, so it goes together with the timer.
    if (d->animation)
    {
        stopAnimate();
        delete d->animation->timer;
        delete d->animation->painter;
        d->animation.reset();
    }
    clearMap();
    delete d->menu;
}

const QPainterPath& GeometryItem::geometryPath() const
{
    return d->path;
}

int GeometryItem::type() const
{
    return Type;
}

QList<ControlNode*> GeometryItem::controlNodes() const
{
    return d->nodeMap.keys();
}

int GeometryItem::geometryType() const
{
    return geometryItemType();
}

// Replaces an earlier animation, deleting its timer and painter, and takes ownership of the new
// painter. The timer stays stopped until startAnimate. The custom paint flag is set even for a
// null painter, in which case paintCustom draws nothing but still reports the item as drawn.
void GeometryItem::setAnimated(unsigned interval, unsigned frameCount, CustomGeometryPaint* painter)
{
    if (d->animation)
    {
        stopAnimate();
        delete d->animation->timer;
        delete d->animation->painter;
        d->animation.reset();
    }
    d->customPaint = true;
    d->animation.reset(new GeometryAnimation);
    d->animation->painter = painter;
    // The frame runs modulo the count; no frames at all shows the first one.
    d->animation->frameCount = frameCount == 0 ? 1 : frameCount;
    d->animation->timer = new QTimer(this);
    d->animation->timer->setInterval(int(interval));
}

void GeometryItem::startAnimate()
{
    // A running timer is left alone, because a second connect would advance two frames per tick.
    if (!d->animation || d->animation->timer->isActive())
        return;
    connect(d->animation->timer, &QTimer::timeout, this, &GeometryItem::onAnimateTimer);
    d->animation->timer->start();
}

void GeometryItem::stopAnimate()
{
    if (!d->animation || !d->animation->timer->isActive())
        return;
    disconnect(d->animation->timer, &QTimer::timeout, this, &GeometryItem::onAnimateTimer);
    d->animation->timer->stop();
}

CustomGeometryPaint* GeometryItem::customPaint() const
{
    return d->animation ? d->animation->painter : nullptr;
}

void GeometryItem::onAnimateTimer()
{
    // With a count of 3 the frames run 0, 1, 2, 0.
    d->animation->frame = (d->animation->frame + 1) % d->animation->frameCount;
    update();
    d->animation->timer->start();
}

void GeometryItem::arrangeControlNodes()
{
    for (auto it = d->nodeMap.cbegin(); it != d->nodeMap.cend(); ++it)
        it.key()->setPos(it.value()->position());
}

void GeometryItem::clearMap()
{
    // The map is emptied before the control nodes are deleted, so code running during their
    // deletion finds no entry for them. The Node values are not freed.
    const QList<ControlNode*> nodes = d->nodeMap.keys();
    d->nodeMap.clear();
    qDeleteAll(nodes);
}

// Searches the map by value and deletes the control node found, but not the Node itself. False
// means that no entry held this node.
bool GeometryItem::removeFromMap(Node* node)
{
    ControlNode* controlNode = d->nodeMap.key(node, nullptr);
    if (!controlNode)
        return false;
    d->nodeMap.remove(controlNode);
    delete controlNode;
    return true;
}

void GeometryItem::showControlNodes(bool show)
{
    // A node that reports hidden() stays invisible even when the others are shown.
    for (ControlNode* node : d->nodeMap.keys())
        node->setVisible(show && !node->hidden());
    update();
}

void GeometryItem::disableNodeMouseMove(bool disable)
{
    disable ? disconnectNodeMouseMove() : connectNodeMouseMove();
}

void GeometryItem::disableNodePosChangeSignals(bool disable)
{
    disable ? disconnectNodePosChange() : connectNodePosChange();
}

void GeometryItem::disableNodePosChangedSignals(bool disable)
{
    disable ? disconnectNodePosChanged() : connectNodePosChanged();
}

void GeometryItem::disableNodeReleased(bool disable)
{
    disable ? disconnectNodeReleased() : connectNodeReleased();
}

// Adds a delivery rather than setting a flag: two calls in a row make mouseMove run twice for one
// signal. Disconnecting sets the count to zero, so one disconnect followed by one connect gives a
// single delivery whatever the count was.
void GeometryItem::connectNodeMouseMove()
{
    ++deliveries(*d, NodeSignal::MouseMove);
}

void GeometryItem::connectNodeReleased()
{
    ++deliveries(*d, NodeSignal::Released);
}

void GeometryItem::connectNodePosChange()
{
    ++deliveries(*d, NodeSignal::PosChange);
}

void GeometryItem::connectNodePosChanged()
{
    ++deliveries(*d, NodeSignal::PosChanged);
}

void GeometryItem::disconnectNodeMouseMove()
{
    deliveries(*d, NodeSignal::MouseMove) = 0;
}

void GeometryItem::disconnectNodeReleased()
{
    deliveries(*d, NodeSignal::Released) = 0;
}

void GeometryItem::disconnectNodePosChange()
{
    deliveries(*d, NodeSignal::PosChange) = 0;
}

void GeometryItem::disconnectNodePosChanged()
{
    deliveries(*d, NodeSignal::PosChanged) = 0;
}

void GeometryItem::nodeMouseMove(ControlNode* node, QPointF scenePos)
{
    for (int i = deliveries(*d, NodeSignal::MouseMove); i > 0; --i)
        mouseMove(node, scenePos);
}

void GeometryItem::nodePosChange(ControlNode* node, QPointF newPos)
{
    // The count is read once, so a hook that closes and reopens its own group, as
    // RectangleItem::posChange does, does not disturb the loop in progress.
    for (int i = deliveries(*d, NodeSignal::PosChange); i > 0; --i)
        posChange(node, newPos);
}

void GeometryItem::nodePosChanged(ControlNode* node, QPointF newPos)
{
    for (int i = deliveries(*d, NodeSignal::PosChanged); i > 0; --i)
        posChanged(node, newPos);
}

void GeometryItem::nodeRelease()
{
    for (int i = deliveries(*d, NodeSignal::Released); i > 0; --i)
        nodeIsReleased();
}

void GeometryItem::mouseMove(ControlNode*, const QPointF&) {}

void GeometryItem::nodeIsReleased() {}

void GeometryItem::posChange(ControlNode*, const QPointF&) {}

void GeometryItem::posChanged(ControlNode*, const QPointF&) {}

unsigned GeometryItem::frameNumber() const
{
    return d->animation ? d->animation->frame : 0;
}

bool GeometryItem::isCustomPaint() const
{
    return d->customPaint;
}

QMenu* GeometryItem::menu()
{
    return d->menu;
}

const QMenu* GeometryItem::menu() const
{
    return d->menu;
}

QMap<ControlNode*, Node*>& GeometryItem::nodeMap()
{
    return d->nodeMap;
}

const QMap<ControlNode*, Node*>& GeometryItem::nodeMap() const
{
    return d->nodeMap;
}

QPainterPath& GeometryItem::path()
{
    return d->path;
}

const QPainterPath& GeometryItem::path() const
{
    return d->path;
}

// The new control node is a child of this item and gets no position here; arrangeControlNodes has
// to place it. The connections are made once, and the counters decide whether a signal gets
// through.
ControlNode* GeometryItem::addControlNode(Node* node)
{
    auto* controlNode = new ControlNode(this);
    d->nodeMap.insert(controlNode, node);
    connect(controlNode, &ControlNode::nodeMouseMove, this, &GeometryItem::nodeMouseMove);
    connect(controlNode, &ControlNode::releaseNode, this, &GeometryItem::nodeRelease);
    connect(controlNode, &ControlNode::positionChange, this, &GeometryItem::nodePosChange);
    connect(controlNode, &ControlNode::positionChanged, this, &GeometryItem::nodePosChanged);
    return controlNode;
}

// A true result tells the subclass's paint that the drawing is done and that it must return.
bool GeometryItem::paintCustom(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!d->customPaint)
        return false;
    if (CustomGeometryPaint* painterObject = customPaint())
        painterObject->paint(painter, option, widget, int(frameNumber()));
    return true;
}

void GeometryItem::paintSelection(QPainter* painter)
{
    if (isSelected())
        painter->fillRect(boundingRect(), QColor(0, 0, 128, 128));
}

// Puts a copy where a source inside a parent appears in the scene. For a top-level source nothing
// happens, so the position and transform the copy already has stand.
void GeometryItem::takeScenePlacement(const QGraphicsItem& source)
{
    if (!source.parentItem())
        return;
    ScenePlacement::place(*this, nullptr, source.mapToScene(QPointF(0, 0)), source.sceneTransform());
}

void GeometryItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (isSelected() && event->button() == Qt::RightButton && !d->menu->actions().isEmpty())
        d->menu->popup(event->screenPos());
    QAbstractGraphicsShapeItem::mouseReleaseEvent(event);
}

QVariant GeometryItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSelectedHasChanged)
    {
        const bool selected = value.toBool();
        // Selecting lifts the item by one and deselecting takes it back: z 0 becomes 1, then 0
        // again.
        setZValue(zValue() + (selected ? 1 : -1));
        emit selectionChanged(selected);
    }
    return QAbstractGraphicsShapeItem::itemChange(change, value);
}
