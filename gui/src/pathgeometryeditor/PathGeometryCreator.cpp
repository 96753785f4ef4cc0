/*
 * Builds a path point by point and lets the user drag the guides of one current point. The points,
 * each a centre with an in-guide and an out-guide, are the master data in item coordinates;
 * UpdatePath derives from them the element list that GetPath returns. MakeMap creates the
 * on-screen nodes for the current point and ReleaseMap removes them, so a change of current point
 * runs them as a pair. A node drag enters through the scene event filter, and NodeChangePosition
 * writes it to the points, the nodes and the element list. SnapToDirection also serves guide drags
 * elsewhere.
 */
#include "PathGeometryCreator.h"

#include "ControlNode.h"
#include "KLLog.h"
#include "private/PathGeometryCreatorPrivate.h"
#include "private/PathGeometryPoints.h"

#include <QtCore/QLineF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace
{
const char* const creatorLogPath = "src\\PathGeometryCreator";

void CreatorIndexError()
{
    KL_LOG_ERROR(creatorLogPath, QStringLiteral("Index out of range."));
}
} // namespace

// Angles run counter-clockwise from the right while y grows downwards, so 90 degrees is (0,-1).
// Angles above 180 become negative: 300 turns into -60 and gives (1,1), down and to the right.
// Diagonal results are not of unit length, so a caller has to allow for that, as ProjectOnLine
// does.
QPointF SnapToDirection(const QPointF& from, const QPointF& to)
{
    double a = QLineF(from, to).angle();
    if (a > 180.0)
        a -= 360.0;
    if (a >= 0.0)
    {
        if (a < 22.5)
            return QPointF(1, 0);
        if (a < 67.5)
            return QPointF(1, -1);
        if (a < 112.5)
            return QPointF(0, -1);
        if (a < 147.5)
            return QPointF(-1, -1);
        return QPointF(-1, 0);
    }
    if (a > -22.5)
        return QPointF(1, 0);
    if (a > -67.5)
        return QPointF(1, 1);
    if (a > -112.5)
        return QPointF(0, 1);
    if (a > -147.5)
        return QPointF(-1, 1);
    return QPointF(-1, 0);
}

PathGeometryCreator::PathGeometryCreator()
    : d(new PathGeometryCreatorPrivate)
{
}

// The nodes are child items and go with the creator.
PathGeometryCreator::~PathGeometryCreator() = default;

void PathGeometryCreator::AddPoint(const QPointF& scenePos)
{
    const QPointF position = mapFromScene(scenePos);
    // All three positions coincide in a new point, which UpdatePath reads as a point without
    // guides.
    d->points.append({position, position, position});
    // A point placed on the first one closes the contour and takes over its exact centre and
    // guides. The size includes the new point, so this needs two earlier ones: after A and B, a
    // click on A closes the path, but a second click straight after A does not.
    if (d->points.size() > 2 && PathPointsEqual(position, d->points.first().center))
        d->points.last() = d->points.first();
    UpdatePath();
}

// Guides that the last point had are dropped: it gets either the first point's guides or none.
void PathGeometryCreator::MoveLastPoint(const QPointF& scenePos)
{
    if (d->points.isEmpty())
        return;
    const QPointF position = mapFromScene(scenePos);
    if (PathPointsEqual(position, d->points.first().center))
        d->points.last() = d->points.first();
    else
        d->points.last() = {position, position, position};
    UpdatePath();
}

void PathGeometryCreator::MovePoint(int index, const QPointF& scenePos)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return;
    }
    PathGeometryCreatorPrivate::Point& point = d->points[index];
    // Shifting the guides by the same offset keeps the curve's shape at this point.
    const QPointF offset = mapFromScene(scenePos) - point.center;
    point.center += offset;
    point.in += offset;
    point.out += offset;
    UpdatePath();
}

void PathGeometryCreator::RemoveLastPoint()
{
    if (d->points.isEmpty())
        return;
    // Compared before the removal, while size() - 1 is still the index of the point that is about
    // to go.
    if (d->current == d->points.size() - 1)
        ReleaseMap();
    d->points.removeLast();
    UpdatePath();
}

// An index out of range is ignored without a log entry, unlike in MovePoint. Removing an earlier
// point lowers the current index so that it still means the same point: with 3 current, removing 1
// makes it 2. Removing the current point leaves none current.
void PathGeometryCreator::RemovePoint(int index)
{
    if (!d->IsValid(index))
        return;
    d->points.remove(index);
    if (index == d->current)
    {
        ReleaseMap();
        d->current = -1;
    }
    else if (index < d->current)
    {
        --d->current;
    }
    UpdatePath();
}

// Collapses the guide onto the centre and returns its old position in item coordinates, the form
// that RestoreInGuide takes back. The element list is not rebuilt, so GetPath shows the change
// after InvalidatePath or the next edit that calls UpdatePath. A bad index is logged and gives
// (0,0), which a real guide could also have.
QPointF PathGeometryCreator::RemoveInGuide(int index)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return QPointF();
    }
    PathGeometryCreatorPrivate::Point& point = d->points[index];
    const QPointF guide = point.in;
    point.in = point.center;
    return guide;
}

