/*
 * Lets the user lay a line on the document, drag its ends or the whole of it, and read its length
 * and angle in the tool bar. A press picks an end node, the line or a free place; moves then write
 * pixel positions into the current document's record, redraw the line from the nodes and fill the
 * labels from the record. The records are the lasting state: the graphics go when the tool is
 * switched off or the view changes, and BuildGraphics makes them again. A changed point must
 * therefore reach the record, or the next rebuild loses it.
 */
#include "Ruler_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLScenePixel.h"
#include "OToolBoxButton.h"
#include "PathStrokeItem.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "transformationtoolprivate/ProjectPointOntoLine.h"
#include "ui_RulerToolBar.h"

#include <QtCore/QLineF>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace
{
const char* const kRulerActiveKey = "Ruler/Active";
const int kRulerButtonPosition = 12;
const double kRulerSamePlace = 1e-12;
// Half the size of the area searched around the mouse in view coordinates, so a thin line need not
// be hit exactly.
const double kRulerHitRadius = 3.0;
const double kRulerNodeArm = 5.0;

bool RulerSamePlace(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) <= kRulerSamePlace && std::abs(a.y() - b.y()) <= kRulerSamePlace;
}

// The direction a Shift drag snaps to for a line at angle a (QLineF::angle).
QPointF RulerSnapDirection(const QLineF& line)
{
    double a = line.angle();
    if (a > 180)
        a -= 360;
    if (a >= 0)
    {
        if (a < 22.5)
            return {1, 0};
        if (a < 67.5)
            return {1, -1};
        if (a < 112.5)
            return {0, -1};
        if (a < 147.5)
            return {-1, -1};
        return {-1, 0};
    }
    if (a > -22.5)
        return {1, 0};
    if (a > -67.5)
        return {1, 1};
    if (a > -112.5)
        return {0, 1};
    if (a > -147.5)
        return {-1, 1};
    return {-1, 0};
}

// The measured angle in degrees, 0 .. 360, and the length.
double RulerAngle(const RulerPoints& record, double* length)
{
    if (record.hasVertex)
    {
        const QLineF armA(record.vertex, record.point1);
        const QLineF armB(record.vertex, record.point2);
        if (length)
            *length = armB.length() + armA.length();
        return armA.angleTo(armB);
    }
    const QLineF line(record.point1, record.point2);
    if (length)
        *length = line.length();
    return line.angle();
}
} // namespace

RulerPrivate::RulerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
    connect(this, &KLViewToolBase::OnActivate, this, &RulerPrivate::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &RulerPrivate::DocumentViewChangedSlot);
}

RulerPrivate::~RulerPrivate()
{
    // Goes first, because it still uses the tool bar's buttons and the scene.
    RemoveGraphics();
    delete m_toolBar;
    delete m_toolButton;
    m_records.clear();
}

// Settings and widgets -------------------------------------------------------

void RulerPrivate::SaveSettings()
{
    if (VNActivateAction* action = GetActivateAction())
        VNApplication::SetUserValue(QLatin1String(kRulerActiveKey), action->IsChecked());
}

void RulerPrivate::LoadSettings()
{
    VNActivateAction* action = GetActivateAction();
    if (!action)
        return;
    // Without a saved value the tool starts inactive.
    const bool active = VNApplication::GetUserValue(QLatin1String(kRulerActiveKey), false).toBool();
    action->SetChecked(active);
    if (m_toolButton)
        m_toolButton->setChecked(active);
}

QWidget* RulerPrivate::GetToolWidget()
{
    return nullptr;
}

QWidget* RulerPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* RulerPrivate::GetToolButton()
{
    return m_toolButton;
}

int RulerPrivate::GetToolButtonPosition()
{
    return kRulerButtonPosition;
}

void RulerPrivate::CreateToolWidget()
{
}

