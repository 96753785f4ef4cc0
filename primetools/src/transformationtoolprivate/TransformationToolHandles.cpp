/*
 * Keeps the on-screen frame of a transformation and turns drags on it into a QTransform. The four
 * corner handles are the source of truth: a drag moves corners, the edge handles and centre
 * follow, and the transform is computed again as the map from the untransformed box onto those
 * corners. The numeric fields are then derived from that transform and TransformationChange is
 * emitted. ChangeTransform redraws the outline, schedules the preview and rewrites a path target.
 * NodePressed has to run before a drag method, because it picks the handle and records the
 * positions the drag measures from.
 */
#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "DragFieldWriter.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLPathsListModel.h"
#include "ProjectPointOntoLine.h"
#include "TransformFromCorners.h"
#include "TransformationThread.h"
#include "VNDocumentView.h"
#include "centertransform/CenterTransformItem.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QLineF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPen>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <cmath>
#include <functional>

namespace
{
// The handle that each state of the reference-point picker names.
constexpr int kPickerHandles[] = {-1, 0, 1, 2, 7, 8, 3, 6, 5, 4};

double TransformationLength(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

QString TransformationNumber(double value)
{
    // Adding zero turns a negative zero into "0.00".
    return QString::number(value + 0.0, 'f', 2);
}

} // namespace

// Creation ---------------------------------------------------------------------------

void TransformationToolPrivate::CreateHandles()
{
    // A return before the handles are made leaves m_nodes empty, which is why other methods test
    // for a size of 9 before they use P().
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    QGraphicsScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!document || !scene)
        return;
    QSizeF size;
    QRectF pathBounds;
    // The first match decides the target: the selection, then a current path, then exactly one
    // selected layer.
    if (m_selectionTarget)
    {
        size = document->GetSelectionGeometry().size();
    }
    else if (CurrentPathRow() >= 0 && document->GetPathListModel())
    {
        m_pathTarget = true;
        pathBounds = SelectedPathRect();
        size = pathBounds.size();
    }
    else
    {
        const QModelIndexList layers = m_layerSelection ? m_layerSelection->selectedIndexes() : QModelIndexList();
        KLDocumentModel* model = m_view->GetView() ? m_view->GetView()->GetModel() : nullptr;
        if (layers.size() != 1 || !model)
            return;
        // Model rows count from 0 and the document's layers from 1, so row 2 is layer 3 in the
        // calls below.
        const uint row = uint(layers.first().row());
        size = (model->GetMaskSelected(row) ? document->GetMaskOffset(row + 1) : document->GetLayerOffset(row + 1))
                   .size();
        // With a selection present, the box takes the selection's size instead, except on a text
        // layer.
        if (document->HasSelection() && document->GetLayerType(row + 1) != KLDocumentInterface::TextLayer)
            size = document->GetSelectionGeometry().size();
    }
    // An empty box is refused: the scale fields divide by this width and height.
    if (size.width() <= 0 || size.height() <= 0)
        return;
    m_initialSize = size;
    const double w = size.width();
    const double h = size.height();

    m_frameItem = new QGraphicsPathItem;
    QPainterPath outline;
    outline.addRect(QRectF(0, 0, w, h));
    m_frameItem->setPath(outline);
    // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at any zoom.
    m_frameItem->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    m_frameItem->setZValue(-1);
    // Clockwise from the top left: even indices are corners and odd ones edge middles. The drag
    // code relies on this, with (i + 2) % 8 as the next corner, (i + 6) % 8 as the previous one
    // and (i + 4) % 8 as the opposite handle.
    const QPointF positions[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    for (const QPointF& position : positions)
    {
        auto* node = new ControlNode(nullptr);
        // Qt must not move the node itself; the drag methods work out where it goes, which need
        // not be under the mouse.
        node->setFlag(QGraphicsItem::ItemIsMovable, false);
        node->setFlag(QGraphicsItem::ItemIsSelectable, true);
        node->setPos(position);
        connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this,
                &TransformationToolPrivate::NodePressed);
        scene->addItem(node);
        m_nodes.push_back({node, position});
    }
    // Index 8, the centre, is a hidden child of the frame, so it needs no addItem and is deleted
    // with the frame. It must stay the last entry.
    auto* centre = new ControlNode(m_frameItem);
    centre->setVisible(false);
    centre->setPos(w / 2, h / 2);
    m_nodes.push_back({centre, QPointF(w / 2, h / 2)});

