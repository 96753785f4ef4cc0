/*
 * Turns mouse events of the view's scene into a first crop rectangle and then into changes of the
 * crop frame. eventFilter picks the handlers by m_cropState. In the init state a press locks the
 * view and adds a rubber band, moves resize it, and the release removes it and passes its
 * rectangle to EnterTransformState. In the transform state a press picks a provisional m_dragMode,
 * the moves settle and apply it, and the release resets it. m_viewLockHeld tells both the press
 * and move handlers of the transform state whether a drag is under way.
 */
#include "CropTool_p.h"

#include "CropTool.h"
#include "ControlNode.h"
#include "GeometryItem.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "RectangleItem.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "VNDocumentView.h"
#include "VNSelectionPainter.h"
#include "centertransform/VNCenterTransformItem.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPen>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>

#include <memory>

#define CROP_MOUSE_LOG_PATH "src/croptoolprivate/CropTool_p"

namespace
{
// Restores the override cursor on every way out.
struct CropWaitCursor
{
    CropWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CropWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CropWaitCursor(const CropWaitCursor&) = delete;
    CropWaitCursor& operator=(const CropWaitCursor&) = delete;
};
} // namespace

bool CropToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    // The scene is looked up anew for each event, so events from a scene that the view no longer
    // shows are ignored.
    QGraphicsScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!scene || watched != scene || !event)
        return false;
    switch (event->type())
    {
    case QEvent::GraphicsSceneMousePress:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (m_cropState == TransformState)
            PressInTransformState(mouse);
        else
            PressInInitState(mouse);
        break;
    }
    case QEvent::GraphicsSceneMouseMove:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (m_cropState == TransformState)
            MoveInTransformState(mouse);
        else
            MoveInInitState(mouse);
        break;
    }
    case QEvent::GraphicsSceneMouseRelease:
    {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (m_cropState == TransformState)
            ReleaseInTransformState(mouse);
        else
            ReleaseInInitState(mouse);
        break;
    }
    default:
        break;
    }
    // The filter sees an event before the scene does. Returning false lets the scene go on to
    // deliver it to its items, such as the control nodes.
    return false;
}

bool CropToolPrivate::FixedSize(int& w, int& h) const
{
    w = m_startForm.m_pWidthSpn->value();
    h = m_startForm.m_pHeightSpn->value();
    // Both values must be above zero to fix the size: 80 by 0 still means a free drag. The outputs
    // are written in either case.
    return w > 0 && h > 0;
}

// The init state: the first rectangle ----------------------------------------------

void CropToolPrivate::PressInInitState(QGraphicsSceneMouseEvent* event)
{
    if (!m_view)
    {
        KL_LOG_ERROR(CROP_MOUSE_LOG_PATH, QStringLiteral("Error in crop tool state: mousePressInInitState."));
        return;
    }
    QGraphicsScene* scene = m_view->GetScene();
    // Bit 0 is the one that PressInTransformState reads as busy.
    if ((m_view->GetState() & 1u) || !scene)
        return;
    if (!m_view->Lock(m_owner))
    {
        KL_LOG_ERROR(CROP_MOUSE_LOG_PATH, QStringLiteral("Lock view failed: mousePressInInitState."));
        return;
    }
    m_viewLockHeld = true;
    // With a selection the press keeps the view lock but makes no band. ReleaseInInitState takes
    // the missing band as the sign to drop the lock and deselect.
    KLDocumentInterface* document = m_view->GetDocument();
    if (document && document->HasSelection())
        return;
    // Drawing goes on without the document lock when another holds it.
    LockDocument(document);

    auto* band = dynamic_cast<RectangleItem*>(GeometryItem::ItemFactory.Create(2));
    if (!band)
        return;
    m_rubberBand = band;
    const QPointF p = event->scenePos();
    const QSize size = document ? document->GetSize() : QSize();
    QRectF rect;
    int w = 0;
    int h = 0;
    if (FixedSize(w, h))
    {
        rect = CropFrameMath::FixedSizeRect(p, w, h, size.width(), size.height());
    }
    else
    {
        const QPointF clamped = CropFrameMath::ClampInto(p, CanvasRect());
        // Adding 0.5 before the cast rounds to whole pixels, so 10.4 starts at 10 and 10.6 at 11.
        // The rectangle starts empty and grows in MoveInInitState.
        rect = QRectF(int(clamped.x() + 0.5), int(clamped.y() + 0.5), 0, 0);
    }
    band->setRect(rect);
    scene->addItem(band);
    // The same press still reaches the scene after the filter, so the band must not react by being
    // moved or selected itself.
    band->setFlag(QGraphicsItem::ItemIsMovable, false);
    band->setFlag(QGraphicsItem::ItemIsSelectable, false);
    band->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    band->setAnimated(40, 6, new VNSelectionPainter(band));
    band->startAnimate();
}

