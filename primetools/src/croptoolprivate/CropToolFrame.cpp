/*
 * Builds, moves and removes the crop frame's items in the scene: eight handle nodes, an outline, a
 * centre mark, a guide overlay and a shield over the area outside. The nodes' positions are the
 * frame's real state. Methods that change it read them with NodePositions, compute new ones, write
 * them with SetNodePositions and then call RefreshFrame, which fits the outline and overlay to
 * them. m_reference keeps the corners the frame was built with, and the angle is measured against
 * it. DeleteFrame has to run before a frame is built again, since BuildFrame overwrites the item
 * pointers without deleting.
 */
#include "CropTool_p.h"

#include "ControlNode.h"
#include "CropOverlayItem.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "centertransform/VNCenterTransformItem.h"

#include <QtGui/QPen>
#include <QtGui/QVector2D>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <cmath>

#define CROP_FRAME_LOG_PATH "src/croptoolprivate/CropTool_p"

using CropFrameMath::Nodes;

namespace
{
QPainterPath CropClosedQuad(const QPolygonF& quad)
{
    QPainterPath path;
    if (quad.isEmpty())
        return path;
    path.moveTo(quad.first());
    for (int i = 1; i < quad.size(); ++i)
        path.lineTo(quad.at(i));
    // The explicit line back to the first point draws the fourth side.
    path.lineTo(quad.first());
    return path;
}

int CropRoundedLength(const QPointF& from, const QPointF& to)
{
    // Adding a half before the cut rounds to the nearest pixel: 99.6 gives 100, 99.4 gives 99.
    return int(QVector2D(to - from).length() + 0.5f);
}
} // namespace

QGraphicsScene* CropToolPrivate::FrameScene() const
{
    return m_frameScene;
}

QRectF CropToolPrivate::CanvasRect() const
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document)
        return QRectF();
    return QRectF(QPointF(0, 0), QSizeF(document->GetSize()));
}

// Needs a view with a scene and a locked document; otherwise it leaves only an empty reference. r
// counts whole pixels, so a width of 100 makes a frame 100 units wide.
void CropToolPrivate::BuildFrame(const QRect& r)
{
    m_reference.clear();
    QGraphicsScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!scene || !m_lockedDocument)
        return;
    // The scene owns the items added to it, so its destruction has to be noticed. The connection
    // is made once per scene, and that to a former scene is cut first.
    if (m_frameScene != scene)
    {
        if (m_frameScene)
            disconnect(m_frameScene, &QObject::destroyed, this, &CropToolPrivate::OnFrameSceneDestroyed);
        m_frameScene = scene;
        connect(scene, &QObject::destroyed, this, &CropToolPrivate::OnFrameSceneDestroyed);
    }

    const Nodes positions = CropFrameMath::FrameNodes(r);
    m_nodes.clear();
    for (const QPointF& position : positions)
    {
        auto* node = new ControlNode(nullptr);
        node->setPos(position);
        connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this, &CropToolPrivate::NodePressed);
        // The scene must not move a node by itself, because one handle's move also changes its
        // neighbours; DragHandleTo sets all the positions.
        node->setFlag(QGraphicsItem::ItemIsMovable, false);
        node->setFlag(QGraphicsItem::ItemIsSelectable, true);
        scene->addItem(node);
        m_nodes.emplace_back(node);
    }
    m_reference = CropFrameMath::Corners(positions);

    m_frameItem = new QGraphicsPathItem;
    QPainterPath path;
    path.addRect(QRectF(QPointF(r.left(), r.top()), QSizeF(r.width(), r.height())));
    m_frameItem->setPath(path);
    // A pen of width 0 is cosmetic: the outline stays one pixel wide at any zoom.
    m_frameItem->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Above the shield, which is at -2, and below items left at the default 0.
    m_frameItem->setZValue(-1);
    scene->addItem(m_frameItem);

    auto* center = new VNCenterTransformItem(nullptr);
    scene->addItem(center);
    center->setPos(QRectF(QPointF(r.left(), r.top()), QSizeF(r.width(), r.height())).center());
    connect(center, &VNCenterTransformItem::MousePressed, this, &CropToolPrivate::CenterTransformNodePressed);
    connect(center, &VNCenterTransformItem::MouseReleased, this, &CropToolPrivate::CenterTransformNodeReleased);
    connect(center, &VNCenterTransformItem::PositionChangedByUser, this,
            &CropToolPrivate::CheckCenterTransformPoint);
    m_centerItem = center;

    // Comes last because the overlay is computed from the nodes and the reference set above.
    BuildOverlay();
}