    m_centerItem = new CenterTransformItem(nullptr);
    m_centerItem->setPos(w / 2, h / 2);
    m_referencePoint = QPointF(w / 2, h / 2);
    connect(m_centerItem, &CenterTransformItem::PositionChangedByUser, this,
            &TransformationToolPrivate::CenterTransformMoved);
    connect(m_centerItem, &CenterTransformItem::MousePressed, this,
            &TransformationToolPrivate::CenterTransformationMousePressed);
    connect(m_centerItem, &CenterTransformItem::MouseReleased, this,
            &TransformationToolPrivate::CenterTransformationMouseReleased);
    scene->addItem(m_frameItem);
    scene->addItem(m_centerItem);

    if (m_pathTarget)
    {
        const KLPath path = document->GetPathListModel()->GetPath(CurrentPathRow());
        // Stores the nodes relative to the box's top left corner, the space m_transform maps from.
        // With bounds starting at (100, 50), a node at (120, 80) is saved as (20, 30).
        const QTransform shift = QTransform::fromTranslate(-pathBounds.x(), -pathBounds.y());
        for (const auto& part : path)
        {
            KLPathNodes nodes = part.first;
            TransformPath(nodes, shift);
            m_savedSubpaths << nodes;
        }
    }
}

void TransformationToolPrivate::DeleteHandles()
{
    // Has to come before the frame is deleted, since it asks the centre node for its parent.
    for (const NodeEntry& entry : m_nodes)
    {
        // The hidden centre node goes with the frame.
        if (entry.node->parentItem() != m_frameItem)
            delete entry.node;
    }
    m_nodes.clear();
    if (m_centerItem)
        m_centerItem->deleteLater();
    m_centerItem = nullptr;
    delete m_frameItem;
    m_frameItem = nullptr;
    m_pressedNode = -1;
}

// Positions and the transformation ---------------------------------------------------

QPointF TransformationToolPrivate::P(int index) const
{
    // Scene coordinates, while SetP sets parent coordinates. The two agree because eight nodes
    // have no parent and the centre's parent, the frame, stays at the origin.
    return m_nodes.at(size_t(index)).node->scenePos();
}

void TransformationToolPrivate::SetP(int index, const QPointF& point)
{
    m_nodes.at(size_t(index)).node->setPos(point);
}

QTransform TransformationToolPrivate::CornersTransform() const
{
    // Reads the corners only; moving an edge handle alone would not change the result.
    return TransformFromCorners(m_initialSize, P(0), P(2), P(4), P(6), 1);
}

void TransformationToolPrivate::UpdateEdgeHandles()
{
    // Puts each edge handle midway between its two corners; for k = 7 the modulo wraps to corner
    // 0.
    for (int k = 1; k < 8; k += 2)
        SetP(k, (P(k - 1) + P((k + 1) % 8)) / 2);
    // Needs the edge handles just placed: for a 100 by 50 box, (50, 0) and (50, 50) give the
    // centre (50, 25).
    SetP(8, (P(1) + P(5)) / 2);
}

void TransformationToolPrivate::Finish()
{
    // Callers only have to place the corners. The signal goes out last, so a receiver finds
    // m_transform and the fields up to date.
    UpdateEdgeHandles();
    m_transform = CornersTransform();
    UpdateNumericFields(m_transform);
    emit TransformationChange();
}

void TransformationToolPrivate::ShowNumbers(double angle, double hScale, double vScale, double hSkew, double vSkew)
{
    // The members keep full precision; only the field texts are rounded to two decimals.
    m_angle = angle;
    m_hScale = hScale;
    m_vScale = vScale;
    m_hSkew = hSkew;
    m_vSkew = vSkew;
    m_fields->Set(m_form.m_pAngleEdit, TransformationNumber(angle));
    m_fields->Set(m_form.m_pHScaleEdit, TransformationNumber(hScale));
    m_fields->Set(m_form.m_pVScaleEdit, TransformationNumber(vScale));
    m_fields->Set(m_form.m_pHSkewEdit, TransformationNumber(hSkew));
    m_fields->Set(m_form.m_pVSkewEdit, TransformationNumber(vSkew));
}