void CropToolPrivate::MoveInInitState(QGraphicsSceneMouseEvent* event)
{
    if (!m_rubberBand)
        return;
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    const QSize size = document ? document->GetSize() : QSize();
    int w = 0;
    int h = 0;
    if (FixedSize(w, h))
    {
        // With a fixed size the whole rectangle follows the pointer; no corner is dragged.
        m_rubberBand->setRect(CropFrameMath::FixedSizeRect(event->scenePos(), w, h, size.width(), size.height()));
        return;
    }
    // Node 0 stays where the drag began and node 2 follows the pointer.
    ControlNode* corner = m_rubberBand->getCNodeByIndex(2);
    ControlNode* anchor = m_rubberBand->getCNodeByIndex(0);
    if (!corner || !anchor)
        return;
    QPointF p = CropFrameMath::ClampInto(event->scenePos(), CanvasRect());
    // Shift holds the drag to the canvas proportions, for example 1.5 for 300 x 200. The height
    // test guards the division.
    if ((event->modifiers() & Qt::ShiftModifier) && size.height() > 0)
        p = CropFrameMath::RatioPoint(anchor->scenePos(), corner->scenePos(), p,
                                      double(size.width()) / double(size.height()));
    // An item's position is in its parent's coordinates, so the scene point is mapped into the
    // band first.
    corner->setPos(m_rubberBand->mapFromScene(p));
}

void CropToolPrivate::ReleaseInInitState(QGraphicsSceneMouseEvent*)
{
    if (m_rubberBand)
    {
        UnlockDocument();
        RectangleItem* band = m_rubberBand;
        // The member is cleared before the band is hidden and queued for deletion, so a later move
        // cannot touch it.
        m_rubberBand = nullptr;
        // The bounding rectangle has positive sides whatever the drag direction: from (50, 50) to
        // (10, 20) gives 40 x 30 at (10, 20).
        const QRect r = band->mapToScene(band->rect()).boundingRect().toRect();
        band->hide();
        band->deleteLater();
        ReleaseViewLock("Error unlock view: mouseReleaseInInitState.");
        m_viewLockHeld = false;
        // A click without a drag leaves a rectangle of zero size, which is not valid, so no frame
        // appears. Both locks have been given back by this point.
        if (r.isValid())
            EnterTransformState(r);
        return;
    }
    ReleaseViewLock("Error unlock view: mouseReleaseInInitState.");
    m_viewLockHeld = false;
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (document && document->HasSelection())
        Deselect(document);
}

void CropToolPrivate::Deselect(KLDocumentInterface* document)
{
    const CropWaitCursor wait;
    auto data = std::make_unique<SelectionCommandData>();
    data->SetSelectionOp(SelectionCommandData::Replace);
    // Replacing the selection with an empty path is what clears it. The old mask and its offset
    // are stored next for undo.
    data->SetSelectionGeometry(QPainterPath());
    data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    auto command = std::make_unique<SelectionCommand>(document);
    command->setText(tr("Deselect"));
    // The raw pointer is taken before release() empties data, because KLRecordCommand needs it
    // after the command has received the data.
    KeloCommandData* raw = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(m_view ? m_view->GetHistory() : nullptr, std::move(command), raw);
}

// The transform state: dragging the frame ----------------------------------------------

void CropToolPrivate::PressInTransformState(QGraphicsSceneMouseEvent* event)
{
    // A second button pressed during this tool's own drag changes nothing:
    // the drag keeps its view lock until its release.
    if (m_viewLockHeld)
        return;
    if (!event || !m_view)
        return;
    const bool busy = m_view->GetState() & 1u;
    if (busy)
        m_dragMode = DragBusy;
    const QPointF p = event->scenePos();
    if (event->button() == Qt::LeftButton)
    {
        if (m_view->Lock(m_owner))
        {
            m_viewLockHeld = true;
            // Pending means that the press hit neither the frame nor the centre. It turns into a
            // rotation at the first move, unless a node was pressed.
            m_dragMode = DragPending;
            if (m_frameItem && m_frameItem->contains(m_frameItem->mapFromScene(p)))
                m_dragMode = DragMove;
            // The centre is tested last so that it wins over the frame around it; the frame must
            // not move while the centre is dragged.
            if (m_centerItem && m_centerItem->contains(m_centerItem->mapFromScene(p)))
                m_dragMode = DragNone;
            m_lastPoint = p;
        }
        else if (!busy)
        {
            m_dragMode = DragNone;
        }
    }
    else if (event->button() == Qt::RightButton && m_contextMenu)
    {
        m_contextMenu->popup(event->screenPos());
    }
}

