/*
 * A scene item drawn as a line through a list of vertices, each a Node paired with a ControlNode
 * through the node map. Vertex insertions run between beginEdit and endEdit, which silence the
 * node signals, then rebuild the outline and repaint. Moving a control node arrives in posChanged,
 * which writes the position to its vertex and recomputes bounds and outline. d->outlineVertices
 * records how much of the outline is still valid, so a change other than appending must reset it
 * to -1. Subclasses reuse buildOutline to close the shape.
 */
#include "PolylineItem.h"

#include "ControlNode.h"
#include "ItemCopy.h"
#include "Node.h"
#include "PolylineItemPrivate.h"
#include "StoredForm.h"

#include "KLLog.h"

#include <QtCore/QLineF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QMenu>

namespace
{
constexpr quint64 PolylineFixedSize = 4 + StoredForm::PlacementSize;
constexpr quint64 PolylineVertexSize = 16;

QRectF spanned(const QPointF& a, const QPointF& b)
{
    // Bounds grow by rectangles spanned between two vertices, because QRectF ignores a zero-size
    // rectangle when uniting; a lone point would be lost.
    return QRectF(a, b).normalized();
}
} // namespace

PolylineItem::PolylineItem() : PolylineItem(static_cast<QGraphicsItem*>(nullptr)) {}

PolylineItem::PolylineItem(QGraphicsItem* parent) : GeometryItem(parent), d(new PolylineItemPrivate)
{
    makeMenu();
    connect(this, &GeometryItem::selectionChanged, this, &PolylineItem::slotSelectionChanged);
}

// Delegating to the default constructor gives the copy its own menu, connection and private data;
// the vertices are copied by position into new Nodes.
PolylineItem::PolylineItem(const PolylineItem& other) : PolylineItem()
{
    setTransform(other.transform());
    takeScenePlacement(other);
    addPoints(other.getPoints());
}

PolylineItem::~PolylineItem()
{
    clear();
}

void PolylineItem::makeMenu()
{
    QAction* edit = menu()->addAction(tr("Edit"));
    connect(edit, &QAction::triggered, this, &PolylineItem::editActivate);
}

// The bracket around vertex insertions: the item stops listening to its nodes,
// and afterwards rebuilds, shows and repaints what changed.
void PolylineItem::beginEdit()
{
    disableNodeMouseMove(true);
    disableNodePosChangedSignals(true);
    prepareGeometryChange();
}

void PolylineItem::endEdit()
{
    makePathIfVisible();
    // insertNewPoint hides each new node, so an item being edited has to show them again.
    if (d->editing)
        showControlNodes(true);
    disableNodePosChangedSignals(false);
    disableNodeMouseMove(false);
    // A null rectangle makes Qt repaint the whole item.
    update(QRectF());
}

ControlNode* PolylineItem::addPoint(const QPointF& p)
{
    beginEdit();
    ControlNode* node = addNewPoint(p);
    endEdit();
    return node;
}

QList<ControlNode*> PolylineItem::addPoints(const QList<QPointF>& points)
{
    QList<ControlNode*> nodes;
    beginEdit();
    for (const QPointF& p : points)
        nodes.append(addNewPoint(p));
    endEdit();
    return nodes;
}

bool PolylineItem::insertBefore(int index, const QPointF& p)
{
    return insertBefore(index, QList<QPointF>{p});
}

bool PolylineItem::insertBefore(int index, const QList<QPointF>& points)
{
    // An index equal to count() is allowed and appends.
    if (index < 0 || index > count())
        return false;
    beginEdit();
    // Inserting X, Y at 1 into A, B gives A, X, Y, B.
    for (int i = 0; i < points.size(); ++i)
        insertNewPoint(index + i, points[i]);
    endEdit();
    return true;
}

ControlNode* PolylineItem::addNewPoint(const QPointF& p)
{
    return insertNewPoint(d->vertices.size(), p);
}

ControlNode* PolylineItem::insertNewPoint(int index, const QPointF& p)
{
    // Appending keeps the built part of the outline valid, whereas an insertion further forward
    // shifts vertices it already covers.
    if (index < d->vertices.size())
        d->outlineVertices = -1;
    auto* vertex = new Node(p);
    d->vertices.insert(index, vertex);

    ControlNode* node = addControlNode(vertex);
    node->hide();
    node->setPos(p);

    // The vertex is already in the list here. For index 0 the partner is therefore vertex 1;
    // vertex 0 would be the new point itself and span nothing.
    if (d->vertices.size() == 1)
        d->bounds = QRectF(p, QSizeF(0, 0));
    else
        d->bounds |= spanned(p, d->vertices[index == 0 ? 1 : 0]->position());
    return node;
}