// The buttons act on the press, not on the click. The widget owns the controls that m_bar points
// to, so other methods test m_toolBar before they touch m_bar.
void RulerPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    m_bar.reset(new Ui::RulerToolBar);
    m_bar->setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Ruler toolbar"));
    connect(m_bar->m_pClearBtn, &QToolButton::pressed, this, &RulerPrivate::ClearBtnPressed);
    connect(m_bar->m_pStraightenBtn, &QToolButton::pressed, this, &RulerPrivate::StraightenBtnPressed);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void RulerPrivate::CreateToolButton()
{
    m_toolButton = new OToolBoxButton(nullptr);
    // Both mouse buttons lead to the same slot.
    connect(m_toolButton, &OToolBoxButton::LMousePressed, this, &RulerPrivate::ToolBoxButtonPressed);
    connect(m_toolButton, &OToolBoxButton::RMousePressed, this, &RulerPrivate::ToolBoxButtonPressed);
    m_toolButton->SetShortcut(QKeySequence(Qt::Key_R));
    // The action belongs to the tool's parent, not to the button, so deleting the button in the
    // destructor leaves it alive.
    auto* action = new QAction(VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:ruler.png"))),
                               tr("Ruler tool"), parent());
    action->setCheckable(true);
    action->setChecked(true);
    m_toolButton->setDefaultAction(action);
    m_toolButton->setChecked(false);
}

QCursor RulerPrivate::GetToolCursor()
{
    return QCursor(QPixmap(QStringLiteral("theme:ruler_cursor.png")), 7, 7);
}

// Records --------------------------------------------------------------------

RulerPoints* RulerPrivate::Record()
{
    KLDocumentInterface* document = GetDocumentView() ? GetDocumentView()->GetDocument() : nullptr;
    if (!document)
        return nullptr;
    if (!m_records.contains(document))
    {
        // Clearing a measurement leaves these connections in place, so a document measured again
        // would be connected twice without UniqueConnection.
        connect(document, &KLDocumentInterface::AboutToClose, this, &RulerPrivate::DropRecord, Qt::UniqueConnection);
        connect(document, &QObject::destroyed, this, &RulerPrivate::DropDestroyedRecord, Qt::UniqueConnection);
    }
    return &m_records[document];
}

// Looks up without inserting, so asking for a measurement never creates one.
RulerPoints* RulerPrivate::ExistingRecord()
{
    KLDocumentInterface* document = GetDocumentView() ? GetDocumentView()->GetDocument() : nullptr;
    auto found = m_records.find(document);
    return document && found != m_records.end() ? &found.value() : nullptr;
}

void RulerPrivate::DropRecord(KLDocumentInterface* document)
{
    m_records.remove(document);
}

void RulerPrivate::DropDestroyedRecord(QObject* document)
{
    // The document is only a QObject by now: compare addresses.
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
    {
        if (static_cast<QObject*>(it.key()) == document)
        {
            // The iterator is invalid after the erase and a document has one entry at most, so the
            // search ends here.
            m_records.erase(it);
            return;
        }
    }
}

// Graphics -------------------------------------------------------------------

ControlNode* RulerPrivate::MakeEndNode(int k, const QPoint& pixel, const char* movedSlot, const char* releasedSlot)
{
    auto* node = new ControlNode(nullptr);
    QPainterPath cross;
    cross.moveTo(-kRulerNodeArm, 0);
    cross.lineTo(kRulerNodeArm, 0);
    cross.moveTo(0, -kRulerNodeArm);
    cross.lineTo(0, kRulerNodeArm);
    node->setShape(cross);
    QFont font;
    font.setPointSize(8);
    node->setLabel(QStringLiteral("%1").arg(k), QPointF(3, 11), font);
    node->useInverseColor(true);
    node->useShapeAsBoundRect(true);
    m_graphicsScene->addItem(node);
    // Placed before the signals are connected, so that the first placement does not count as a
    // move by the user.
    node->setPos(KLScenePixel::PixelCentre(pixel));
    connect(node, SIGNAL(positionChanged(ControlNode*, QPointF)), this, movedSlot);
    connect(node, SIGNAL(mouseReleased(ControlNode*)), this, releasedSlot);
    return node;
}

