/*
 * Combines geometry items into one whose outline results from applying each member's operation in
 * list order. Members become children of the group, are normally hidden, and are deleted with it.
 * Changes go through addMember and takeOut, after which rectangle, corner nodes and path must be
 * brought up to date. An edit state switches between normal use, editing the members and turning
 * the group by its corner nodes. The stored form nests: each member writes itself into a record,
 * and reading recreates it through ItemFactory and addItem.
 */
#include "GeometryGroupItem.h"

#include "ControlNode.h"
#include "GeometryGroupItemPrivate.h"
#include "ItemCopy.h"
#include "Node.h"
#include "RectangleGraph.h"
#include "ScenePlacement.h"
#include "StoredForm.h"

#include <QtCore/QLineF>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

namespace
{
// The member count takes 4 bytes, followed by the group's placement.
constexpr quint64 GroupHeaderSize = 4 + StoredForm::PlacementSize;
// Three 32-bit integers: operation, type number and length of the member's data.
constexpr quint64 GroupRecordHeaderSize = 12;
// Deeper nesting is refused: reading recurses once per level.
constexpr int MaxNesting = 64;
// Kept outside the object because each nested group is a separate object whose deserialize is
// entered from the outer group's readMembers.
thread_local int readingDepth = 0;

// Tied to the scope, so every return from deserialize restores the depth.
struct DepthGuard
{
    DepthGuard() { ++readingDepth; }
    ~DepthGuard() { --readingDepth; }
};
} // namespace

GeometryGroupItem::GeometryGroupItem() : GeometryGroupItem(static_cast<QGraphicsItem*>(nullptr)) {}

GeometryGroupItem::GeometryGroupItem(QGraphicsItem* parent) : GeometryItem(parent), d(new GeometryGroupItemPrivate)
{
    build();
    connect(this, &GeometryItem::selectionChanged, this, &GeometryGroupItem::slotSelectionChanged);
    disableNodeReleased(false);
}

GeometryGroupItem::GeometryGroupItem(const GeometryGroupItem& source)
    : GeometryItem(nullptr), d(new GeometryGroupItemPrivate)
{
    build();
    setTransform(source.transform());
    takeScenePlacement(source);
    connect(this, &GeometryItem::selectionChanged, this, &GeometryGroupItem::slotSelectionChanged);
    // The group already has its placement here, which matters because adding works out a
    // transformation from item to group coordinates. A member for which the factory returns null
    // is left out of the copy.
    for (GeometryItem* member : qAsConst(source.d->members))
    {
        if (GeometryItem* copy = ItemCopyFactory.Clone(member))
            addItem(copy, source.d->operations.value(member));
    }
    disableNodeReleased(false);
}

GeometryGroupItem::~GeometryGroupItem()
{
    // clear() ends in refresh(), which still positions the corner nodes, so they must be released
    // after it.
    clear();
    RectangleGraph::release(d->nodes, d->edges);
}

// What both the plain and the copy construction make: menu, path, corner nodes.
void GeometryGroupItem::build()
{
    QAction* editObjects = menu()->addAction(tr("Edit objects"));
    connect(editObjects, &QAction::triggered, this, &GeometryGroupItem::editObjectsActivate);
    QAction* editGroup = menu()->addAction(tr("Edit group"));
    connect(editGroup, &QAction::triggered, this, &GeometryGroupItem::editGroupActivate);
    makePath();
    for (int i = 0; i < 4; ++i)
    {
        auto* node = new Node(0, 0);
        d->nodes.append(node);
        // Dragging a corner is meant to turn the group, so Qt's own moving of the node is switched
        // off.
        addControlNode(node)->setDefualtMoveEventProcess(false);
    }
    d->edges = RectangleGraph::makeEdges(d->nodes);
    showControlNodes(false);
}

bool GeometryGroupItem::addMember(GeometryItem* item, Operation operation)
{
    // An ancestor taken in as a child would close a loop in the item tree. A refused item is left
    // untouched.
    if (!item || item == this || d->members.contains(item) || item->isAncestorOf(this))
        return false;
    d->members.append(item);
    d->operations.insert(item, operation);
    if (!ScenePlacement::reparent(*item, this))
    {
        qWarning("GeometryGroupItem::addItem: could not find a valid transformation from item to group coordinates");
        return true;
    }
    item->hide();
    connect(item, &GeometryItem::selectionChanged, this, &GeometryGroupItem::slotSelectionChildChanged);
    return true;
}

