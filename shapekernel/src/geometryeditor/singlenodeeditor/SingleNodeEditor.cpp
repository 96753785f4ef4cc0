/*
 * Edits a path of cubic segments one point at a time, showing nodes for the current point and its
 * handles. Point k lies at element 3k, its incoming handle at 3k-1 and its outgoing one at 3k+1;
 * the index arithmetic here rests on that layout. Choosing a point releases the old nodes and
 * makes new ones, and a moved node comes back through nodePositionChanged, which updates the path,
 * carries or mirrors the handles and emits PathChanged. When first and last point coincide and one
 * of them is current, both ends are treated as one joint.
 */
#include "SingleNodeEditor.h"

#include "ControlNode.h"
#include "PathElements.h"
#include "SingleNodeEditorPrivate.h"

#include "KLLog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <cmath>

using PathElements::at;
using PathElements::is;

namespace
{
const char* const SingleNodeLogSource = "src\\geometryeditor\\singlenodeeditor";

bool samePoint(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

QPointF reflected(const QPointF& anchor, const QPointF& p)
{
    // Point reflection through the anchor: anchor (10, 10) and p (13, 14) give (7, 6).
    return 2 * anchor - p;
}
} // namespace

SingleNodeEditor::SingleNodeEditor()
    : QGraphicsObject(nullptr),
      d(new SingleNodeEditorPrivate(this, [this](ControlNode* node) {
          return connect(node, &ControlNode::positionChanged, this, &SingleNodeEditor::nodePositionChanged);
      }))
{
    setFlag(ItemIsMovable, false);
}

SingleNodeEditor::~SingleNodeEditor()
{
    releaseMap();
}

Qt::KeyboardModifiers SingleNodeEditor::keyboardModifiers() const
{
    return QGuiApplication::keyboardModifiers();
}

void SingleNodeEditor::addPoint(const QPointF& scenePoint)
{
    const QPointF q = mapFromScene(scenePoint);
    // The first point is a bare move. A later one adds a cubic with its first handle on the
    // previous point and its second on the new point, so the segment starts out straight.
    if (d->path.elementCount() == 0)
        d->path.moveTo(q);
    else
        d->path.cubicTo(at(d->path, d->path.elementCount() - 1), q, q);
    ++d->pointCount;
}

void SingleNodeEditor::moveLastPoint(const QPointF& scenePoint)
{
    const int n = d->path.elementCount();
    if (n == 0)
        return;
    const QPointF q = mapFromScene(scenePoint);
    // Read before the element is overwritten, because the test below asks where the point was, not
    // where it goes.
    const QPointF old = at(d->path, n - 1);
    const bool wasCurve = is(d->path, n - 1, QPainterPath::CurveToDataElement);
    d->path.setElementPositionAt(n - 1, q.x(), q.y());
    if (!wasCurve)
        return;
    // The incoming handle follows the point, unless the point was placed on the
    // first one: then it mirrors the first point's outgoing handle.
    QPointF handle = q;
    if (samePoint(old, at(d->path, 0)) && d->pointCount > 2)
        handle = reflected(at(d->path, 0), at(d->path, 1));
    if (n - 2 >= 0 && is(d->path, n - 2, QPainterPath::CurveToDataElement))
        d->path.setElementPositionAt(n - 2, handle.x(), handle.y());
}

void SingleNodeEditor::removeLastPoint()
{
    if (d->pointCount <= 0)
        return;
    // The editor counts a whole cubic as one node, so the point number can be passed on without
    // multiplying by 3.
    d->editor_.removePoint(d->pointCount - 1);
    --d->pointCount;
}

void SingleNodeEditor::removePoint(int) {}

void SingleNodeEditor::setCurrentEditNodeIndex(int index)
{
    if (index == d->currentPoint)
        return;
    d->currentPoint = index;
    // The old nodes must go first, or their indexes would mix with those of the new point. The
    // early return above means that choosing the same point again does not rebuild its nodes.
    releaseMap();
    makeMap();
}

QPainterPath SingleNodeEditor::path() const
{
    return d->path;
}

QRectF SingleNodeEditor::boundingRect() const
{
    return d->path.controlPointRect();
}

bool SingleNodeEditor::isClosed() const
{
    const int n = d->path.elementCount();
    const int k = d->currentPoint;
    // True only while an end point is current; the same closed path with an inner point selected
    // gives false and is handled as open there.
    return d->pointCount > 2 && (k == 0 || k == d->pointCount - 1) && n > 0
           && samePoint(at(d->path, 0), at(d->path, n - 1));
}

ControlNode* SingleNodeEditor::makeNode(int index)
{
    if (index < 0 || index >= d->path.elementCount())
    {
        KLLog::Error(__DATE__, __TIME__, 361, SingleNodeLogSource, QStringLiteral("Index out of range."));
        return nullptr;
    }
    return d->nodes.make(index, at(d->path, index));
}

void SingleNodeEditor::makeMap()
{
    const int k = d->currentPoint;
    const int n = d->path.elementCount();
    if (k < 0 || k >= d->pointCount)
        return;
    if (isClosed())
    {
        // The joint has two elements, 0 and n-1, and each gets a node. The handles are the first
        // segment's outgoing one, 1, and the last segment's incoming one, n-2.
        ControlNode* first = makeNode(0);
        ControlNode* last = makeNode(n - 1);
        if (first && last)
            first->bindNode(last);
        if (ControlNode* outgoing = makeNode(1))
            outgoing->setZValue(10);
        makeNode(n - 2);
        return;
    }
    makeNode(3 * k);
    if (k >= 1)
        makeNode(3 * k - 1);
    if (3 * k + 1 < n)
    {
        // A new cubic's first handle lies exactly on its start point, so the z value lifts this
        // node above siblings with a lower one.
        if (ControlNode* outgoing = makeNode(3 * k + 1))
            outgoing->setZValue(10);
    }
}

void SingleNodeEditor::releaseMap()
{
    d->nodes.release();
}

void SingleNodeEditor::setElemetPosition(int index, const QPointF& position)
{
    if (index < 0 || index >= d->path.elementCount())
    {
        KLLog::Error(__DATE__, __TIME__, 342, SingleNodeLogSource, QStringLiteral("Index out of range."));
        return;
    }
    d->path.setElementPositionAt(index, position.x(), position.y());
}

void SingleNodeEditor::moveNode(int index, const QPointF& position)
{
    d->nodes.moveQuietly(index, position);
}

void SingleNodeEditor::nodePositionChanged(ControlNode* node, QPointF newPosition)
{
    const int k = d->nodes.indexOf(node);
    // A node shown before removeLastPoint shortened the path has no element left.
    if (k == -1 || k >= d->path.elementCount())
        return;
    // Alt with no other modifier lets a handle move without its opposite handle being mirrored.
    const bool altAlone = keyboardModifiers() == Qt::AltModifier;

    // Has to come before the path changes, since boundingRect is computed from it.
    prepareGeometryChange();
    // Taken before the element is overwritten; afterwards the difference would be zero.
    const QPointF delta = newPosition - at(d->path, k);
    d->path.setElementPositionAt(k, newPosition.x(), newPosition.y());
    const int n = d->path.elementCount();

    auto place = [this](int index, const QPointF& position) {
        setElemetPosition(index, position);
        // The node is moved with its signal cut, otherwise each placed handle would re-enter this
        // method and be mirrored back.
        moveNode(index, position);
    };

    const bool closed = isClosed();
    if (closed && (k == 1 || k == n - 2))
    {
        // Across the joint the opposite handle is not two elements away but at the other end of
        // the path.
        if (!altAlone)
            place(k == 1 ? n - 2 : 1, reflected(at(d->path, 0), newPosition));
    }
    else if (k == 0)
    {
        if (n >= 3)
            place(1, at(d->path, 1) + delta);
    }
    else if (k % 3 == 0)
    {
        // Both handles travel with their point and keep their offsets; the last point has no
        // outgoing one.
        if (k + 1 < n)
            place(k + 1, at(d->path, k + 1) + delta);
        place(k - 1, at(d->path, k - 1) + delta);
    }
    else if (k % 3 == 2)
    {
        // For k = 5 the point is element 6 and the opposite handle 7. The last incoming handle of
        // an open path has no opposite.
        if (k + 2 < n && !altAlone)
            place(k + 2, reflected(at(d->path, k + 1), newPosition));
    }
    else if (k - 2 >= 0 && !altAlone)
    {
        // The reverse case: k = 7 mirrors through element 6 onto 5. Element 1 of an open path has
        // no partner and is left out by the test.
        place(k - 2, reflected(at(d->path, k - 1), newPosition));
    }

    update();
    emit PathChanged();
}

void SingleNodeEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QColor(Qt::black));
    const int k = d->currentPoint;
    const int n = d->path.elementCount();
    if (k < 0 || k >= d->pointCount)
        return;
    const QPointF a = at(d->path, 3 * k);
    if (isClosed())
    {
        painter->drawLine(a, at(d->path, 1));
        painter->drawLine(a, at(d->path, n - 2));
        return;
    }
    if (3 * k - 1 >= 0)
        painter->drawLine(a, at(d->path, 3 * k - 1));
    if (3 * k + 1 < n)
        painter->drawLine(a, at(d->path, 3 * k + 1));
}