// Moves the marker when there is one already, so at most one exists.
void RulerPrivate::MakeVertexMarker(const QPointF& scenePosition)
{
    if (!m_graphicsScene)
        return;
    if (!m_vertexMarker)
    {
        QPainterPath circle;
        circle.addEllipse(QRectF(-3, -3, 6, 6));
        m_vertexMarker = new PathStrokeItem(circle, nullptr);
        m_vertexMarker->useInverseColor(true);
        // Keeps the circle the same size on screen at any zoom.
        m_vertexMarker->setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
        m_vertexMarker->setZValue(0);
        m_graphicsScene->addItem(m_vertexMarker);
    }
    m_vertexMarker->setPos(scenePosition);
}

// May run with nothing to remove, and leaves the records alone. It disconnects the nodes before
// taking them off the scene, so that no slot runs for a half-removed ruler.
void RulerPrivate::RemoveGraphics()
{
    // Items the scene took with it when it went are not deleted again.
    const bool sceneAlive = !m_graphicsScene.isNull();
    if (m_node1)
    {
        disconnect(m_node1, nullptr, this, nullptr);
        if (sceneAlive && m_node1->scene())
            m_node1->scene()->removeItem(m_node1);
        // Deleted later, not now: NodeReleased can come here through ClearBtnPressed while the
        // node is still emitting its own signal.
        m_node1->deleteLater();
    }
    if (m_node2)
    {
        disconnect(m_node2, nullptr, this, nullptr);
        if (sceneAlive && m_node2->scene())
            m_node2->scene()->removeItem(m_node2);
        m_node2->deleteLater();
    }
    if (sceneAlive)
    {
        // These two are plain pointers that do not notice their item's end, which is why the scene
        // must still live for them to be deleted.
        delete m_vertexMarker;
        delete m_line;
    }
    m_node1 = nullptr;
    m_node2 = nullptr;
    m_vertexMarker = nullptr;
    m_line = nullptr;
    if (m_graphicsScene)
        disconnect(m_graphicsScene, &QObject::destroyed, this, &RulerPrivate::SceneGone);
    m_graphicsScene = nullptr;
    if (m_toolBar)
    {
        m_bar->m_pStraightenBtn->setEnabled(false);
        m_bar->m_pClearBtn->setEnabled(false);
    }
}

// Only forgets the pointers. Deleting the marker or the line here would free them twice.
void RulerPrivate::SceneGone()
{
    m_node1 = nullptr;
    m_node2 = nullptr;
    m_vertexMarker = nullptr;
    m_line = nullptr;
}

// Starts from nothing each time, so it can be called again after any change of record or view.
// Without a view, a scene or a record the ruler stays hidden and its two buttons stay disabled.
void RulerPrivate::BuildGraphics()
{
    RemoveGraphics();
    IDocumentView* handle = GetDocumentView();
    if (!handle || !handle->GetDocument() || !handle->GetScene())
        return;
    const RulerPoints* record = ExistingRecord();
    if (!record)
        return;
    m_graphicsScene = handle->GetScene();
    connect(m_graphicsScene, &QObject::destroyed, this, &RulerPrivate::SceneGone, Qt::UniqueConnection);
    const RulerPoints points = *record;
    m_node1 = MakeEndNode(1, points.point1, SLOT(Node1Moved(ControlNode*, QPointF)), SLOT(Node1Released(ControlNode*)));
    m_node2 = MakeEndNode(2, points.point2, SLOT(Node2Moved(ControlNode*, QPointF)), SLOT(Node2Released(ControlNode*)));
    // Must come before RebuildLine, which leads the path through the marker if there is one.
    if (points.hasVertex)
        MakeVertexMarker(KLScenePixel::PixelCentre(points.vertex));
    m_line = new PathStrokeItem(nullptr);
    m_line->useInverseColor(true);
    // Below the marker's level of 0, so the line does not cover it.
    m_line->setZValue(-1);
    m_graphicsScene->addItem(m_line);
    RebuildLine();
    if (m_toolBar)
    {
        m_bar->m_pStraightenBtn->setEnabled(true);
        m_bar->m_pClearBtn->setEnabled(true);
    }
}