bool PolylineItem::removePoint(int index)
{
    if (index < 0 || index >= count())
        return false;
    disableNodeMouseMove(true);
    disableNodePosChangedSignals(true);
    Node* vertex = d->vertices[index];
    // The map entry refers to the vertex, so it is taken out before the vertex is deleted. A
    // failure is logged and the removal goes on.
    if (!removeFromMap(vertex))
        KLLog::Error(__DATE__, __TIME__, 317, "src\\polylineitem", QStringLiteral("Remove point error."));
    delete vertex;
    d->vertices.removeAt(index);
    d->outlineVertices = -1;

    prepareGeometryChange();
    calcBoundingRect();
    makePathIfVisible();
    if (d->editing)
        showControlNodes(true);
    disableNodePosChangedSignals(false);
    disableNodeMouseMove(false);
    update(QRectF());
    return true;
}

bool PolylineItem::removePoint(ControlNode* node)
{
    Node* vertex = nodeMap().value(node, nullptr);
    if (!vertex)
        return false;
    const int index = d->vertices.indexOf(vertex);
    return index >= 0 && removePoint(index);
}

void PolylineItem::clear()
{
    disableNodeMouseMove(true);
    disableNodePosChangedSignals(true);
    // Map first, vertices after, since the map still points to them. Node signals remain disabled
    // on return; the next endEdit enables them again.
    clearMap();
    qDeleteAll(d->vertices);
    d->vertices.clear();
    d->editing = false;
    d->bounds = QRectF(0, 0, 0, 0);
    d->outlineVertices = -1;
}

int PolylineItem::count() const
{
    return d->vertices.size();
}

QList<QPointF> PolylineItem::getPoints() const
{
    QList<QPointF> points;
    points.reserve(d->vertices.size());
    for (Node* vertex : qAsConst(d->vertices))
        points.append(vertex->position());
    return points;
}

void PolylineItem::calcBoundingRect()
{
    // This start value is a null rectangle, which uniting replaces, so the origin does not leak
    // into the bounds. Vertices (2, 3) and (5, 7) give a 3 by 4 rectangle at (2, 3).
    d->bounds = QRectF(0, 0, 0, 0);
    for (Node* vertex : qAsConst(d->vertices))
        d->bounds |= spanned(vertex->position(), d->vertices.first()->position());
}

void PolylineItem::makePathIfVisible()
{
    if (isVisible())
        makePath();
}

void PolylineItem::makePath()
{
    buildOutline(false);
}

void PolylineItem::buildOutline(bool closed)
{
    QPainterPath& outline = path();
    const int n = d->vertices.size();
    int next = 0;
    // An outline built from 3 vertices with 2 appended since needs only the lines to vertices 3
    // and 4. Vertices added while the item was hidden are caught up the same way.
    if (!closed && d->outlineVertices >= 1 && d->outlineVertices <= n)
    {
        next = d->outlineVertices;
    }
    else
    {
        outline = QPainterPath();
        if (n == 0)
        {
            d->outlineVertices = 0;
            return;
        }
        outline.moveTo(d->vertices.first()->position());
        next = 1;
    }
    for (int i = next; i < n; ++i)
        outline.lineTo(d->vertices[i]->position());
    if (closed)
        outline.lineTo(d->vertices.first()->position());
    // A closed outline ends in a line back to the first vertex and cannot be extended, so it is
    // marked for a full rebuild.
    d->outlineVertices = closed ? -1 : n;
}

void PolylineItem::editActivate(bool)
{
    d->editing = true;
    setFlag(ItemIsMovable, false);
    makePath();
    showControlNodes(true);
    update(QRectF());
}

void PolylineItem::slotSelectionChanged(bool selected)
{
    if (selected || !d->editing)
        return;
    // Losing the selection ends editing and makes the item movable again, undoing editActivate.
    d->editing = false;
    setFlag(ItemIsMovable, true);
    showControlNodes(false);
    update(QRectF());
}