void CropToolPrivate::NodePressed(ControlNode* node)
{
    int index = -1;
    for (size_t i = 0; i < m_nodes.size(); ++i)
    {
        if (m_nodes[i] == node)
            index = int(i);
    }
    // A node that is not part of the frame leaves the drag state as it was.
    if (index < 0)
        return;
    m_pressedNode = index;
    // Keeps the positions from before the drag, for the whole frame and not just the pressed node.
    m_pressPositions = NodePositions();
}

void CropToolPrivate::CenterTransformNodePressed()
{
    m_centerPressed = true;
}

void CropToolPrivate::CenterTransformNodeReleased()
{
    m_centerPressed = false;
}

void CropToolPrivate::MoveInTransformState(QGraphicsSceneMouseEvent* event)
{
    const QPointF p = event->scenePos();
    // Without the lock no drag is running, so the move just updates the cursor.
    if (!m_viewLockHeld)
    {
        UpdateHoverCursor(p);
        return;
    }
    // The comparison is exact: holding a second button along with the left one pauses the drag.
    if (event->buttons() != Qt::LeftButton || m_centerPressed)
        return;
    // A pressed node overrides the mode chosen at the press, which may be DragMove where a node
    // overlaps the frame.
    if (m_pressedNode >= 0)
        m_dragMode = DragHandle;
    else if (m_dragMode == DragPending)
        m_dragMode = DragRotate;
    switch (m_dragMode)
    {
    case DragHandle:
        DragHandleTo(p, event->modifiers());
        break;
    case DragRotate:
        RotateFrame(p, event->modifiers());
        break;
    case DragMove:
        MoveFrame(p - m_lastPoint);
        // MoveFrame takes a step, not a total, so the last point must advance. Pointer x values of
        // 10, 14 and 19 give steps of 4 and 5.
        m_lastPoint = p;
        break;
    default:
        break;
    }
    ShowFrameSize();
}

void CropToolPrivate::ReleaseInTransformState(QGraphicsSceneMouseEvent* event)
{
    // The release of a second button while the dragging one is still held
    // belongs to no drag.
    if (m_viewLockHeld && event && (event->buttons() & Qt::LeftButton))
        return;
    ReleaseViewLock("Unlock view failed.");
    UpdateShieldPath();
    m_dragMode = DragPending;
    // A node index left over from this drag would turn the next one into DragHandle.
    m_pressedNode = -1;
    if (event)
        UpdateHoverCursor(event->scenePos());
}

void CropToolPrivate::UpdateHoverCursor(const QPointF& point)
{
    if (m_cropState != TransformState || !m_view)
        return;
    // The tests run from weakest to strongest: rotate outside the frame, move inside it, and the
    // arrow over a handle or the centre even where the frame contains the point.
    int kind = RotateCursor;
    if (m_frameItem && m_frameItem->contains(m_frameItem->mapFromScene(point)))
        kind = MoveCursor;
    if (VNDocumentView* view = m_view->GetView())
    {
        QGraphicsItem* top = view->itemAt(view->mapFromScene(point));
        bool onHandle = top && top == static_cast<QGraphicsItem*>(m_centerItem.data());
        // An emptied QPointer gives null, and the test of top keeps it from matching when no item
        // is under the pointer.
        for (const QPointer<ControlNode>& node : m_nodes)
            onHandle = onHandle || (top && top == static_cast<QGraphicsItem*>(node.data()));
        if (onHandle)
            kind = ArrowCursor;
    }
    // Hovering calls this on each move, so an unchanged kind returns before a pixmap is loaded
    // again.
    if (kind == m_cursorKind)
        return;
    switch (kind)
    {
    case MoveCursor:
        m_view->SetCursor(QCursor(QPixmap(QStringLiteral("theme:move_tool_cursor.png")), 0, 0));
        break;
    case RotateCursor:
        m_view->SetCursor(QCursor(QPixmap(QStringLiteral("theme:rotate_cursor.png")), 0, 0));
        break;
    default:
        m_view->SetCursor(QCursor());
        break;
    }
    m_cursorKind = kind;
}