// Draws from node 1 over the vertex, if any, to node 2. The path is in scene coordinates, so the
// item itself has to stay at the origin.
void RulerPrivate::RebuildLine()
{
    if (!m_line || !m_node1 || !m_node2)
        return;
    QPainterPath path(m_node1->scenePos());
    if (m_vertexMarker)
        path.lineTo(m_vertexMarker->scenePos());
    path.lineTo(m_node2->scenePos());
    m_line->setPath(path);
    m_line->setPos(0, 0);
}

// Measurement ----------------------------------------------------------------

void RulerPrivate::ClearLabels()
{
    if (!m_toolBar)
        return;
    for (QLabel* label : {m_bar->m_pX1PosLbl, m_bar->m_pY1PosLbl, m_bar->m_pX2PosLbl, m_bar->m_pY2PosLbl,
                          m_bar->m_pLenLbl, m_bar->m_pAngleLbl})
        label->clear();
}

// Reads the record, not the nodes, so callers store the new points first. From (0, 0) to (10, 10)
// the line's angle is 315, folded to -45 and shown as 45.00, with a length of 14.14.
void RulerPrivate::ShowMeasurement()
{
    const RulerPoints* record = ExistingRecord();
    if (!record)
    {
        ClearLabels();
        return;
    }
    if (!m_toolBar)
        return;
    double length = 0;
    double angle = RulerAngle(*record, &length);
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    // Shown so that a line running down to the right has a positive angle; a
    // level line shows 0.00, not -0.00.
    angle = -angle + 0.0;
    m_bar->m_pAngleLbl->setText(QStringLiteral("%1 %2").arg(angle, 0, 'f', 2).arg(QChar(0x00B0)));
    m_bar->m_pX1PosLbl->setText(QString::number(record->point1.x()));
    m_bar->m_pY1PosLbl->setText(QString::number(record->point1.y()));
    m_bar->m_pX2PosLbl->setText(QString::number(record->point2.x()));
    m_bar->m_pY2PosLbl->setText(QString::number(record->point2.y()));
    m_bar->m_pLenLbl->setText(QString::number(length, 'f', 2));
}

// Slots ----------------------------------------------------------------------

void RulerPrivate::EndDrag()
{
    m_dragging = false;
    UnlockDocument();
    EnableShortcuts();
}

void RulerPrivate::ActivateSlot(bool on)
{
    if (on)
    {
        BuildGraphics();
        ShowMeasurement();
        return;
    }
    // The record stays, so switching the tool on again brings the same measurement back.
    RemoveGraphics();
    EndDrag();
}

void RulerPrivate::DocumentViewChangedSlot(IDocumentView*, IDocumentView*)
{
    // Comes before the test for activation, so a drag ends even when the tool is no longer active.
    EndDrag();
    if (!IsActivated())
        return;
    RemoveGraphics();
    BuildGraphics();
    ShowMeasurement();
}

// Drops the current document's measurement only. It serves the button, Straighten and NodeReleased
// alike, and pointers from Record or ExistingRecord must not be used after it.
void RulerPrivate::ClearBtnPressed()
{
    RemoveGraphics();
    ClearLabels();
    if (IDocumentView* handle = GetDocumentView())
        m_records.remove(handle->GetDocument());
}

// Mouse ----------------------------------------------------------------------