void TransformationToolPrivate::UpdateNumericFields(const QTransform& transform)
{
    const double w = m_initialSize.width();
    const double h = m_initialSize.height();
    // Three mapped corners, top left, top right and bottom left, give all the numbers, so a
    // perspective distortion of the fourth corner does not show in the fields.
    const QPointF o = transform.map(QPointF(0, 0));
    const QPointF x = transform.map(QPointF(w, 0));
    const QPointF y = transform.map(QPointF(0, h));
    // angleTo counts counter-clockwise from 0 to 360; the wrap gives a signed angle. A quarter
    // turn clockwise measures 270, becomes -90 and is shown as 90 by the negation in ShowNumbers.
    double a = QLineF(0, 0, 1, 0).angleTo(QLineF(o, x));
    if (a > 180)
        a -= 360;
    const double hScale = TransformationLength(x - o) * 100 / w;
    // Detects a mirrored box: from the left edge to the top edge it is 90 degrees when upright and
    // 270 after a flip. A flip of either kind is carried by the sign of the vertical scale, as the
    // horizontal one is a length.
    const double sign = QLineF(o, y).angleTo(QLineF(o, x)) > 180 ? -1 : 1;
    // Takes the rotation out of the left edge; what then separates it from straight down is the
    // skew.
    QLineF turned(o, y);
    turned.setAngle(turned.angle() - a);
    double c = QLineF(0, 0, 0, 1).angleTo(turned);
    if (c > 180)
        c -= 360;
    // Folds the angle into -90 to 90, as a mirrored box has its left edge pointing up. A
    // left-right flip thus reads as angle -180, scales 100 and -100, skew 0.
    if (c > 90)
        c = 180 - c;
    else if (c < -90)
        c = -180 - c;
    // The sine is the cosine of the skew, which turns the slanted edge's length into the box's
    // height. With h = 100 and a left edge of (100, 100), the length 141.42 at 45 degrees gives a
    // scale of 100.
    const double vScale = sign * TransformationLength(y - o) / h * std::sin(M_PI / 2 - std::abs(c * M_PI / 180)) * 100;
    // Any shear is expressed as horizontal skew, so the vertical one is 0 here.
    ShowNumbers(-a, hScale, vScale, c, 0);
}

void TransformationToolPrivate::MoveHandles(const QPointF& from, const QPointF& to)
{
    const QPointF delta = to - from;
    // The whole frame shifts by one vector, so the edge handles stay in the middle without
    // UpdateEdgeHandles.
    for (const NodeEntry& entry : m_nodes)
    {
        if (entry.node->parentItem() != m_frameItem)
            entry.node->setPos(entry.node->pos() + delta);
    }
    // The hidden centre node is the frame's child, which stays at the origin.
    if (m_nodes.size() == 9)
        SetP(8, P(8) + delta);
    m_transform = CornersTransform();
    UpdateNumericFields(m_transform);
    emit TransformationChange();
}

void TransformationToolPrivate::RotateBy(double angle, const QPointF& centre)
{
    // The last operation named acts on a point first: shift the centre to the origin, turn, shift
    // back. Positive angles turn clockwise, as y points down: 90 degrees about (50, 50) takes (0,
    // 0) to (100, 0).
    const QTransform rotation = QTransform().translate(centre.x(), centre.y()).rotate(angle).translate(-centre.x(), -centre.y());
    for (int k = 0; k < int(m_nodes.size()); ++k)
        SetP(k, rotation.map(P(k)));
    m_transform = CornersTransform();
    UpdateNumericFields(m_transform);
    emit TransformationChange();
}

int TransformationToolPrivate::PickerHandle() const
{
    // The picker counts its states 1 to 9 row by row, the handles clockwise: state 4, middle left,
    // is handle 7 and state 5 is the centre, 8. State 0 gives -1, a free reference point.
    const int state = m_form.m_pCenterTransformParent->GetState();
    return state > 0 && state < 10 ? kPickerHandles[state] : -1;
}

