/*
 * Implements a rectangle whose four corners are solver nodes joined by edges, so dragging one
 * corner pulls its two neighbours along. The nodes are the source of the shape: after they move,
 * recalcRect derives the rectangle from them and makePath the outline. Coordinates are local and
 * centred on the item's origin, with pos() holding the centre in the parent. Editing starts from
 * the menu and ends when the item loses its selection. Code that repositions control nodes after a
 * change first closes the position signals, so that its own moves are not taken for drags.
 */
#include "RectangleItem.h"

#include "ControlNode.h"
#include "FEMethod.h"
#include "ItemCopy.h"
#include "Node.h"
#include "RectangleGraph.h"
#include "RectangleItemPrivate.h"
#include "StoredForm.h"

#include <QtCore/QLineF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QMenu>

namespace
{
// Fifteen doubles of 8 bytes: two for the corner, two for the extent, two for the position and
// nine for the matrix.
constexpr unsigned RectangleFormSize = 120;
}

RectangleItem::RectangleItem() : RectangleItem(0, 0, 0, 0, nullptr) {}

RectangleItem::RectangleItem(double x, double y, double width, double height, QGraphicsItem* parent)
    : GeometryItem(parent), d(new RectangleItemPrivate)
{
    d->rect = QRectF(x, y, width, height).normalized();
    // For x 10, y 20, width 100 and height 50 the position is (60, 45) and the corners run from
    // (-50, -25) to (50, 25).
    setPos(x + width / 2, y + height / 2);
    // The nodes follow the size as given: a negative width or height mirrors
    // their order while the rectangle itself is normalised.
    makeNodes(width, height);
    arrangeControlNodes();
    showControlNodes(false);
    recalcRect();
    makePath();
    addEditAction();

    // Delivery is opened after the nodes have been placed.
    disableNodePosChangeSignals(false);
    connect(this, &GeometryItem::selectionChanged, this, &RectangleItem::slotSelectionChanged);
    disableNodeReleased(false);
    disableNodeMouseMove(false);
}

RectangleItem::RectangleItem(const RectangleItem& source) : GeometryItem(nullptr), d(new RectangleItemPrivate)
{
    d->rect = source.rect();
    addEditAction();
    // Builds the copy's own nodes and also opens signal delivery through connectNodes(true). The
    // transform and scene placement follow, because setRect sets the position itself.
    setRect(source.rect());
    setTransform(source.transform());
    takeScenePlacement(source);
    connect(this, &GeometryItem::selectionChanged, this, &RectangleItem::slotSelectionChanged);
}

RectangleItem::~RectangleItem()
{
    connectNodes(false);
    RectangleGraph::release(d->nodes, d->edges);
}

void RectangleItem::addEditAction()
{
    QAction* edit = menu()->addAction(tr("Edit"));
    connect(edit, &QAction::triggered, this, &RectangleItem::editActivate);
}

void RectangleItem::makeNodes(double width, double height)
{
    // For a positive size the order is top left, top right, bottom right, bottom left. The edges
    // and recentre, which takes corners 0 and 2 as opposites, depend on it.
    d->nodes = {new Node(-width / 2, -height / 2), new Node(width / 2, -height / 2), new Node(width / 2, height / 2),
                new Node(-width / 2, height / 2)};
    for (Node* node : qAsConst(d->nodes))
        addControlNode(node);
    d->edges = RectangleGraph::makeEdges(d->nodes);
}

void RectangleItem::connectNodes(bool on)
{
    disableNodePosChangeSignals(!on);
    disableNodeReleased(!on);
    disableNodeMouseMove(!on);
}

// Takes the extremes of the node positions, so the result is normalised even when a corner was
// dragged past its opposite. Without nodes the old rectangle is kept.
void RectangleItem::recalcRect()
{
    if (d->nodes.isEmpty())
        return;
    QPointF low = d->nodes.first()->position();
    QPointF high = low;
    for (Node* node : qAsConst(d->nodes))
    {
        const QPointF p = node->position();
        low = QPointF(qMin(low.x(), p.x()), qMin(low.y(), p.y()));
        high = QPointF(qMax(high.x(), p.x()), qMax(high.y(), p.y()));
    }
    d->rect = QRectF(low, high);
}

void RectangleItem::makePath()
{
    path() = QPainterPath();
    path().addPolygon(QPolygonF(d->rect));
}

// Takes a rectangle in parent coordinates and rebuilds the nodes around its centre; afterwards
// rect() returns it in local coordinates. The transform is kept.
void RectangleItem::setRect(const QRectF& rect)
{
    connectNodes(false);
    // The map goes first, since its values point to the nodes that release deletes.
    clearMap();
    RectangleGraph::release(d->nodes, d->edges);

    prepareGeometryChange();
    d->rect = rect.normalized();
    setPos(d->rect.center());

    makeNodes(d->rect.width(), d->rect.height());
    arrangeControlNodes();
    showControlNodes(false);
    recalcRect();
    makePath();
    connectNodes(true);
    update();
}

const QRectF& RectangleItem::rect() const
{
    return d->rect;
}