void RulerPrivate::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_dragging = false;
    IDocumentView* handle = GetDocumentView();
    if (!event || !handle || !handle->GetScene())
        return;
    // The search is made in view coordinates, so the reach of 3 does not shrink or grow with the
    // zoom.
    const QList<QGraphicsItem*> items =
        handle->ItemsInEllipse(handle->MapFromScene(event->scenePos()), kRulerHitRadius, kRulerHitRadius);
    ControlNode* pressed = nullptr;
    // The nodes are tried before the line, which runs through them and would otherwise take their
    // presses. Where both nodes overlap, node 1 wins.
    if (m_node1 && items.contains(m_node1))
        pressed = m_node1;
    else if (m_node2 && items.contains(m_node2))
        pressed = m_node2;
    if (pressed)
    {
        // Alt must be the only modifier. The vertex is set where the pressed end stands, so
        // dragging that end away opens the second arm; with both ends in one place there is no
        // line to bend.
        if (!RulerSamePlace(m_node1->scenePos(), m_node2->scenePos())
            && QGuiApplication::keyboardModifiers() == Qt::AltModifier)
        {
            RulerPoints* record = ExistingRecord();
            // A second Alt press keeps the vertex and its marker where they are.
            if (record && !record->hasVertex)
            {
                record->vertex = KLScenePixel::ToPixel(pressed->scenePos());
                record->hasVertex = true;
                MakeVertexMarker(pressed->scenePos());
            }
        }
        // The press goes on to the node even when the lock is refused.
        LockDocument();
        DisableShortcuts();
        return;
    }
    if (m_line && items.contains(m_line))
    {
        // The start positions are kept so that MouseMoveEvent can shift the whole ruler from them.
        m_dragging = true;
        m_dragPress = event->scenePos();
        m_dragNode1 = m_node1 ? m_node1->scenePos() : QPointF();
        m_dragNode2 = m_node2 ? m_node2->scenePos() : QPointF();
        m_dragVertex = m_vertexMarker ? m_vertexMarker->scenePos() : QPointF();
        LockDocument();
        DisableShortcuts();
        return;
    }
    // A new measurement replaces the old one only if the document can be locked.
    if (!LockDocument())
        return;
    DisableShortcuts();
    RulerPoints* record = Record();
    if (!record)
        return;
    const QPoint pixel = KLScenePixel::ToPixel(event->scenePos());
    // Both ends start on the pressed pixel. The vertex is reset because the record may still hold
    // an earlier measurement.
    record->point1 = pixel;
    record->point2 = pixel;
    record->vertex = QPoint();
    record->hasVertex = false;
    BuildGraphics();
    ShowMeasurement();
}

void RulerPrivate::MouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_dragging || !event)
        return;
    // Measured from the press and added to the start positions, not to the last ones, so rounding
    // to whole pixels does not add up during a drag.
    const QPointF delta = event->scenePos() - m_dragPress;
    const QPointF d(KLScenePixel::ToPixel(delta.x()), KLScenePixel::ToPixel(delta.y()));
    if (d.isNull())
        return;
    for (auto [node, origin] : {std::pair<ControlNode*, QPointF>(m_node1, m_dragNode1), {m_node2, m_dragNode2}})
    {
        if (!node)
            continue;
        // Keeps NodeMoved from answering these moves: it would handle one end alone and, with
        // Shift held, snap it out of line with the other.
        const bool blocked = node->blockSignals(true);
        node->setPos(origin + d);
        node->blockSignals(blocked);
    }
    if (m_vertexMarker)
        m_vertexMarker->setPos(m_dragVertex + d);
    RebuildLine();
    IDocumentView* handle = GetDocumentView();
    if (handle && handle->GetDocument())
    {
        // Asked before Record, which creates a missing entry. If the document's record went during
        // the drag, the new one knows of no vertex and takes that from the marker below.
        const bool known = ExistingRecord() != nullptr;
        RulerPoints* record = Record();
        if (m_node1)
            record->point1 = KLScenePixel::ToPixel(m_node1->scenePos());
        if (m_node2)
            record->point2 = KLScenePixel::ToPixel(m_node2->scenePos());
        if (m_vertexMarker)
            record->vertex = KLScenePixel::ToPixel(m_vertexMarker->scenePos());
        if (!known)
            record->hasVertex = m_vertexMarker != nullptr;
    }
    ShowMeasurement();
}

