/*
 * Turns mouse events of the view's graphics scene into handle drags, and edits of the tool's text
 * fields into rotations or copied scale values. A left press locks the view and picks a drag kind
 * from what lies under the pointer; moves pass the pointer to the drag method for that kind; the
 * release posts the resulting transform to the worker thread and unlocks the view. These steps
 * share m_pressed, m_dragKind, m_lastPoint and m_pressedNode, and EndDrag resets them except for
 * the last point. While no drag runs, moves only choose the cursor.
 */
#include "TransformationTool_p.h"

#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "TransformationThread.h"
#include "TransformationTool.h"
#include "VNDocumentView.h"
#include "centertransform/CenterTransformItem.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <cmath>

#define TRANSFORMATION_SCENE_LOG_PATH "src/transformationtoolprivate/TransformationTool_p"

bool TransformationToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    QGraphicsScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!scene || watched != scene)
        return false;
    switch (event->type())
    {
    case QEvent::GraphicsSceneMouseMove:
        SceneMouseMove(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMousePress:
        SceneMousePress(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseRelease:
        SceneMouseRelease(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    // False even for handled events, so the scene still delivers them to its own items, such as
    // the nodes.
    return false;
}

void TransformationToolPrivate::SceneMousePress(QGraphicsSceneMouseEvent* event)
{
    // A press while the tool's own drag runs (another button) leaves the drag
    // and its view lock to the release.
    if (m_pressed || !event || !m_view)
        return;
    VNDocumentView* view = m_view->GetView();
    if (!view || view->IsPanningEnabled())
        return;
    // With this state bit set no drag starts, and the LockedByOther kind makes SceneMouseMove
    // ignore moves altogether, cursor updates included.
    if (m_view->GetState() & 1u)
    {
        m_dragKind = LockedByOther;
        return;
    }
    if (event->button() == Qt::LeftButton)
    {
        m_thread->UpdateTarget();
        // The tool's own Lock must not reach ViewLocked, so the signal is detached around the call
        // and attached again whether or not the lock succeeds.
        disconnect(view, &VNDocumentView::Locked, this, &TransformationToolPrivate::ViewLocked);
        if (!m_view->Lock(m_owner))
        {
            // m_pressed stays false after a refused lock, so later moves only update the cursor
            // and the release does nothing.
            m_dragKind = NoMode;
        }
        else
        {
            m_pressed = true;
            FollowGesture();
            view->AllowPanning(false);
            const QPointF point = event->scenePos();
            // Later tests override earlier ones: the mode's own drag is the default, the frame's
            // inside turns it into a move, a visible node on top of the frame turns it back, and
            // the centre item wins over them all.
            m_dragKind = m_mode;
            if (m_frameItem && m_frameItem->contains(m_frameItem->mapFromScene(point)))
                m_dragKind = MoveDrag;
            for (const NodeEntry& entry : m_nodes)
            {
                if (entry.node->isVisible() && entry.node->contains(entry.node->mapFromScene(point)))
                    m_dragKind = m_mode;
            }
            if (m_centerItem && m_centerItem->contains(m_centerItem->mapFromScene(point)))
                m_dragKind = NoMode;
            m_lastPoint = point;
        }
        connect(view, &VNDocumentView::Locked, this, &TransformationToolPrivate::ViewLocked, Qt::UniqueConnection);
    }
    else if (event->button() == Qt::RightButton && m_contextMenu)
    {
        m_contextMenu->popup(event->screenPos());
    }
}

void TransformationToolPrivate::SceneMouseMove(QGraphicsSceneMouseEvent* event)
{
    if (m_centerDrag || m_dragKind == LockedByOther || !event)
        return;
    const QPointF point = event->scenePos();
    if (!m_pressed)
    {
        UpdateCursor(point);
        return;
    }
    const bool nodePressed = m_pressedNode >= 0 && m_pressedNode < int(m_nodes.size());
    // A node that reports itself pressed takes precedence over the frame hit found at the press,
    // so the move becomes the mode's own drag.
    if (m_dragKind == MoveDrag && nodePressed && m_mode != MoveDrag &&
        m_nodes.at(size_t(m_pressedNode)).node->mouseButtonState() == 1)
        m_dragKind = m_mode;
    // Free transform has no drag of its own: a pressed node scales, the frame's inside moves, and
    // anything else rotates.
    if (m_mode == FreeTransformMode)
    {
        if (nodePressed)
            m_dragKind = ScaleMode;
        else if (m_dragKind != MoveDrag)
            m_dragKind = RotateMode;
    }
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    switch (m_dragKind)
    {
    // Scaling and rotating return without advancing m_lastPoint here, while the kinds that break
    // out of the switch advance it. For a press at x = 10 and moves to 15 and 18, MoveHandles gets
    // 10 to 15, then 15 to 18, but RotateDrag gets 10 to 15, then 10 to 18.
    case ScaleMode:
        if (nodePressed)
            ScaleDrag(point);
        return;
    case RotateMode:
        RotateDrag(m_lastPoint, point);
        return;
    case SkewMode:
        if (nodePressed)
            SkewDrag(point);
        break;
    case DistortMode:
        if (nodePressed)
            DistortDrag(point);
        break;
    case PerspectiveMode:
        if (nodePressed)
            PerspectiveDrag(point);
        break;
    case MoveDrag:
        MoveHandles(m_lastPoint, point);
        break;
    default:
        return;
    }
    m_lastPoint = point;
}

void TransformationToolPrivate::SceneMouseRelease(QGraphicsSceneMouseEvent* event)
{
    if (!m_view || !m_pressed || !event || event->button() != Qt::LeftButton)
        return;
    // Posted before EndDrag, while the view is still locked and the drag state is intact.
    m_thread->PostLevelTransform(m_transform);
    EndDrag();
    UpdateCursor(event->scenePos());
}

void TransformationToolPrivate::EndDrag()
{
    if (m_pathTarget)
        WritePath(m_transform);
    // As with the lock at the press, the tool's own Unlock must not reach ViewUnlocked. A failed
    // unlock is only logged, and the drag state is reset all the same.
    VNDocumentView* view = m_view ? m_view->GetView() : nullptr;
    if (view)
        disconnect(view, &VNDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked);
    if (m_view && !m_view->Unlock(m_owner))
        KL_LOG_ERROR(TRANSFORMATION_SCENE_LOG_PATH, QStringLiteral("Unlock doc view failed."));
    if (view)
    {
        connect(view, &VNDocumentView::Unlocked, this, &TransformationToolPrivate::ViewUnlocked,
                Qt::UniqueConnection);
        view->AllowPanning(true);
    }
    m_dragKind = m_mode;
    m_pressed = false;
    m_pressedNode = -1;
    // Called after m_pressed has changed, as at the press.
    FollowGesture();
}

void TransformationToolPrivate::UpdateCursor(const QPointF& scenePoint)
{
    if (!m_view)
        return;
    // 0 is the default cursor, 1 the move cursor and 2 the rotate cursor. Outside the frame only
    // the rotating modes start from 2, and a node or the centre item under the pointer brings that
    // back to 0.
    int kind = m_mode == RotateMode || m_mode == FreeTransformMode ? 2 : 0;
    if (m_frameItem && m_frameItem->contains(m_frameItem->mapFromScene(scenePoint)))
    {
        kind = 1;
    }
    else if (kind == 2 && m_view->GetView())
    {
        QGraphicsItem* item = m_view->GetView()->itemAt(m_view->GetView()->mapFromScene(scenePoint));
        if (item && item == m_centerItem.data())
            kind = 0;
        for (const NodeEntry& entry : m_nodes)
        {
            if (item && item == entry.node)
                kind = 0;
        }
    }
    // Spares loading the pixmap and setting the cursor again on every mouse move.
    if (kind == m_cursorKind)
        return;
    if (kind == 0)
        m_view->SetCursor(QCursor());
    else if (kind == 1)
        m_view->SetCursor(QCursor(QPixmap(QStringLiteral("theme:move_tool_cursor.png")), 0, 0));
    else
        m_view->SetCursor(QCursor(QPixmap(QStringLiteral("theme:rotate_cursor.png")), 0, 0));
    m_cursorKind = kind;
}

// The tool bar's fields ----------------------------------------------------------------

void TransformationToolPrivate::AngleChanged(const QString& text)
{
    // Text that is not a number, an empty field included, reads as 0 and so asks for a turn back
    // to angle 0.
    const double value = text.toDouble();
    QLineEdit* field = m_form.m_pAngleEdit;
    if (std::abs(value) > 180)
    {
        SyncKeyHook(true);
        KLMessageBox::Critical(m_view ? m_view->GetView() : nullptr, tr("Varnex"),
                               tr("%1 %2").arg(tr("A number beetwen -180.00 and 180.00"), tr("is required.")),
                               KLMessageBox::Close, KLMessageBox::Close);
        SyncKeyHook(!m_open);
        field->setText(value < 0 ? QStringLiteral("-180.00") : QStringLiteral("180.00"));
        return;
    }
    const int cursor = field->cursorPosition();
    // RotateBy takes a difference, not the typed angle: with m_angle at 30, typing 45 turns by 15.
    // It runs only when all nine nodes exist.
    if (m_nodes.size() == 9)
        RotateBy(value - m_angle, m_referencePoint);
    // setText moves the caret to the end, so its position is saved above and restored here;
    // blocked signals keep this rewrite from announcing another change.
    const QSignalBlocker blocker(field);
    field->setText(text);
    field->setCursorPosition(cursor);
}

void TransformationToolPrivate::HScaleTextChanged(const QString&)
{
    // Remembers which scale field changed last, 1 for horizontal and 2 for vertical, for
    // MaintainRatio to copy from.
    m_scaleEntry = 1;
}

void TransformationToolPrivate::VScaleTextChanged(const QString&)
{
    m_scaleEntry = 2;
}

void TransformationToolPrivate::HSkewTextChanged(const QString&)
{
}

void TransformationToolPrivate::VSkewTextChanged(const QString&)
{
}

void TransformationToolPrivate::XRefChanged(const QString&)
{
}

void TransformationToolPrivate::YRefChanged(const QString&)
{
}

// Switching the ratio on copies the last changed scale into the other field: with 50 horizontal
// and then 80 vertical entered, both become 80. Before any change is recorded neither field is
// touched.
void TransformationToolPrivate::MaintainRatio(bool on)
{
    if (!on)
        return;
    if (m_scaleEntry == 2)
        m_form.m_pHScaleEdit->setText(m_form.m_pVScaleEdit->text());
    else if (m_scaleEntry == 1)
        m_form.m_pVScaleEdit->setText(m_form.m_pHScaleEdit->text());
}

// The vector is a copy in m_nodes order, but its pointers refer to the tool's own nodes.
std::vector<ControlNode*> TransformationToolPrivate::GetNodes() const
{
    std::vector<ControlNode*> nodes;
    for (const NodeEntry& entry : m_nodes)
        nodes.push_back(entry.node);
    return nodes;
}