void TransformationToolPrivate::ChangeTransform()
{
    m_changed = true;
    if (m_frameItem && m_nodes.size() == 9)
    {
        QPainterPath outline;
        // Scene positions serve as the frame's own coordinates because it sits at the origin; P(0)
        // is repeated to close the outline.
        outline.addPolygon(QPolygonF({P(0), P(2), P(4), P(6), P(0)}));
        m_frameItem->setPath(outline);
    }
    // A reference point picked by handle travels with that handle; a free one stays where it is.
    const int handle = PickerHandle();
    if (m_centerItem && handle >= 0 && m_nodes.size() == 9)
        ChangeTransformationCenter(P(handle));
    m_thread->ScheduleTransform(m_transform, m_transform);
    if (m_pathTarget)
        WritePath(m_transform);
}

void TransformationToolPrivate::WritePath(const QTransform& transform)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    KLPathsListModel* paths = document ? document->GetPathListModel() : nullptr;
    const int row = CurrentPathRow();
    if (!paths || row < 0)
        return;
    // A negative index means that every subpath is written, otherwise only the one with that
    // index.
    const int subpath = CurrentSubpath();
    for (int k = 0; k < m_savedSubpaths.size(); ++k)
    {
        if (subpath >= 0 && k != subpath)
            continue;
        // Starts from the saved nodes each time, not from the path's current ones, so successive
        // drag steps neither compound nor gather rounding errors.
        KLPathNodes nodes = m_savedSubpaths.at(k);
        TransformPath(nodes, transform);
        paths->SetSubPath(row, k, nodes, false);
    }
}

// The reference point ------------------------------------------------------------------

void TransformationToolPrivate::ChangeControlPointState(TransformationCenterPointControl::ControlState state)
{
    // Uses the state passed in rather than asking the picker. State 0 changes nothing.
    const int handle = state > 0 && state < 10 ? kPickerHandles[state] : -1;
    if (m_centerItem && handle >= 0 && m_nodes.size() == 9)
        ChangeTransformationCenter(P(handle));
}

void TransformationToolPrivate::ChangeTransformationCenter(QPointF point)
{
    ShowReference(point);
    m_referencePoint = point;
    if (m_centerItem)
        m_centerItem->setPos(point);
}

void TransformationToolPrivate::ShowReference(const QPointF& point)
{
    m_fields->Set(m_form.m_pXReferenceEdit, TransformationNumber(point.x()));
    m_fields->Set(m_form.m_pYReferenceEdit, TransformationNumber(point.y()));
}

void TransformationToolPrivate::CenterTransformMoved(QPointF point)
{
    ShowReference(point);
    m_referencePoint = point;
    // Clears the picker, so that PickerHandle answers -1 and ChangeTransform does not pull the
    // dragged point back to a handle.
    m_form.m_pCenterTransformParent->SetState(0);
}

void TransformationToolPrivate::CenterTransformationMousePressed()
{
    m_centerDrag = true;
    FollowGesture();
}

void TransformationToolPrivate::CenterTransformationMouseReleased()
{
    m_centerDrag = false;
    FollowGesture();
}

void TransformationToolPrivate::FollowGesture()
{
    // Both kinds of drag count, so the end of one does not lift the deferral while the other goes
    // on.
    m_fields->SetDeferred(m_pressed || m_centerDrag);
}

// The drags -------------------------------------------------------------------------------

void TransformationToolPrivate::NodePressed(ControlNode* node)
{
    // An unknown node leaves -1, which makes the drag methods that use it return at once.
    m_pressedNode = -1;
    for (int k = 0; k < int(m_nodes.size()); ++k)
    {
        if (m_nodes.at(size_t(k)).node == node)
            m_pressedNode = k;
    }
    const int i = m_pressedNode;
    if (i < 0)
        return;
    if (m_mode == ScaleMode || m_mode == FreeTransformMode)
    {
        // ScaleDrag measures from these positions for the whole drag, because the handles
        // themselves move under it.
        for (int k = 0; k < 9; ++k)
            m_pressSnapshot[k] = P(k);
    }
    else if ((m_mode == SkewMode || m_mode == PerspectiveMode) && i % 2 == 0 && i < 8)
    {
        // For a corner: the directions of its two edges, its own position, the two edge middles
        // and the two neighbouring corners. For corner 0, m_e1 lies along the top edge and m_e2
        // along the left one. Edge handles need none of this, as they move by steps.
        m_e1 = P(i) - P((i + 2) % 8);
        m_e2 = P(i) - P((i + 6) % 8);
        m_a = P(i);
        m_m1 = P((i + 1) % 8);
        m_m2 = P((i + 7) % 8);
        m_n1 = P((i + 2) % 8);
        m_n2 = P((i + 6) % 8);
    }
}

