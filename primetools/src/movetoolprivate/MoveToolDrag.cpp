// The move tool's drag: press, mouse moves and release on the bound view's
// scene.

#include "MoveTool_p.h"

#include "CopyPasteBase.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KeloAppKeyHook.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "selectionmenu/KLRecordCommand.h"
#include "MoveTool.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QMatrix4x4>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <memory>

namespace
{
const char* const MoveDragLogPath = "src/movetoolprivate/MoveTool_p";
// Lock flags that keep a layer from moving: position and all.
constexpr uint MoveDragPositionLocks = 4u | 8u;
constexpr uint MoveDragImageLock = 2u;
}

// Only watches the bound view's scene: it answers false in each case, so the scene still handles
// the event itself.
bool MoveToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_handle || !watched || watched != m_handle->GetScene())
        return false;
    switch (event->type())
    {
    case QEvent::GraphicsSceneMousePress:
        Press(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    case QEvent::GraphicsSceneMouseMove:
        // The distance is taken from the press point, not from the last event, so rounding to
        // whole pixels does not add up over a drag.
        if (m_pressed)
            ApplyDelta(static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos() - m_pressPoint);
        break;
    case QEvent::GraphicsSceneMouseRelease:
        Release(static_cast<QGraphicsSceneMouseEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

bool MoveToolPrivate::SelectedRowLocked() const
{
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    if (!selection || !model)
        return false;
    for (const QModelIndex& row : selection->selectedRows(0))
    {
        // The model counts rows from 0, while the document's index for the same layer is one
        // higher, as the row + 1 elsewhere shows.
        if (model->GetLockFlags(uint(row.row())) & MoveDragPositionLocks)
            return true;
    }
    return false;
}

void MoveToolPrivate::Press(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // An earlier floating drag may still be waiting for its worker and holding the document lock;
    // that wait is ended before the new drag sets its state.
    SettleDragEnd();
    m_pressed = false;
    m_movedLayers.clear();
    if (!m_handle)
    {
        KL_LOG_ERROR(MoveDragLogPath, "Error move tool state.");
        return;
    }
    if ((m_handle->GetState() & 1u) || !m_handle->GetScene())
        return;
    // Kept until the release, which shows the message; until then ApplyDelta ignores the moves.
    m_pressRefused = SelectedRowLocked();
    if (m_pressRefused)
        return;
    if (!m_handle->Lock(m_tool))
        return;
    KLDocumentInterface* document = m_handle->GetDocument();
    // A document still held from before is not locked again. Lock, disabled shortcuts and focus
    // belong together and are all undone by UnlockDocument.
    if (document && !m_lockedDocument && document->Lock())
    {
        m_lockedDocument = document;
        m_keyHook->DisableAllRegisteredShortcuts();
        FocusComposition();
    }
    m_moveMode = 0;
    m_pressed = true;
    m_pressPoint = event->scenePos();
    m_pressModifiers = event->modifiers();
    m_lastDelta = QPointF();
    // On a refusal everything taken above is given back: the view lock, the document lock and the
    // pressed state.
    if (PressDecision())
    {
        if (VNDocumentView* view = m_handle->GetView())
            view->EnableAutoscroll(true);
        return;
    }
    m_handle->Unlock(m_tool);
    UnlockDocument();
    m_pressed = false;
    EndTemporaryActivation();
}

// Tells whether a press grabs the selected pixels and not the layer. It needs exactly one selected
// row, a raster layer or a selected mask, and a press on a pixel that the selection mask really
// covers.
bool MoveToolPrivate::IsContentPress(KLDocumentInterface* document, const QModelIndexList& rows) const
{
    if (rows.size() != 1)
        return false;
    const uint row = uint(rows.first().row());
    KLDocumentModel* model = m_handle->GetView()->GetModel();
    if (document->GetLayerType(row + 1) != KLDocumentInterface::RasterLayer && !model->GetMaskSelected(row))
        return false;
    const QPoint point = m_pressPoint.toPoint();
    const QRect geometry = document->GetSelectionGeometry();
    // The bounding rectangle is tested first, so a press outside it needs no mask lock.
    if (!geometry.contains(point))
        return false;
    document->LockSelectionMaskForRead();
    // A reference into the document, to be used only until the unlock below.
    const KLDocumentInterface::Image& mask = document->GetSelectionMask();
    // With the selection at (100, 50), a press at (110, 60) tests mask pixel (10, 10). The
    // rectangle test on the mask keeps the lookup inside its image.
    const QPoint inMask = point - geometry.topLeft();
    const bool selected = mask.GetRect().contains(inMask) && mask.GetColor(inMask).argb != 0;
    document->UnlockSelectionMask();
    return selected;
}

// Chooses what the drag moves and notes the start positions. False makes Press give its locks
// back.
bool MoveToolPrivate::PressDecision()
{
    if (!m_handle)
        return true;
    VNDocumentView* view = m_handle->GetView();
    KLDocumentInterface* document = m_handle->GetDocument();
    if (!view || !document || !view->GetModel() || !view->GetLayerSelection())
        return false;
    m_movedLayers.clear();
    m_movedMasks.clear();
    if (m_frameItem)
        m_framePositionAtPress = m_frameItem->pos();
    KLDocumentModel* model = view->GetModel();
    QItemSelectionModel* selection = view->GetLayerSelection();
    const QModelIndexList rows = selection->selectedRows(0);
    m_moveMode = 0;
    // Mode 0 moves the selected layers and masks, mode 1 moves the selection along with them, mode
    // 2 cuts the selected pixels out and floats them, and mode 3, with Alt, floats a copy.
    if (document->HasSelection())
    {
        m_moveMode = 1;
        if (IsContentPress(document, rows))
            m_moveMode = (m_pressModifiers & Qt::AltModifier) ? 3 : 2;
    }
    if (m_moveMode >= 2)
    {
        // The worker is given positions and not distances, so each later delta is added to this
        // offset.
        m_startSelectionOffset = document->GetSelectionMaskOffset();
        const uint row = uint(rows.first().row());
        // The image lock stops the floating of a layer's own pixels; a selected mask is not held
        // back by it.
        if (model->GetMaskSelected(row) || !(document->GetLockFlags(row + 1) & MoveDragImageLock))
            return EnsureContentPending(m_moveMode == 3 ? PendingKind::Copy : PendingKind::Cut);
        m_moveMode = 0;
        ShowLayerLocked(tr("Cannot move the selection. Layer is locked."));
        return false;
    }
    CommitByStack(view->GetHistory());
    if (m_moveMode == 1)
        m_startSelectionOffset = document->GetSelectionMaskOffset();
    // The indexes may name several columns of one row; the maps are keyed by row, so such a row is
    // still moved once.
    for (const QModelIndex& index : selection->selection().indexes())
    {
        const uint row = uint(index.row());
        // A linked partner moves too, though only one of the two is selected. Each map keeps the
        // position at the press, to which every delta is added.
        const bool linked = model->GetMaskLinked(row);
        const MovedLayer layer{QPointF(model->GetLayerOffset(row)), model->GetTextLayerTransformation(row)};
        if (model->GetMaskSelected(row))
        {
            m_movedMasks[row] = QPointF(model->GetMaskOffset(row));
            if (linked)
                m_movedLayers[row] = layer;
        }
        else
        {
            m_movedLayers[row] = layer;
            if (linked)
                m_movedMasks[row] = QPointF(model->GetMaskOffset(row));
        }
    }
    return true;
}

// The text's transformation shifted as far as its layer moves: by whole
// pixels. Shifted by the exact delta, a text drawn again from its parameters
// (opened from a file, restyled, undone) would put its glyph edges elsewhere
// within their pixels than the moved picture shows them.
QTransform MoveToolPrivate::TextTransformation(const MovedLayer& layer, const QPointF& delta) const
{
    // A layer at (10, 20) moved by (3.6, -0.4) reaches (13.6, 19.6), which rounds to (14, 20).
    const QPointF moved = (layer.position + delta).toPoint();
    if (layer.transformation.isIdentity())
        return QTransform::fromTranslate(moved.x(), moved.y());
    // Takes out the old position and puts in the new one after the text's own transformation. In
    // the example above the net shift is (4, 0), with scale and rotation kept.
    return layer.transformation * QTransform::fromTranslate(-layer.position.x(), -layer.position.y()) *
           QTransform::fromTranslate(moved.x(), moved.y());
}

// Places everything at its start position plus the full delta since the press, so repeating a call
// with the same delta changes no position.
void MoveToolPrivate::ApplyDelta(const QPointF& delta)
{
    if (!m_handle || m_pressRefused)
        return;
    VNDocumentView* view = m_handle->GetView();
    KLDocumentInterface* document = m_handle->GetDocument();
    if (!view || !document)
        return;
    m_lastDelta = delta;
    // Autoscroll may have shown another part of the document.
    FocusComposition();
    if (m_moveMode == 2 || m_moveMode == 3)
    {
        PendingMove* move = FindPending(view);
        if (!move || !move->worker)
            return;
        // The moved flag is set before the first position is posted and stays until EndDragWait
        // clears it.
        if (!move->moved)
            SetMoving(move, true);
        move->worker->PostMove(delta.toPoint() + m_startSelectionOffset);
        return;
    }
    if (m_frameItem)
        m_frameItem->setPos(m_framePositionAtPress + delta);
    for (auto it = m_movedLayers.cbegin(); it != m_movedLayers.cend(); ++it)
    {
        const uint index = it.key() + 1;
        const QPoint position = (it->position + delta).toPoint();
        // A layer and its mask that both move are set in one call; the second loop then leaves
        // that mask alone.
        if (m_movedMasks.contains(it.key()))
            document->SetLayerAndMaskOffset(index, position, (m_movedMasks.value(it.key()) + delta).toPoint());
        else
            document->SetLayerOffset(index, position);
        document->SetTextLayerTransformation(index, QMatrix4x4(TextTransformation(*it, delta)));
    }
    for (auto it = m_movedMasks.cbegin(); it != m_movedMasks.cend(); ++it)
    {
        if (!m_movedLayers.contains(it.key()))
            document->SetMaskOffset(it.key() + 1, (*it + delta).toPoint());
    }
    if (m_moveMode == 1)
        document->MoveToSelection(m_startSelectionOffset + delta.toPoint());
}

void MoveToolPrivate::ShowLayerLocked(const QString& text)
{
    KLMessageBox::Information(KLMdiArea::MainWindow(), tr("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
}

// While the document is locked for a drag, only what the view shows is
// composed at each move; the rest follows when the drag ends.
void MoveToolPrivate::FocusComposition()
{
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    if (m_lockedDocument && view)
        m_lockedDocument->SetCompositionFocus(
            view->mapToScene(view->viewport()->rect()).boundingRect().toAlignedRect());
}

// Does nothing when no document is held, so the paths of a release may each call it.
void MoveToolPrivate::UnlockDocument()
{
    if (!m_lockedDocument)
        return;
    m_lockedDocument->SetCompositionFocus(QRect());
    // On a failure the pointer stays set and the shortcuts stay off, so that a later call can try
    // again.
    if (!m_lockedDocument->Unlock())
    {
        KL_LOG_ERROR(MoveDragLogPath, "Error to unlock the document.");
        return;
    }
    m_lockedDocument = nullptr;
    m_keyHook->EnableAllRegisteredShortcuts();
}

// The move may be null when its entry is gone from the list; the wait is over all the same.
void MoveToolPrivate::EndDragWait(PendingMove* move)
{
    m_endingWorker = nullptr;
    if (move && move->moved)
        SetMoving(move, false);
    // While a button press is in progress, the document lock belongs to that drag and is kept.
    if (!m_pressed)
        UnlockDocument();
}

// A press ends the wait itself; the worker is left free for its moves.
void MoveToolPrivate::SettleDragEnd()
{
    if (CopyPasteThread* worker = m_endingWorker)
    {
        worker->Flush();
        EndDragWaitOf(worker);
    }
}

PendingMove* MoveToolPrivate::EndDragWaitOf(CopyPasteThread* worker)
{
    PendingMove* ending = nullptr;
    for (PendingMove* move : qAsConst(m_pendingMoves))
    {
        if (move->worker == worker)
            ending = move;
    }
    EndDragWait(ending);
    return ending;
}

// The paste a finish needs is worked out on the worker only now, after the
// flush that ends the wait: that flush would otherwise wait for the paste,
// which holds the worker's operation lock.
void MoveToolPrivate::OnDragEnded(CopyPasteThread* worker)
{
    // A press may have settled this drag already and cleared m_endingWorker. The late notice is
    // then ignored, and no paste is prepared for content about to move again.
    if (!worker || worker != m_endingWorker)
        return;
    if (EndDragWaitOf(worker))
        worker->PostPrepareFinish();
}

// The tool stays active while Ctrl is held or when its action is checked; otherwise the implicit
// activation ends.
void MoveToolPrivate::EndTemporaryActivation()
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        return;
    if (m_activateAction->IsChecked())
        return;
    m_activateAction->SetImplicitChecked(false);
}

void MoveToolPrivate::Release(QGraphicsSceneMouseEvent* event)
{
    if (m_pressRefused)
    {
        m_pressRefused = false;
        // Asked again, because the locks or the selected rows may have changed since the press.
        if (SelectedRowLocked())
            ShowLayerLocked(tr("Cannot move the image. Layer is locked."));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A floating drag keeps the document locked until its worker has merged
    // the content at the release position.
    if (!m_pressed || !m_handle || (m_moveMode != 2 && m_moveMode != 3))
        UnlockDocument();
    // For a layer drag the document was unlocked just above, so the last ApplyDelta sets no
    // composition focus and the whole picture follows.
    if (m_pressed && m_handle)
        FinishDrag(event->scenePos() - m_pressPoint);
    // With a worker still ending the drag, EndDragWait unlocks the document later; in the other
    // cases it is done now.
    if (!m_endingWorker)
        UnlockDocument();
    EndTemporaryActivation();
    RefreshFrame();
}

void MoveToolPrivate::FinishDrag(const QPointF& delta)
{
    if (!m_handle->Unlock(m_tool))
    {
        KL_LOG_ERROR(MoveDragLogPath, "Can't unlock view.");
        return;
    }
    m_pressed = false;
    VNDocumentView* view = m_handle->GetView();
    if (view)
        view->EnableAutoscroll(false);
    KLDocumentInterface* document = m_handle->GetDocument();
    if (!document || !view)
    {
        KL_LOG_ERROR(MoveDragLogPath, "Null document.");
        return;
    }
    if (m_moveMode == 2 || m_moveMode == 3)
    {
        PendingMove* move = FindPending(view);
        if (move && move->worker)
        {
            // The worker places the content at the release position and
            // merges it wholly, the composition focus lifted; the moved flag
            // stays set until it is done, so that its selection move commits
            // nothing. A failure there reaches OnUnexpectedException.
            CopyPasteThread* worker = move->worker;
            // Earlier posted work is settled before the final position is posted.
            worker->Flush();
            if (!move->moved)
                SetMoving(move, true);
            if (m_lockedDocument)
                m_lockedDocument->SetCompositionFocus(QRect());
            // Set before the post, because OnDragEnded accepts only the worker noted here.
            m_endingWorker = worker;
            worker->PostEndDrag(delta.toPoint() + m_startSelectionOffset);
            KLDocumentModel* model = view->GetModel();
            // The pending move holds the document's index, counted from 1 here, and the model
            // wants the row below it.
            const uint row = uint(move->layerIndex - 1);
            if (model && move->layerIndex > 0)
            {
                if (model->GetMaskLinked(row))
                {
                    model->UpdateLayerThumbnail(row);
                    model->UpdateMaskThumbnail(row);
                }
                else if (model->GetMaskSelected(row))
                    model->UpdateMaskThumbnail(row);
                else
                    model->UpdateLayerThumbnail(row);
            }
        }
        m_moveMode = 0;
        return;
    }
    // The layers are put at the release position first; the command then records a move that has
    // already happened.
    ApplyDelta(delta);
    RecordLayerMove(document, delta);
}

void MoveToolPrivate::RecordLayerMove(KLDocumentInterface* document, const QPointF& delta)
{
    auto data = std::make_unique<MoveCommandData>();
    data->SetDelta(delta.toPoint());
    if (m_frameItem)
        m_frameItem->setPos(m_framePositionAtPress + delta);
    if (!m_movedLayers.isEmpty())
    {
        // The single pair of transformations is filled from the first moved layer; the loop below
        // adds a pair for each layer.
        const MovedLayer& first = m_movedLayers.first();
        data->SetTextLayerOldTransformation(first.transformation);
        data->SetTextLayerNewTransformation(TextTransformation(first, delta));
    }
    // Each text keeps its own transformation through undo and redo.
    QList<uint> layers;
    for (auto it = m_movedLayers.cbegin(); it != m_movedLayers.cend(); ++it)
    {
        layers << it.key() + 1;
        data->SetLayerTransformations(it.key() + 1, it->transformation, TextTransformation(*it, delta));
    }
    QList<uint> masks;
    for (uint row : m_movedMasks.keys())
        masks << row + 1;
    data->SetLayers(layers);
    data->SetMasks(masks);
    auto command = std::make_unique<MoveCommand>(document, false);
    command->setText(tr("Move"));
    // Read before release, as the command owns the data afterwards while the recording call still
    // needs the pointer.
    KeloCommandData* held = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(m_handle->GetHistory(), std::move(command), held);
}