// After a change of members: geometry, rectangle, nodes, then the path (merged
// with one new member, or rebuilt without one), and a repaint.
void GeometryGroupItem::refresh(GeometryItem* merged)
{
    prepareGeometryChange();
    // The order counts: placeNodes() reads the rectangle that recalcRect() has just stored.
    recalcRect();
    placeNodes();
    // An appended member can be merged, since its operation applies to the path built so far; a
    // removal needs all remaining operations replayed.
    if (merged)
        mergePath(merged);
    else
        makePath();
    update();
}

void GeometryGroupItem::addItem(GeometryItem* item, GeometryGroupItem::Operation operation)
{
    if (addMember(item, operation))
        refresh(item);
}

void GeometryGroupItem::addItems(const QList<GeometryGroupItem::ItemDesc>& items)
{
    prepareGeometryChange();
    // Refused entries are skipped, and the rectangle and nodes are computed once for the whole
    // batch.
    for (const ItemDesc& desc : items)
    {
        if (addMember(desc.item, desc.operation))
            mergePath(desc.item);
    }
    recalcRect();
    placeNodes();
    update();
}

// Leaves rectangle and path stale, so the caller must refresh. The item is handed to the group's
// own parent, not deleted.
void GeometryGroupItem::takeOut(GeometryItem* item)
{
    ScenePlacement::reparent(*item, parentItem());
    d->members.removeOne(item);
    d->operations.remove(item);
    item->show();
    disconnect(item, &GeometryItem::selectionChanged, this, &GeometryGroupItem::slotSelectionChildChanged);
    // The signal is already disconnected, so the count of a selected member is lowered by hand.
    if (item->isSelected())
        --d->selectedMembers;
}

void GeometryGroupItem::removeItem(GeometryItem* item)
{
    if (!item || !d->members.contains(item))
        return;
    takeOut(item);
    refresh(nullptr);
}

QList<GeometryGroupItem::ItemDesc> GeometryGroupItem::replace(GeometryItem* item)
{
    // A separate list, because takeOut() changes the members during the loop. It keeps order and
    // operations, so it can later be given to addItems().
    const QList<ItemDesc> former = itemsDesc();
    for (const ItemDesc& desc : former)
        takeOut(desc.item);
    // The list is empty now, so this resets the path; otherwise refresh(item) would merge the new
    // member into the former outline.
    makePath();
    if (addMember(item, Add))
        refresh(item);
    else
        refresh(nullptr);
    return former;
}

QList<GeometryGroupItem::ItemDesc> GeometryGroupItem::itemsDesc()
{
    QList<ItemDesc> descs;
    for (GeometryItem* member : qAsConst(d->members))
        descs.append(ItemDesc{member, d->operations.value(member)});
    return descs;
}

void GeometryGroupItem::clear()
{
    disableNodeReleased(true);
    // The loop runs on a copy with the group's own lists already empty, so code triggered by a
    // deletion cannot reach a dying member through them.
    const QList<GeometryItem*> members = d->members;
    d->members.clear();
    d->operations.clear();
    d->selectedMembers = 0;
    for (GeometryItem* member : members)
    {
        member->setParentItem(nullptr);
        member->setParent(nullptr);
        disconnect(member, &GeometryItem::selectionChanged, this, &GeometryGroupItem::slotSelectionChildChanged);
        delete member;
    }
    refresh(nullptr);
}

int GeometryGroupItem::selectedChilds()
{
    int selected = 0;
    // Looks at all graphics children, not just at the members.
    for (QGraphicsItem* child : childItems())
    {
        if (child->isSelected())
            ++selected;
    }
    return selected;
}

void GeometryGroupItem::mergePath(GeometryItem* member)
{
    // Transform first, then position, as Qt maps an item to its parent: with a scale of 2 and
    // position (10, 0), the point (3, 0) goes to (6, 0) and then (16, 0).
    const QPainterPath mapped = member->transform().map(member->geometryPath()).translated(member->pos());
    QPainterPath& groupPath = path();
    // Add keeps both outlines with their crossings, while the others compute a new one. The path
    // starts empty, so Intersect or Subtract on the first member yields nothing.
    switch (d->operations.value(member))
    {
    case Add:
        groupPath.addPath(mapped);
        break;
    case Unite:
        groupPath = groupPath.united(mapped);
        break;
    case Intersect:
        groupPath = groupPath.intersected(mapped);
        break;
    case Subtract:
        groupPath = groupPath.subtracted(mapped);
        break;
    }
}