void TransformationToolPrivate::ScaleDrag(const QPointF& mouse)
{
    const int i = m_pressedNode;
    if (i < 0 || i > 7)
        return;
    const QPointF* s = m_pressSnapshot;
    QPointF p[8];
    for (int k = 0; k < 8; ++k)
        p[k] = P(k);
    // v takes scene points into the untransformed box, where the edges are parallel to the axes,
    // and t0 takes them back. A rotated or skewed frame thus scales along its own edges.
    const QTransform t0 = TransformFromCorners(m_initialSize, s[0], s[2], s[4], s[6], 1);
    const QTransform v = t0.inverted();
    // An exact comparison: Alt together with another modifier does not count.
    const bool alt = QGuiApplication::keyboardModifiers() == Qt::AltModifier;
    QPointF r = m_referencePoint;
    if (alt && PickerHandle() >= 0)
    {
        // Taken from the press positions, since the picked handle itself moves during the drag.
        r = s[PickerHandle()];
        m_referencePoint = r;
    }
    p[i] = mouse;
    const QPointF u = v.map(mouse);
    if (i % 2 == 0)
    {
        QPointF a = v.map(p[(i + 6) % 8]);
        QPointF b = v.map(p[(i + 2) % 8]);
        // The two neighbours each take one coordinate of the mouse and the opposite corner stays.
        // In an untransformed 100 by 50 box, corner 0 dragged to (10, 5) moves corner 6 to (10,
        // 50) and corner 2 to (100, 5).
        if (i == 0 || i == 4)
        {
            a.setX(u.x());
            b.setY(u.y());
        }
        else
        {
            a.setY(u.y());
            b.setX(u.x());
        }
        if (alt)
        {
            // Scales all four pressed corners about the reference point along the scene's axes.
            // With r = (50, 25), moving corner 4 from (100, 50) to (150, 50) gives sx = 2 and sy =
            // 1. A corner level with the reference point on an axis gets factor 1, which avoids a
            // division by zero.
            const QPointF c = s[i];
            const double sx = c.x() != r.x() ? (mouse.x() - r.x()) / (c.x() - r.x()) : 1;
            const double sy = c.y() != r.y() ? (mouse.y() - r.y()) / (c.y() - r.y()) : 1;
            const QTransform m = QTransform().translate(r.x(), r.y()).scale(sx, sy).translate(-r.x(), -r.y());
            for (int k = 0; k < 8; k += 2)
                p[k] = m.map(s[k]);
        }
        else
        {
            p[(i + 2) % 8] = t0.map(b);
            p[(i + 6) % 8] = t0.map(a);
        }
    }
    else
    {
        const bool vertical = i == 1 || i == 5;
        QPointF d = v.map(p[(i + 1) % 8]);
        QPointF e = v.map(p[(i + 7) % 8]);
        auto along = [vertical](QPointF& point, double value) {
            if (vertical)
                point.setY(value);
            else
                point.setX(value);
        };
        auto coordinate = [vertical](const QPointF& point) { return vertical ? point.y() : point.x(); };
        // Both ends of the dragged edge move across it only; the coordinate along the edge is
        // kept.
        along(d, coordinate(u));
        along(e, coordinate(u));
        if (alt)
        {
            const QPointF rl = v.map(r);
            const QPointF o = v.map(s[(i + 4) % 8]);
            const QPointF l = v.map(s[i]);
            // An edge that passes through the reference point cannot be scaled about it and k
            // would divide by zero, so it returns to its pressed place.
            if (coordinate(rl) == coordinate(l))
            {
                along(d, coordinate(v.map(s[(i + 1) % 8])));
                along(e, coordinate(v.map(s[(i + 7) % 8])));
            }
            else
            {
                // Moves the opposite edge by the same ratio. With the dragged edge at 100, the
                // reference at 50 and the opposite edge at 0, a mouse at 120 gives k = 1.4 and
                // puts the opposite edge at -20.
                const double k = (coordinate(rl) - coordinate(u)) / (coordinate(rl) - coordinate(l));
                const double opposite = (coordinate(o) - coordinate(rl)) * k + coordinate(rl);
                QPointF f = v.map(p[(i + 5) % 8]);
                QPointF g = v.map(p[(i + 3) % 8]);
                along(f, opposite);
                along(g, opposite);
                p[(i + 5) % 8] = t0.map(f);
                p[(i + 3) % 8] = t0.map(g);
            }
        }
        p[(i + 1) % 8] = t0.map(d);
        p[(i + 7) % 8] = t0.map(e);
    }
    // Edge entries in p may be out of date here; Finish places those handles again from the
    // corners.
    for (int k = 0; k < 8; ++k)
        SetP(k, p[k]);
    Finish();
    m_lastPoint = mouse;
}