void RulerPrivate::MouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    m_dragging = false;
    // The shortcuts come back only when UnlockDocument reports success.
    if (UnlockDocument())
        EnableShortcuts();
}

// End nodes ------------------------------------------------------------------

void RulerPrivate::Node1Moved(ControlNode*, QPointF position)
{
    NodeMoved(1, position);
}

void RulerPrivate::Node2Moved(ControlNode*, QPointF position)
{
    NodeMoved(2, position);
}

// Moves one end and leaves the other; any k but 1 means node 2. Without a view the node still
// settles on a pixel centre, but nothing is recorded.
void RulerPrivate::NodeMoved(int k, const QPointF& position)
{
    QPoint pixel = KLScenePixel::ToPixel(position);
    if (GetDocumentView())
    {
        RulerPoints* record = Record();
        if (!record)
            return;
        if (QGuiApplication::keyboardModifiers() == Qt::ShiftModifier)
        {
            // Shift turns the arm about the vertex, or the line about its other end. With the
            // reference at (10, 10) and node 2 dragged to (30, 14), the angle is about -11, the
            // direction (1, 0) is chosen and the end is brought onto the level line through the
            // reference.
            const QPoint reference = record->hasVertex ? record->vertex : (k == 1 ? record->point2 : record->point1);
            const QLineF line = k == 1 ? QLineF(pixel, reference) : QLineF(reference, pixel);
            const QPointF projected =
                ProjectPointOntoLine(position, RulerSnapDirection(line), KLScenePixel::PixelCentre(reference));
            pixel = KLScenePixel::ToPixel(projected);
        }
        (k == 1 ? record->point1 : record->point2) = pixel;
    }
    if (ControlNode* node = k == 1 ? m_node1 : m_node2)
    {
        // This method answers the node's own positionChanged signal, so moving the node with
        // signals on could call it again.
        const bool blocked = node->blockSignals(true);
        node->setPos(KLScenePixel::PixelCentre(pixel));
        node->blockSignals(blocked);
        RebuildLine();
    }
    ShowMeasurement();
}

void RulerPrivate::Node1Released(ControlNode*)
{
    NodeReleased(1);
}

void RulerPrivate::Node2Released(ControlNode*)
{
    NodeReleased(2);
}

void RulerPrivate::NodeReleased(int k)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle)
        return;
    ControlNode* node = k == 1 ? m_node1 : m_node2;
    if (node && m_vertexMarker)
    {
        // An end dropped on the vertex straightens the line again. The comparison is made in view
        // coordinates, as the user sees it. An Alt press released without a drag thus sets a
        // vertex and takes it away at once.
        const QPainterPath circle = handle->MapFromScene(m_vertexMarker->mapToScene(m_vertexMarker->path()));
        const QPoint markerPoint = handle->MapFromScene(m_vertexMarker->scenePos());
        const QPoint nodePoint = handle->MapFromScene(node->scenePos());
        RulerPoints* record = ExistingRecord();
        if ((markerPoint == nodePoint || circle.contains(QPointF(nodePoint))) && record)
        {
            record->hasVertex = false;
            delete m_vertexMarker;
            m_vertexMarker = nullptr;
            RebuildLine();
        }
    }
    // Both ends are needed for the comparisons that follow.
    if (!m_node1 || !m_node2)
        return;
    // Ends in one place measure nothing, so the record goes too, not just the graphics.
    if (RulerSamePlace(m_node1->scenePos(), m_node2->scenePos()))
    {
        ClearBtnPressed();
        return;
    }
    // Ends on different document pixels can share one view pixel when zoomed out; such a ruler
    // could not be seen or grasped, and is cleared as well.
    if (handle->MapFromScene(m_node1->scenePos()) != handle->MapFromScene(m_node2->scenePos()))
        ShowMeasurement();
    else
        ClearBtnPressed();
}