void GeometryGroupItem::makePath()
{
    path() = QPainterPath();
    // Members draw themselves while they are edited, so the group's path stays empty.
    if (d->editState == GeometryGroupItemPrivate::EditingMembers)
        return;
    for (GeometryItem* member : qAsConst(d->members))
        mergePath(member);
}

void GeometryGroupItem::recalcRect()
{
    // Subtracted members count too, so the rectangle can be larger than the visible outline;
    // without members it stays null.
    QRectF rect;
    for (GeometryItem* member : qAsConst(d->members))
        rect |= member->transform().mapRect(member->boundingRect()).translated(member->pos());
    d->groupRect = rect;
}

void GeometryGroupItem::placeNodes()
{
    const QRectF bounds = boundingRect();
    d->nodes[0]->setPosition(bounds.topLeft());
    d->nodes[1]->setPosition(bounds.topRight());
    d->nodes[2]->setPosition(bounds.bottomRight());
    d->nodes[3]->setPosition(bounds.bottomLeft());
}

void GeometryGroupItem::editObjectsActivate(bool)
{
    if (!isSelected() || d->editState != GeometryGroupItemPrivate::Normal)
        return;
    d->editState = GeometryGroupItemPrivate::EditingMembers;
    // Members must be shown first, since Qt does not select an invisible item.
    for (GeometryItem* member : qAsConst(d->members))
        member->show();
    // Selected before the group is deselected, so the count of selected members starts above 0;
    // editing ends when it returns to 0.
    if (!d->members.isEmpty())
        d->members.first()->setSelected(true);
    setSelected(false);
    prepareGeometryChange();
    makePath();
    update();
}

void GeometryGroupItem::slotSelectionChildChanged(bool selected)
{
    // A nested group that loses its selection because its own members are being edited still has a
    // selected child, so it is not counted as deselected yet.
    auto* group = qobject_cast<GeometryGroupItem*>(sender());
    if (!group || group->selectedChilds() == 0)
        d->selectedMembers += selected ? 1 : -1;
    if (d->selectedMembers != 0 || d->editState == GeometryGroupItemPrivate::Normal)
        return;
    // Must precede refresh(), because makePath() leaves the outline empty while members are
    // edited.
    d->editState = GeometryGroupItemPrivate::Normal;
    for (GeometryItem* member : qAsConst(d->members))
        member->hide();
    refresh(nullptr);
    // Lets an outer group that is editing this one make up for the deselection it did not count
    // earlier.
    emit selectionChanged(false);
}

void GeometryGroupItem::editGroupActivate(bool)
{
    if (!isSelected() || d->editState != GeometryGroupItemPrivate::Normal)
        return;
    d->editState = GeometryGroupItemPrivate::EditingGroup;
    // The group stays put while its corners are in use; slotSelectionChanged() makes it movable
    // again on deselection.
    setFlag(ItemIsMovable, false);
    placeNodes();
    arrangeControlNodes();
    showControlNodes(true);
    update();
    disableNodeMouseMove(false);
}

void GeometryGroupItem::slotSelectionChanged(bool selected)
{
    if (selected || d->editState != GeometryGroupItemPrivate::EditingGroup)
        return;
    d->editState = GeometryGroupItemPrivate::Normal;
    setFlag(ItemIsMovable, true);
    showControlNodes(false);
    update();
}

void GeometryGroupItem::mouseMove(ControlNode* node, const QPointF& scenePos)
{
    if (!(node->mouseButtonState() & 2))
        return;
    const QPointF centre = d->groupRect.center();
    const QPointF mouse = mapFromScene(scenePos);
    // QLineF angles grow counter-clockwise but rotate() turns clockwise on screen, hence old minus
    // new. From (10, 0) to (0, 10) about the centre the angles are 0 and 270, and the turn of -270
    // equals 90 clockwise.
    const double turn =
        QLineF(QPointF(), node->pos() - centre).angle() - QLineF(QPointF(), mouse - centre).angle();
    const QTransform old = transform();
    const QPointF r = old.map(centre);
    QTransform t = old;
    t.translate(r.x(), r.y());
    t.rotate(turn);
    t.translate(-r.x(), -r.y());
    setTransform(t);
    update();
}

void GeometryGroupItem::nodeIsReleased() {}

int GeometryGroupItem::geometryItemType() const
{
    // The same number is the template argument in cloneGroupItem(), so the two must agree.
    return 1;
}