void TransformationToolPrivate::RotateDrag(const QPointF& last, const QPointF& mouse)
{
    if (m_centerItem)
        m_referencePoint = m_centerItem->scenePos();
    const QPointF r = m_referencePoint;
    // Counter-clockwise from the last point to the mouse, wrapped so that 350 becomes -10 and the
    // frame turns the short way.
    double alpha = QLineF(r, last).angleTo(QLineF(r, mouse));
    if (alpha > 180)
        alpha -= 360;
    if (QGuiApplication::keyboardModifiers() == Qt::ShiftModifier)
    {
        // Returns without touching m_lastPoint, so that small moves add up until a full step is
        // reached.
        if (std::abs(alpha) < 15)
            return;
        // Cuts towards zero to a multiple of 15, so 37.8 becomes 30. m_lastPoint then advances by
        // those 30 degrees only, and the remaining 7.8 count towards the next step.
        alpha = double(int(alpha) / 15 * 15);
        m_lastPoint = QTransform().translate(r.x(), r.y()).rotate(-alpha).translate(-r.x(), -r.y()).map(m_lastPoint);
    }
    else
    {
        m_lastPoint = mouse;
    }
    // Negated because QLineF counts counter-clockwise and RotateBy clockwise.
    RotateBy(-alpha, r);
}

void TransformationToolPrivate::SkewDrag(const QPointF& mouse)
{
    const int i = m_pressedNode;
    if (i < 0 || i > 7)
        return;
    if (i % 2 == 0)
    {
        // The mouse is projected onto both edge lines through the pressed corner and the longer
        // move wins, so the corner slides along one edge. From (0, 0) with the mouse at (30, 5),
        // an upright box gets (30, 0).
        const QPointF o1 = ProjectPointOntoLine(mouse, m_e1, m_a);
        const QPointF o2 = ProjectPointOntoLine(mouse, m_e2, m_a);
        SetP(i, TransformationLength(o1 - m_a) > TransformationLength(o2 - m_a) ? o1 : o2);
    }
    else
    {
        // Keeps only the part of the mouse step that runs along the edge and gives it to both
        // ends, so the edge keeps its length and direction.
        const QPointF d = P(i) - P(i - 1);
        const QPointF t = P(i) + (mouse - m_lastPoint);
        const QPointF delta = ProjectPointOntoLine(t, d, P(i)) - P(i);
        SetP(i - 1, P(i - 1) + delta);
        SetP((i + 1) % 8, P((i + 1) % 8) + delta);
    }
    Finish();
}