void PolylineItem::posChanged(ControlNode* node, const QPointF& newPosition)
{
    Node* vertex = nodeMap().value(node, nullptr);
    if (!vertex)
        return;
    vertex->setPosition(newPosition);
    // The vertex count is unchanged, so without this reset buildOutline would keep the line
    // through the old position.
    d->outlineVertices = -1;
    prepareGeometryChange();
    calcBoundingRect();
    makePathIfVisible();
    update(QRectF());
}

double PolylineItem::angle(const QPointF& a, const QPointF& b)
{
    // QLineF measures angles counter-clockwise on screen while QTransform::rotate turns clockwise,
    // hence a minus b. From (10, 0) to (0, 10) this is 0 - 270 = -270, the same turn as +90.
    return QLineF(QPointF(), a).angle() - QLineF(QPointF(), b).angle();
}

void PolylineItem::mouseMove(ControlNode* node, const QPointF& scenePos)
{
    if (!(node->mouseButtonState() & 2))
        return;
    QTransform t = transform();
    const QPointF centre = d->bounds.center();
    // Must be mapped before resetTransform, as it depends on the current transform. Earlier
    // rotation is thereby already taken out, and the angle found is an increment on t.
    const QPointF mouse = mapFromScene(scenePos) - centre;
    const QPointF handle = node->pos() - centre;
    const QPointF mappedCentre = t.map(centre);
    resetTransform();
    t.translate(mappedCentre.x(), mappedCentre.y());
    t.rotate(angle(handle, mouse));
    t.translate(-mappedCentre.x(), -mappedCentre.y());
    setTransform(t);
    update(QRectF());
}

int PolylineItem::geometryItemType() const
{
    return 4;
}

QRectF PolylineItem::boundingRect() const
{
    const double half = pen().widthF() / 2;
    // Half the pen lies outside the vertices: a 10 by 10 box with pen width 2 becomes 12 by 12.
    return d->bounds.adjusted(-half, -half, half, half);
}

QPainterPath PolylineItem::shape() const
{
    QPainterPathStroker stroker;
    // Hits count up to 2 units beyond each side of the drawn line; the area it encloses is not
    // part of the shape.
    stroker.setWidth(pen().widthF() + 4);
    return stroker.createStroke(path());
}

void PolylineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (paintCustom(painter, option, widget))
        return;
    painter->setPen(pen());
    painter->drawPath(path());
    paintSelection(painter);
}

unsigned PolylineItem::serializedSize() const
{
    // Four bytes hold the vertex count. Three vertices take 4 + 48 = 52 bytes plus the placement.
    return unsigned(PolylineFixedSize + PolylineVertexSize * quint64(count()));
}

bool PolylineItem::serialize(char* buffer, unsigned size, unsigned offset) const
{
    if (!StoredForm::fits(buffer, size, offset, serializedSize()))
        return false;
    StoredForm::Writer writer(buffer + offset);
    // The order count, vertices, placement is the one deserialize reads.
    writer.putInt(qint32(count()));
    for (Node* vertex : qAsConst(d->vertices))
        writer.putPoint(vertex->position());
    writer.putPlacement(*this);
    return true;
}

bool PolylineItem::deserialize(const char* buffer, unsigned size, unsigned offset)
{
    if (!buffer || offset >= size || !StoredForm::fits(buffer, size, offset, 4))
        return false;
    StoredForm::Reader reader(buffer + offset);
    const qint32 n = reader.readInt();
    // A negative count would turn into a huge unsigned one, so it is refused first. The 64-bit
    // product cannot wrap for any qint32 count, and the size is checked before memory is reserved.
    if (n < 0 || !StoredForm::fits(buffer, size, offset, PolylineFixedSize + PolylineVertexSize * quint64(n)))
        return false;
    QList<QPointF> points;
    points.reserve(n);
    for (qint32 i = 0; i < n; ++i)
        points.append(reader.readPoint());
    const StoredForm::Placement placement = reader.readPlacement();
    // Everything is read and checked before clear(), so a refused buffer leaves the item as it
    // was.
    if (!reader.finite())
        return false;
    clear();
    addPoints(points);
    placement.applyTo(*this);
    update(QRectF());
    return true;
}

GeometryItem* createPolylineItem()
{
    return new PolylineItem;
}

GeometryItem* clonePolylineItem(const GeometryItem* item)
{
    // The cast alone would also accept a PolygonItem, which derives from this class, so the type
    // id 4 has to tell them apart.
    return cloneItemOfType<PolylineItem, 4>(item);
}