QRectF GeometryGroupItem::boundingRect() const
{
    const double half = pen().widthF() / 2;
    return d->groupRect.adjusted(-half, -half, half, half);
}

QPainterPath GeometryGroupItem::shape() const
{
    QPainterPath hit;
    // The whole rectangle can be clicked, including gaps cut out of the outline.
    hit.addRect(d->groupRect);
    return hit;
}

void GeometryGroupItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (d->editState == GeometryGroupItemPrivate::EditingMembers)
        return;
    // A custom painter that reports true replaces the default look, selection tint included.
    if (paintCustom(painter, option, widget))
        return;
    painter->drawPath(path());
    if (isSelected())
        painter->fillRect(d->groupRect, QColor(0, 0, 128, 128));
}

unsigned GeometryGroupItem::serializedSize() const
{
    unsigned size = unsigned(GroupHeaderSize);
    // A polyline of three vertices, for example, adds 12 + 92 + 48 = 152 bytes.
    for (GeometryItem* member : qAsConst(d->members))
        size += unsigned(GroupRecordHeaderSize) + member->serializedSize();
    return size;
}

bool GeometryGroupItem::serialize(char* buffer, unsigned size, unsigned offset) const
{
    if (!StoredForm::fits(buffer, size, offset, serializedSize()))
        return false;
    char* at = buffer + offset;
    StoredForm::Writer header(at);
    header.putInt(qint32(d->members.size()));
    header.putPlacement(*this);
    at += GroupHeaderSize;
    for (GeometryItem* member : qAsConst(d->members))
    {
        const unsigned length = member->serializedSize();
        StoredForm::Writer record(at);
        record.putInt(qint32(d->operations.value(member)));
        record.putInt(qint32(member->geometryType()));
        record.putInt(qint32(length));
        // The member gets a window of exactly its own length. If it fails, the records before it
        // remain in the buffer.
        if (!member->serialize(at + GroupRecordHeaderSize, length, 0))
            return false;
        at += GroupRecordHeaderSize + length;
    }
    return true;
}

bool GeometryGroupItem::deserialize(const char* buffer, unsigned size, unsigned offset)
{
    if (!StoredForm::fits(buffer, size, offset, GroupHeaderSize))
        return false;
    StoredForm::Reader header(buffer + offset);
    const qint32 count = header.readInt();
    const StoredForm::Placement placement = header.readPlacement();
    // Checked before clear(), so a bad header leaves the group as it was, whereas a later failure
    // leaves it empty.
    if (!header.finite())
        return false;

    clear();
    setTransform(QTransform());
    const DepthGuard depth;
    // With the guard counting this call, 64 levels pass and the 65th is refused; the failure
    // climbs through every outer readMembers().
    if (readingDepth > MaxNesting || !readMembers(buffer, size, quint64(offset) + GroupHeaderSize, count))
    {
        clear();
        return false;
    }
    // Applied last, so the stored placement carries the finished group with its members.
    placement.applyTo(*this);
    return true;
}

// Reads count member records from byte at on; false for a record that is
// refused, negative or runs past size (the caller then drops what was read).
bool GeometryGroupItem::readMembers(const char* buffer, quint64 size, quint64 at, qint32 count)
{
    if (count < 0)
        return false;
    for (qint32 i = 0; i < count; ++i)
    {
        if (!StoredForm::fits(buffer, size, at, GroupRecordHeaderSize))
            return false;
        StoredForm::Reader record(buffer + at);
        const qint32 operation = record.readInt();
        const qint32 typeId = record.readInt();
        const qint32 length = record.readInt();
        // The sign is tested before the conversion, which would turn -1 into a huge unsigned
        // length.
        if (length < 0 || !StoredForm::fits(buffer, size, at + GroupRecordHeaderSize, quint64(length)))
            return false;
        // An unknown type number is no error: the record is skipped by its length and reading goes
        // on.
        if (GeometryItem* member = ItemFactory.Create(typeId))
        {
            if (!member->deserialize(buffer + at + GroupRecordHeaderSize, unsigned(length), 0))
            {
                // Not yet a member, so clear() would not delete it.
                delete member;
                return false;
            }
            addItem(member, Operation(operation));
        }
        at += GroupRecordHeaderSize + quint64(length);
    }
    return true;
}

GeometryItem* createGroupItem()
{
    return new GeometryGroupItem;
}

GeometryItem* cloneGroupItem(const GeometryItem* item)
{
    return cloneItemOfType<GeometryGroupItem, 1>(item);
}