QPointF PathGeometryCreator::RemoveOutGuide(int index)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return QPointF();
    }
    PathGeometryCreatorPrivate::Point& point = d->points[index];
    const QPointF guide = point.out;
    point.out = point.center;
    return guide;
}

// Mirrors the out-guide through the centre: with the centre at (5,5) and the out-guide at (8,5),
// the in-guide goes to (2,5). If the out-guide is collapsed, the in-guide ends up on the centre
// too.
void PathGeometryCreator::RestoreInGuide(int index)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return;
    }
    PathGeometryCreatorPrivate::Point& point = d->points[index];
    point.in = 2 * point.center - point.out;
}

void PathGeometryCreator::RestoreOutGuide(int index)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return;
    }
    PathGeometryCreatorPrivate::Point& point = d->points[index];
    point.out = 2 * point.center - point.in;
}

void PathGeometryCreator::RestoreInGuide(int index, const QPointF& guide)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return;
    }
    d->points[index].in = guide;
}

void PathGeometryCreator::RestoreOutGuide(int index, const QPointF& guide)
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return;
    }
    d->points[index].out = guide;
}

// Brings the element list up to date after the guide methods, which change points without
// rebuilding it.
void PathGeometryCreator::InvalidatePath()
{
    UpdatePath();
}

int PathGeometryCreator::GetPointCount() const
{
    return d->points.size();
}

QPointF PathGeometryCreator::GetPointAt(int index) const
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return QPointF();
    }
    return mapToScene(d->points.at(index).center);
}

QPointF PathGeometryCreator::GetInGuidPoint(int index) const
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return QPointF();
    }
    return mapToScene(d->points.at(index).in);
}

QPointF PathGeometryCreator::GetOutGuidPoint(int index) const
{
    if (!d->IsValid(index))
    {
        CreatorIndexError();
        return QPointF();
    }
    return mapToScene(d->points.at(index).out);
}

// The reference is to the list that UpdatePath clears and refills, so a caller that needs an
// unchanging path has to copy it.
const QList<KLPathElement>& PathGeometryCreator::GetPath() const
{
    return d->path;
}

void PathGeometryCreator::MakeFromPath(const QList<KLPathElement>& path)
{
    ReleaseMap();
    d->points.clear();
    d->current = -1;
    for (const KLPathElement& element : path)
    {
        d->points.append(
            {mapFromScene(element.GetCenterPoint()), mapFromScene(element.GetInPoint()), mapFromScene(element.GetOutPoint())});
    }
    // The last point becomes current. An empty path gives -1, for which MakeMap creates no nodes.
    d->current = d->points.size() - 1;
    MakeMap();
}

void PathGeometryCreator::SetCurrentEditNodeIndex(int index)
{
    if (index == d->current)
        return;
    d->current = index;
    // The old nodes have to go first, because MakeMap overwrites the pointers and would leave them
    // visible with nothing referring to them. An index out of range just clears the nodes.
    ReleaseMap();
    MakeMap();
}

int PathGeometryCreator::GetCurrentEditNodeIndex() const
{
    return d->current;
}

// Dividing by the squared length lets the direction have any length but zero. For point (4,1),
// direction (1,1) and a line through (0,0), t is 5 / 2 = 2.5 and the result is (2.5,2.5).
QPointF PathGeometryCreator::ProjectOnLine(const QPointF& point, const QPointF& direction, const QPointF& linePoint)
{
    const double length = QPointF::dotProduct(direction, direction);
    if (length == 0.0)
    {
        KL_LOG_ERROR(creatorLogPath, QStringLiteral("Arithmetic error."));
        return linePoint;
    }
    const double t = QPointF::dotProduct(point - linePoint, direction) / length;
    return linePoint + t * direction;
}

QRectF PathGeometryCreator::boundingRect() const
{
    // The three main nodes exist together or not at all. The two previous ones are optional, since
    // the first point has no predecessor.
    if (!d->centerNode || !d->inNode || !d->outNode)
        return QRectF();
    QPolygonF positions;
    positions << d->centerNode->pos() << d->inNode->pos() << d->outNode->pos();
    if (d->previousOutNode)
        positions << d->previousOutNode->pos();
    if (d->previousCenterNode)
        positions << d->previousCenterNode->pos();
    return positions.boundingRect();
}

void PathGeometryCreator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    QPen pen(Qt::black, 0, Qt::SolidLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    if (d->previousOutNode && d->previousCenterNode)
        painter->drawLine(d->previousOutNode->pos(), d->previousCenterNode->pos());
    if (d->centerNode)
    {
        if (d->outNode)
            painter->drawLine(d->centerNode->pos(), d->outNode->pos());
        if (d->inNode)
            painter->drawLine(d->centerNode->pos(), d->inNode->pos());
    }
    painter->restore();
}