ControlNode* RectangleItem::getCNodeByIndex(unsigned index)
{
    if (index >= unsigned(d->nodes.size()))
        return nullptr;
    return nodeMap().key(d->nodes[int(index)], nullptr);
}

void RectangleItem::posChange(ControlNode* node, const QPointF& newPos)
{
    Node* solverNode = nodeMap().value(node, nullptr);
    if (!solverNode)
        return;
    // The control node's current position is the start of the move. Dragging corner 0 from (-50,
    // -25) to (-60, -30) gives (-10, -5): corner 1 follows by -5 in y, corner 3 by -10 in x.
    FEMethod::process(solverNode, newPos - node->pos());
    disableNodePosChangeSignals(true);
    arrangeControlNodes();
    disableNodePosChangeSignals(false);
    // Has to precede recalcRect, because boundingRect reads the rectangle that is about to change.
    prepareGeometryChange();
    recalcRect();
    makePath();
    update();
}

void RectangleItem::mouseMove(ControlNode* node, const QPointF& scenePos)
{
    if (!(node->mouseButtonState() & 2))
        return;
    const QPointF mouse = mapFromScene(scenePos);
    // QLineF angles grow counter-clockwise and QTransform turns clockwise on screen, hence old
    // minus new. The mouse is in local coordinates, so each event adds just the remaining turn.
    const double turn = QLineF(QPointF(), node->pos()).angle() - QLineF(QPointF(), mouse).angle();
    QTransform t = transform();
    t.rotate(turn);
    setTransform(t);
    update();
}

// Moves the origin back to the middle of the rectangle without moving the picture.
void RectangleItem::recentre()
{
    // Corners (-60, -30) and (50, 25) have their centre at (-5, -2.5). With no translation in the
    // transform, the item moves by that amount and the nodes by (5, 2.5), which cancels out.
    const QPointF centre = (d->nodes[0]->position() + d->nodes[2]->position()) / 2;
    const QPointF origin = mapFromParent(pos());
    setPos(mapToParent(centre));
    for (Node* node : qAsConst(d->nodes))
        node->moveBy(origin - centre);
}

void RectangleItem::nodeIsReleased()
{
    disableNodePosChangeSignals(true);
    recentre();
    arrangeControlNodes();
    prepareGeometryChange();
    recalcRect();
    makePath();
    disableNodePosChangeSignals(false);
}

void RectangleItem::editActivate(bool)
{
    d->editMode = true;
    // While editing, a drag must not move the whole item; slotSelectionChanged restores the flag.
    setFlag(ItemIsMovable, false);
    arrangeControlNodes();
    prepareGeometryChange();
    makePath();
    showControlNodes(true);
}

void RectangleItem::slotSelectionChanged(bool selected)
{
    if (selected || !d->editMode)
        return;
    d->editMode = false;
    setFlag(ItemIsMovable, true);
    disableNodePosChangeSignals(true);
    recentre();
    arrangeControlNodes();
    disableNodePosChangeSignals(false);
    prepareGeometryChange();
    recalcRect();
    makePath();
    showControlNodes(false);
    update();
}

int RectangleItem::geometryItemType() const
{
    return 2;
}

QRectF RectangleItem::boundingRect() const
{
    const double half = pen().widthF() / 2;
    return d->rect.adjusted(-half, -half, half, half);
}

QPainterPath RectangleItem::shape() const
{
    QPainterPathStroker stroker;
    // A pen of width 1 gives a band of width 5 around the outline, which makes a thin line easier
    // to hit. The stroke leaves the interior of a large rectangle out.
    stroker.setWidth(pen().widthF() + 4);
    return stroker.createStroke(path());
}

void RectangleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (paintCustom(painter, option, widget))
        return;
    painter->setPen(pen());
    painter->drawPath(path());
    paintSelection(painter);
}

unsigned RectangleItem::serializedSize() const
{
    return RectangleFormSize;
}

bool RectangleItem::serialize(char* buffer, unsigned size, unsigned offset) const
{
    if (!StoredForm::fits(buffer, size, offset, RectangleFormSize))
        return false;
    StoredForm::Writer writer(buffer + offset);
    writer.putPoint(d->rect.topLeft());
    writer.putPoint(QPointF(d->rect.width(), d->rect.height()));
    writer.putPlacement(*this);
    return true;
}

bool RectangleItem::deserialize(const char* buffer, unsigned size, unsigned offset)
{
    if (!StoredForm::fits(buffer, size, offset, RectangleFormSize))
        return false;
    StoredForm::Reader reader(buffer + offset);
    const QPointF topLeft = reader.readPoint();
    const QPointF extent = reader.readPoint();
    const StoredForm::Placement placement = reader.readPlacement();
    // Checked before setRect, so a form with an infinite or NaN value leaves the item as it was.
    if (!reader.finite())
        return false;
    setRect(QRectF(topLeft.x(), topLeft.y(), extent.x(), extent.y()));
    // Must follow setRect, which moves the item to the rectangle's centre; the stored position
    // then replaces that.
    placement.applyTo(*this);
    update();
    return true;
}

GeometryItem* createRectangleItem()
{
    return new RectangleItem;
}

GeometryItem* cloneRectangleItem(const GeometryItem* item)
{
    return cloneItemOfType<RectangleItem, 2>(item);
}