// Without a scene the pointers are only dropped, not deleted, because a destroyed scene has
// already deleted its items.
void CropToolPrivate::DeleteFrame()
{
    if (m_frameScene)
    {
        DeleteShield();
        delete m_frameItem;
        delete m_overlayItem;
        delete m_centerItem.data();
        for (const QPointer<ControlNode>& node : m_nodes)
        {
            if (node)
            {
                // deleteLater keeps the node alive until control is back in the event loop, so a
                // call made during one of its signals does not destroy the sender. Hiding removes
                // it from view at once.
                node->hide();
                node->deleteLater();
            }
        }
        disconnect(m_frameScene, &QObject::destroyed, this, &CropToolPrivate::OnFrameSceneDestroyed);
    }
    m_frameItem = nullptr;
    m_overlayItem = nullptr;
    m_shieldItem = nullptr;
    m_nodes.clear();
    m_frameScene = nullptr;
    m_reference.clear();
}

Nodes CropToolPrivate::NodePositions() const
{
    Nodes positions;
    positions.reserve(m_nodes.size());
    // A node that no longer exists gives (0, 0) instead of being left out, so that the indices
    // still match the handles.
    for (const QPointer<ControlNode>& node : m_nodes)
        positions.push_back(node ? node->pos() : QPointF());
    return positions;
}

// Moves the nodes only; the outline and overlay follow with the next RefreshFrame.
void CropToolPrivate::SetNodePositions(const Nodes& positions)
{
    for (size_t i = 0; i < m_nodes.size() && i < positions.size(); ++i)
    {
        if (m_nodes[i])
            m_nodes[i]->setPos(positions[i]);
    }
}

void CropToolPrivate::RefreshFrame(const QPolygonF& reference)
{
    if (!m_frameItem || m_nodes.size() != 8)
        return;
    const Nodes positions = NodePositions();
    QTransform t;
    // The outline is stored in reference coordinates and placed by the transform. When no
    // transform exists, it keeps its last path and place.
    if (QTransform::quadToQuad(reference, CropFrameMath::Corners(positions), t))
    {
        m_frameItem->setPath(CropClosedQuad(reference));
        m_frameItem->setTransform(t);
    }
    if (!m_overlayItem)
        return;
    // The thirds scale with the frame, so a new transform is enough. The grid keeps steps of 100
    // pixels in scene coordinates, so its path must be made anew.
    if (m_cropForm.m_pGuideOverlay->currentIndex() == 1)
        m_overlayItem->setTransform(t);
    else if (m_cropForm.m_pGuideOverlay->currentIndex() == 2)
        m_overlayItem->setPath(CropFrameMath::GridPath(positions));
}

void CropToolPrivate::ShowFrameAngle()
{
    // Without the blocker, setValue would emit valueChanged, and showing an angle could set off a
    // rotation.
    const QSignalBlocker blocker(m_cropForm.m_pAngle);
    m_cropForm.m_pAngle->setValue(CropFrameMath::FrameAngle(m_reference, CropFrameMath::Corners(NodePositions())));
}

void CropToolPrivate::ShowFrameSize()
{
    if (m_nodes.size() != 8 || !m_nodes[0] || !m_nodes[2] || !m_nodes[6])
        return;
    // Lengths along the sides rather than the bounding box, so rotating the frame does not change
    // the size shown.
    m_cropForm.m_pWidth->setValue(CropRoundedLength(m_nodes[0]->pos(), m_nodes[2]->pos()));
    m_cropForm.m_pHeight->setValue(CropRoundedLength(m_nodes[0]->pos(), m_nodes[6]->pos()));
}

QPointF CropToolPrivate::CenterPosition() const
{
    return m_centerItem ? m_centerItem->pos() : QPointF(0, 0);
}

void CropToolPrivate::MoveFrame(const QPointF& delta)
{
    Nodes positions = NodePositions();
    for (QPointF& position : positions)
        position += delta;
    SetNodePositions(positions);
    RefreshFrame(m_reference);
    // The centre moves along only while it is snapped to the frame; one placed freely stays where
    // the user put it.
    if (m_centerFollowsFrame && m_centerItem)
        m_centerItem->setPos(m_centerItem->pos() + delta);
}