bool PathGeometryCreator::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    // The type test makes the cast below valid. A button test is not needed, as an item gets mouse
    // moves only while it holds the mouse grab; returning true stops the node from moving itself
    // as well.
    if (event->type() == QEvent::GraphicsSceneMouseMove && watched->type() == ControlNode::Type)
    {
        NodeChangePosition(static_cast<ControlNode*>(watched), static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        return true;
    }
    return QGraphicsItem::sceneEventFilter(watched, event);
}

// Only the two guides can be dragged. A move of the centre node changes no position, yet it is
// consumed and PathChanged is still sent.
bool PathGeometryCreator::NodeChangePosition(ControlNode* node, QPointF position)
{
    if (!d->IsValid(d->current))
        return true;
    PathGeometryCreatorPrivate::Point& point = d->points[d->current];
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
    {
        // The snap starts where the guide was before this move.
        if (node == d->outNode && position != point.out)
            position = ProjectOnLine(position, GetLineDirectionForShiftModifier(point.out, position), point.out);
        else if (node == d->inNode && position != point.in)
            position = ProjectOnLine(position, GetLineDirectionForShiftModifier(point.in, position), point.in);
    }
    prepareGeometryChange();
    const bool alt = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    if (node == d->inNode)
    {
        point.in = position;
        d->inNode->setPos(position);
        // Without Alt the opposite guide becomes an exact mirror image, length included, where
        // PathElement keeps that guide's own length. With the centre at (10,10), an in-guide at
        // (6,10) puts the out-guide at (14,10). With Alt it stays where it is.
        if (!alt)
        {
            point.out = 2 * point.center - position;
            d->outNode->setPos(point.out);
        }
    }
    else if (node == d->outNode)
    {
        point.out = position;
        d->outNode->setPos(position);
        if (!alt)
        {
            point.in = 2 * point.center - position;
            d->inNode->setPos(point.in);
        }
    }
    UpdatePath();
    update();
    emit PathChanged();
    return true;
}

QPointF PathGeometryCreator::GetLineDirectionForShiftModifier(const QPointF& from, const QPointF& to) const
{
    return SnapToDirection(from, to);
}

// Rebuilds the whole list, so element i always belongs to point i. The type depends on the
// position and on the point's own guides: three points of which only the second has guides become
// StartPoint, CurvePoint, LinePoint. The nodes on screen are not touched.
void PathGeometryCreator::UpdatePath()
{
    d->path.clear();
    for (int i = 0; i < d->points.size(); ++i)
    {
        const PathGeometryCreatorPrivate::Point& point = d->points.at(i);
        const bool plain = PathPointsEqual(point.in, point.out) && PathPointsEqual(point.in, point.center);
        KLPathElement::ElementType type;
        if (i == 0)
            type = plain ? KLPathElement::StartPoint : KLPathElement::CurveStartPoint;
        else
            type = plain ? KLPathElement::LinePoint : KLPathElement::CurvePoint;
        d->path.append(KLPathElement(point.center, point.in, point.out, type, false));
    }
}

// Expects that ReleaseMap has removed any earlier nodes. The two nodes of the previous point get
// no event filter, so their events never reach NodeChangePosition.
void PathGeometryCreator::MakeMap()
{
    if (!d->IsValid(d->current))
        return;
    prepareGeometryChange();
    if (d->current > 0)
    {
        // These two only show where the previous segment leaves.
        const PathGeometryCreatorPrivate::Point& previous = d->points.at(d->current - 1);
        d->previousCenterNode = new ControlNode(this);
        d->previousCenterNode->setPos(previous.center);
        d->previousCenterNode->setFlag(ItemIsMovable, false);
        d->previousOutNode = new ControlNode(this);
        d->previousOutNode->setPos(previous.out);
        d->previousOutNode->setFlag(ItemIsMovable, false);
    }
    const PathGeometryCreatorPrivate::Point& point = d->points.at(d->current);
    d->centerNode = new ControlNode(this);
    d->centerNode->setPos(point.center);
    d->inNode = new ControlNode(this);
    d->inNode->setPos(point.in);
    d->outNode = new ControlNode(this);
    d->outNode->setPos(point.out);
    // Where the three nodes of a fresh point coincide, a drag picks up the
    // out-guide.
    d->outNode->setZValue(10);
    if (scene())
    {
        d->centerNode->installSceneEventFilter(this);
        d->inNode->installSceneEventFilter(this);
        d->outNode->installSceneEventFilter(this);
    }
    update();
}

void PathGeometryCreator::ReleaseMap()
{
    // Measured first, because boundingRect is empty once the pointers are cleared and the old
    // lines still have to be erased.
    const QRectF old = boundingRect();
    prepareGeometryChange();
    for (ControlNode** node :
         {&d->centerNode, &d->inNode, &d->outNode, &d->previousCenterNode, &d->previousOutNode})
    {
        // Deletion waits for the event loop, which lets a node finish an event it is handling;
        // hiding it removes it from view at once. With the pointer cleared, paint and boundingRect
        // no longer use the node.
        if (*node)
        {
            (*node)->hide();
            (*node)->deleteLater();
            *node = nullptr;
        }
    }
    if (!old.isEmpty() && scene())
        scene()->update(mapRectToScene(old));
}