void TransformationToolPrivate::DistortDrag(const QPointF& mouse)
{
    const int i = m_pressedNode;
    if (i < 0 || i > 7)
        return;
    // A step since m_lastPoint, which this method does not advance; the caller has to, or the same
    // distance is added again.
    const QPointF delta = mouse - m_lastPoint;
    if (i % 2 == 0)
    {
        SetP(i, P(i) + delta);
    }
    else
    {
        // An edge handle carries both its corners, and the index wraps so that handle 7 moves
        // corners 6 and 0.
        SetP(i - 1, P(i - 1) + delta);
        SetP((i + 1) % 8, P((i + 1) % 8) + delta);
    }
    Finish();
}

void TransformationToolPrivate::PerspectiveDrag(const QPointF& mouse)
{
    const int i = m_pressedNode;
    if (i < 0 || i > 7)
        return;
    if (i % 2 != 0)
        return DistortDrag(mouse);
    const QPointF o1 = ProjectPointOntoLine(mouse, m_e1, m_a);
    const QPointF o2 = ProjectPointOntoLine(mouse, m_e2, m_a);
    if (TransformationLength(o1 - m_a) > TransformationLength(o2 - m_a))
    {
        // The corner at the other end of the edge mirrors the move about the edge's pressed
        // middle. With a 100 by 50 box, corner 0 dragged to (20, 3) goes to (20, 0) and corner 2
        // to (80, 0).
        SetP(i, o1);
        SetP((i + 2) % 8, 2 * m_m1 - o1);
        // Puts the other neighbour back where it was pressed, as it may have moved earlier in this
        // drag while the other edge was leading.
        SetP((i + 6) % 8, m_n2);
    }
    else
    {
        SetP(i, o2);
        SetP((i + 6) % 8, 2 * m_m2 - o2);
        SetP((i + 2) % 8, m_n1);
    }
    Finish();
}

// Flips and rotations with a transformation open ----------------------------------------

void TransformationToolPrivate::MirrorCorners(bool horizontal)
{
    const QPointF r = m_referencePoint;
    // Mirrors the corners about the reference point, leaving the rest to Finish: with r.x() at 50,
    // x = 0 becomes 100. Each handle keeps its index, so the corner order reverses, which
    // UpdateNumericFields reads as a flip.
    for (int k = 0; k < 8; k += 2)
    {
        const QPointF p = P(k);
        SetP(k, horizontal ? QPointF(2 * r.x() - p.x(), p.y()) : QPointF(p.x(), 2 * r.y() - p.y()));
    }
    Finish();
}

void TransformationToolPrivate::ChangeFrame(const std::function<void()>& geometry)
{
    // Must run first, as it sets the m_transform posted below. The post bypasses the coalescing
    // timer, since this is a single step and not a drag.
    geometry();
    m_thread->UpdateTarget();
    if (m_view)
        m_thread->PostLevelTransform(m_transform);
}

void TransformationToolPrivate::FlipHorizontal()
{
    // With no transformation open, the flip is run as an immediate operation; otherwise it only
    // changes the open frame, and the later apply or cancel covers it.
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateFlipHorizontal, false, false);
    ChangeFrame([this] { MirrorCorners(true); });
}

void TransformationToolPrivate::FlipVertical()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateFlipVertical, false, false);
    ChangeFrame([this] { MirrorCorners(false); });
}

void TransformationToolPrivate::FlipHorizontalSelection()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateFlipHorizontalSelection, true, false);
    // An open transformation already has its target, so this does the same as FlipHorizontal; only
    // the immediate case differs.
    ChangeFrame([this] { MirrorCorners(true); });
}

void TransformationToolPrivate::FlipVerticalSelection()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateFlipVerticalSelection, true, false);
    ChangeFrame([this] { MirrorCorners(false); });
}

void TransformationToolPrivate::Rotate180()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateRotate180, false, true);
    // Turns the frame about the reference point, which need not be its centre.
    ChangeFrame([this] { RotateBy(180, m_referencePoint); });
}

void TransformationToolPrivate::Rotate90CW()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateRotate90CW, false, true);
    ChangeFrame([this] { RotateBy(90, m_referencePoint); });
}

void TransformationToolPrivate::Rotate90CCW()
{
    if (!m_open)
        return RunImmediate(&TransformationToolPrivate::ImmediateRotate90CCW, false, true);
    // Negative, since RotateBy counts clockwise.
    ChangeFrame([this] { RotateBy(-90, m_referencePoint); });
}