void CropToolPrivate::DragHandleTo(const QPointF& mouse, Qt::KeyboardModifiers modifiers)
{
    if (m_nodes.size() != 8 || m_pressedNode < 0)
        return;
    CropFrameMath::HandleDrag drag;
    drag.reference = m_reference;
    drag.pressed = m_pressPositions;
    drag.nodes = NodePositions();
    drag.node = m_pressedNode;
    drag.mouse = mouse;
    // Shift keeps the proportions only at corners, which have even indices. The ratio is the
    // document's own, so 300 x 200 gives 1.5; without a document height it stays 1.
    drag.proportional = m_pressedNode % 2 == 0 && (modifiers & Qt::ShiftModifier);
    const QSize size = m_view && m_view->GetDocument() ? m_view->GetDocument()->GetSize() : QSize();
    if (drag.proportional && size.height() > 0)
        drag.ratio = double(size.width()) / double(size.height());
    switch (drag.Apply())
    {
    case CropFrameMath::DragOutcome::ArithmeticError:
        KL_LOG_ERROR(CROP_FRAME_LOG_PATH, QStringLiteral("Arithmetic error."));
        return;
    case CropFrameMath::DragOutcome::TransformError:
        KL_LOG_ERROR(CROP_FRAME_LOG_PATH, QStringLiteral("TRANSFORM ERROR"));
        return;
    case CropFrameMath::DragOutcome::Ignored:
        return;
    case CropFrameMath::DragOutcome::Moved:
        break;
    }
    SetNodePositions(drag.nodes);
    // Corner drags alone set this flag; after a side drag m_lastPoint stays as it was.
    if (drag.movesLastPoint)
        m_lastPoint = mouse;
    // usedQuad, not m_reference, because a proportional drag reshapes the quad its positions were
    // computed from.
    RefreshFrame(drag.usedQuad);
    ShowFrameAngle();
}

void CropToolPrivate::RotateFrame(const QPointF& mouse, Qt::KeyboardModifiers modifiers)
{
    const QPointF c = CenterPosition();
    const QPointF last = m_lastPoint;
    // angleTo counts counter-clockwise from 0 to 360, while RotationAbout turns clockwise for
    // positive degrees, hence the minus sign below.
    double alpha = QLineF(c, last).angleTo(QLineF(c, mouse));
    if (modifiers == Qt::ShiftModifier)
    {
        // Returning without touching m_lastPoint lets small moves add up until they reach a step
        // of 15 degrees.
        if (std::abs(alpha) < 15)
            return;
        // Cut to whole steps: 47 becomes 45. m_lastPoint is then advanced by those 45 degrees
        // only, so the remaining 2 count towards the next step.
        alpha = double(int(alpha) / 15 * 15);
        m_lastPoint = CropFrameMath::RotationAbout(c, -alpha).map(last);
    }
    else
    {
        m_lastPoint = mouse;
    }
    const QTransform r = CropFrameMath::RotationAbout(c, -alpha);
    Nodes positions = NodePositions();
    for (QPointF& position : positions)
        position = r.map(position);
    SetNodePositions(positions);
    RefreshFrame(m_reference);
    ShowFrameAngle();
}

void CropToolPrivate::AngleChanged(double angle)
{
    if (m_nodes.size() != 8)
        return;
    const double current = CropFrameMath::FrameAngle(m_reference, CropFrameMath::Corners(NodePositions()));
    // Turns by the difference only: from 30 to 45 the frame rotates 15 degrees about the centre
    // mark, wherever that lies.
    const QTransform r = CropFrameMath::RotationAbout(CenterPosition(), angle - current);
    Nodes positions = NodePositions();
    for (QPointF& position : positions)
        position = r.map(position);
    SetNodePositions(positions);
    RefreshFrame(m_reference);
    // The methods for mouse moves do not redraw the shield; this one does so itself.
    UpdateShieldPath();
}

