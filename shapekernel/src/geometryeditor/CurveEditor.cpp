/*
 * Lets a path be edited through one control node per path element, with the element index linking
 * the two. A moved node arrives in nodePositionChanged, which works out the points that must move
 * with it, writes them to the path together and emits PathChanged. The path is kept in local
 * coordinates around the centre of its bounds. Painting draws the tangent lines, not the curve
 * itself.
 */
#include "CurveEditor.h"

#include "ControlNode.h"
#include "CurveEditorPrivate.h"
#include "PathElements.h"

#include <QtGui/QPainter>

using PathElements::at;
using PathElements::is;

CurveEditor::CurveEditor()
    : QGraphicsObject(nullptr),
      d(new CurveEditorPrivate(this, [this](ControlNode* node) {
          return connect(node, &ControlNode::positionChanged, this, &CurveEditor::nodePositionChanged);
      }))
{
    setFlag(ItemIsMovable, false);
}

CurveEditor::~CurveEditor()
{
    releaseMap();
}

void CurveEditor::setPath(const QPainterPath& scenePath)
{
    // The old nodes are indexed by the old path's elements, so they go before it is replaced.
    releaseMap();
    prepareGeometryChange();
    // Must precede mapFromScene, which depends on the item's position.
    setPos(scenePath.boundingRect().center());
    d->path = mapFromScene(scenePath);
    makeMap();
}

QPainterPath CurveEditor::path() const
{
    return d->path;
}

QRectF CurveEditor::boundingRect() const
{
    // Includes the control points, since the tangent lines reach out to them.
    return d->path.controlPointRect();
}

void CurveEditor::makeMap()
{
    for (int i = 0; i < d->path.elementCount(); ++i)
    {
        ControlNode* node = d->nodes.make(i, at(d->path, i));
        // Keeps tangent handles above the on-curve nodes where they overlap.
        if (PathElements::isControlPoint(d->path, i))
            node->setZValue(10);
    }
}

void CurveEditor::releaseMap()
{
    d->nodes.release();
}

void CurveEditor::nodePositionChanged(ControlNode* node, QPointF newPosition)
{
    const int k = d->nodes.indexOf(node);
    if (k == -1)
        return;
    const QPainterPath& path = d->path;
    const int n = path.elementCount();
    prepareGeometryChange();
    std::map<int, QPointF> changes{{k, newPosition}};

    // A control point at a joint of two cubic segments has a partner on the
    // other side of the joint, kept symmetric to it.
    int partner = -1;
    QPointF anchor;
    // With a move at 0 and cubics at 1 to 3 and 4 to 6, dragging 4 finds the joint at 3 and the
    // partner 2. The branch below handles the reverse, dragging 2 with partner 4.
    if (is(path, k, QPainterPath::CurveToElement) && k >= 3 && is(path, k - 3, QPainterPath::CurveToElement))
    {
        if (is(path, k - 1, QPainterPath::CurveToDataElement))
        {
            anchor = at(path, k - 1);
            partner = k - 2;
        }
    }
    else if (is(path, k, QPainterPath::CurveToDataElement) && k >= 1 && k + 1 < n
             && is(path, k - 1, QPainterPath::CurveToElement) && is(path, k + 1, QPainterPath::CurveToDataElement))
    {
        anchor = at(path, k + 1);
        if (k + 4 < n && PathElements::cubicStartsAt(path, k + 2))
            partner = k + 2;
    }

    if (partner >= 0)
    {
        if (d->nodes.nodeAt(partner))
        {
            // With the joint at (10, 10), a point dragged to (13, 14) puts its partner at (7, 6).
            const QPointF offset = anchor - newPosition;
            const QPointF mirror = anchor + QPointF(float(offset.x()), float(offset.y()));
            changes[partner] = mirror;
            d->nodes.moveQuietly(partner, mirror);
        }
    }
    else
    {
        // An on-curve point drags the tangents of its cubic segments along.
        const QPointF delta = newPosition - at(path, k);
        QList<int> followers;
        if (is(path, k, QPainterPath::CurveToDataElement) && k >= 2 && is(path, k - 2, QPainterPath::CurveToElement))
            followers.append(k - 1);
        if (k + 3 < n && PathElements::cubicStartsAt(path, k + 1))
            followers.append(k + 1);
        for (int follower : qAsConst(followers))
            changes[follower] = at(path, follower) + delta;
        for (int follower : qAsConst(followers))
            d->nodes.moveQuietly(follower, changes[follower]);
    }

    d->editor_.setPos(changes);
    update();
    emit PathChanged();
}

void CurveEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QColor(Qt::black));
    const QPainterPath& path = d->path;
    QPointF onCurve;
    int i = 0;
    while (i < path.elementCount())
    {
        if (!is(path, i, QPainterPath::CurveToElement))
        {
            onCurve = at(path, i++);
            continue;
        }
        QVector<QPointF> curve{at(path, i++)};
        // Relies on is() answering false for an index past the last element.
        while (is(path, i, QPainterPath::CurveToDataElement))
            curve.append(at(path, i++));
        // Three points make a cubic: its start is joined to the first control point and the second
        // control point to its end.
        if (curve.size() == 3)
        {
            painter->drawLine(onCurve, curve[0]);
            painter->drawLine(curve[1], curve[2]);
        }
        else if (curve.size() == 2)
        {
            painter->drawLine(curve[0], curve[1]);
        }
        onCurve = curve.last();
    }
}