// Snaps the centre mark to the nearest of the eight nodes and the frame's middle. Following is
// switched off first, so it stays off unless a snap happens.
void CropToolPrivate::CheckCenterTransformPoint(QPointF point)
{
    m_centerFollowsFrame = false;
    if (m_nodes.size() != 8 || !m_centerItem)
        return;
    const Nodes positions = NodePositions();
    QPointF winner = positions[0];
    double nearest = QLineF(point, winner).length();
    for (const QPointF& position : positions)
    {
        const double distance = QLineF(point, position).length();
        if (distance < nearest)
        {
            nearest = distance;
            winner = position;
        }
    }
    // Nodes 0 and 4 are opposite corners, so their midpoint is the frame's centre at any rotation.
    const QPointF frameCentre = (positions[0] + positions[4]) / 2.0;
    const double centreDistance = QLineF(point, frameCentre).length();
    if (centreDistance < nearest)
    {
        nearest = centreDistance;
        winner = frameCentre;
    }
    const double scale = m_view ? m_view->GetScale() : 1.0;
    // The scale turns the distance into view pixels, so the snap feels the same at each zoom. At
    // scale 2 a distance of 2.5 counts as 5 and snaps, while 4 counts as 8 and does not.
    if (nearest * scale < 6)
    {
        // Keeps the item from announcing this correction as another move.
        const QSignalBlocker blocker(m_centerItem);
        m_centerItem->setPos(winner);
        m_centerFollowsFrame = true;
    }
}

void CropToolPrivate::GuidOverlayChanged(int)
{
    BuildOverlay();
}

// Replaces the old overlay each time. Index 0, or a missing scene, document or node, leaves none.
void CropToolPrivate::BuildOverlay()
{
    delete m_overlayItem;
    m_overlayItem = nullptr;
    QGraphicsScene* scene = FrameScene();
    if (!m_view || !scene || !m_lockedDocument || m_nodes.size() != 8)
        return;
    QPainterPath path;
    QTransform t;
    switch (m_cropForm.m_pGuideOverlay->currentIndex())
    {
    case 1:
        path = CropFrameMath::RuleOfThirdsPath(m_reference);
        // The thirds are drawn in reference coordinates and need this transform; for the grid t
        // stays the identity.
        QTransform::quadToQuad(m_reference, CropFrameMath::Corners(NodePositions()), t);
        break;
    case 2:
        path = CropFrameMath::GridPath(NodePositions());
        break;
    default:
        return;
    }
    m_overlayItem = new CropOverlayItem;
    m_overlayItem->setPath(path);
    m_overlayItem->setBrush(Qt::NoBrush);
    m_overlayItem->setOpacity(0.5);
    m_overlayItem->setTransform(t);
    scene->addItem(m_overlayItem);
}

void CropToolPrivate::ActivateShieldColor(bool on)
{
    if (on)
        CreateShield();
    else
        DeleteShield();
    m_cropForm.m_pShieldColor->setEnabled(on);
    m_cropForm.m_pOpacitySpin->setEnabled(on);
}

void CropToolPrivate::UpdateShadeOpacity(int op)
{
    // The field holds percent and the item takes 0 to 1, so 50 becomes 0.5. The division has to be
    // in floating point, as an integer one would give 0.
    if (m_shieldItem)
        m_shieldItem->setOpacity(op / 100.0);
}

void CropToolPrivate::CreateShield()
{
    QGraphicsScene* scene = FrameScene();
    if (!m_view || !m_lockedDocument || !scene)
        return;
    // An existing shield is kept and only gets a new path.
    if (!m_shieldItem)
    {
        m_shieldItem = new QGraphicsPathItem;
        m_shieldItem->setPen(Qt::NoPen);
        m_shieldItem->setBrush(QBrush(m_shieldColor, Qt::SolidPattern));
        m_shieldItem->setOpacity(m_cropForm.m_pOpacitySpin->value() / 100.0);
        m_shieldItem->setZValue(-2);
        scene->addItem(m_shieldItem);
    }
    UpdateShieldPath();
}

void CropToolPrivate::DeleteShield()
{
    delete m_shieldItem;
    m_shieldItem = nullptr;
}

void CropToolPrivate::UpdateShieldPath()
{
    if (!m_shieldItem || m_nodes.size() != 8)
        return;
    QPainterPath shield;
    shield.addRect(CanvasRect());
    QPainterPath frame;
    frame.addPolygon(CropFrameMath::Corners(NodePositions()));
    frame.closeSubpath();
    // Cuts the frame's quad out of the canvas rectangle, so only the area to be cropped away is
    // shaded. Parts of the frame beyond the canvas have no effect.
    shield -= frame;
    m_shieldItem->setPath(shield);
}
