// The move tool's pending moves: floating content (or a selection outline
// move) kept open per document view until something else is about to touch
// the document, its history or its selection.

#include "MoveTool_p.h"

#include "CopyPasteBase.h"
#include "CopyPasteObject.h"
#include "CutPasteObject.h"
#include "IDocumentView.h"
#include "KLDocumentArea.h"
#include "KLDocumentInterface.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "MoveTool.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

#include <exception>

namespace
{
// Holds at most one record per view in m_pendingMoves and takes it from creation to commit, loss
// of the view or failure. Opening a record raises the document's state by one and links the
// signals that announce a coming change; closing it lowers the state again. Content records own a
// worker that does the moving, while outline records have none. The announcement slots look a
// record up by history or document and commit it, and worker failures go through AnswerFailure,
// which rolls back instead. A worker is flushed before it is finished or deleted.
const char* const MovePendingLogPath = "src/movetoolprivate/MoveTool_p";

void MovePendingCritical(const QString& text)
{
    KLMessageBox::Critical(KLMdiArea::MainWindow(), MoveToolPrivate::tr("Operation error"), text, KLMessageBox::Close,
                           KLMessageBox::Close);
}

// Shared by a start that fails at once in MakeContentPending and one reported later through
// OnLiftFailed, so the user reads the same text.
QString StartFailedText()
{
    return MoveToolPrivate::tr("Cannot perform the operation. Insufficent system resources.");
}
}

// The record stays owned by the map; the pointer is dead once CommitPending or ReleasePending has
// run for the view.
PendingMove* MoveToolPrivate::FindPending(VNDocumentView* view) const
{
    return view ? m_pendingMoves.value(view, nullptr) : nullptr;
}

// Searches the map by value and compares addresses only, so the record is not dereferenced; an
// unknown one gives null.
VNDocumentView* MoveToolPrivate::ViewOf(const PendingMove* move) const
{
    for (auto it = m_pendingMoves.cbegin(); it != m_pendingMoves.cend(); ++it)
    {
        if (it.value() == move)
            return it.key();
    }
    return nullptr;
}

// The document state serves as a counter here: +1 when a record opens and -1 when it closes. The
// calls must stay balanced, or the document keeps a raised state after its moves are gone.
void MoveToolPrivate::RaiseState(KLDocumentInterface* document, int by)
{
    if (document)
        document->SetDocumentState(document->GetDocumentState() + by);
}

// Reads the document, stack and worker from the record, so these must be set before the call. A
// null one is simply left unlinked.
void MoveToolPrivate::ConnectPending(VNDocumentView* view, PendingMove* move)
{
    connect(view, &VNDocumentView::AboutDestroy, this, &MoveToolPrivate::OnAboutDocumentViewDestroyed);
    if (KLDocumentInterface* document = move->document)
    {
        connect(document, &KLDocumentInterface::AboutRequesAdditionalLayer, this,
                &MoveToolPrivate::OnAboutRequesAdditionalLayer);
        connect(document, &KLDocumentInterface::AboutRequesAdditionalMask, this,
                &MoveToolPrivate::OnAboutRequesAdditionalMask);
        connect(document, &KLDocumentInterface::AboutSelectionMove, this, &MoveToolPrivate::OnAboutSelectionMove);
    }
    if (KeloUndoStack* stack = move->undoStack)
    {
        connect(stack, &KeloUndoStack::aboutIndexChanged, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
        connect(stack, &KeloUndoStack::aboutCommit, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
    }
    if (move->worker)
    {
        // DisconnectPending does not undo these links: they end when the worker is deleted, or
        // earlier when AnswerFailure cuts them.
        connect(move->worker, &CopyPasteThread::UnexpectedException, this, &MoveToolPrivate::OnUnexpectedException);
        connect(move->worker, &CopyPasteThread::UnexpectedError, this, &MoveToolPrivate::OnUnexpectedError);
        connect(move->worker, &CopyPasteThread::DragEnded, this, &MoveToolPrivate::OnDragEnded);
        connect(move->worker, &CopyPasteThread::LiftFailed, this, &MoveToolPrivate::OnLiftFailed);
    }
}

void MoveToolPrivate::DisconnectPending(VNDocumentView* view, PendingMove* move)
{
    disconnect(view, &VNDocumentView::AboutDestroy, this, &MoveToolPrivate::OnAboutDocumentViewDestroyed);
    if (KLDocumentInterface* document = move->document)
    {
        disconnect(document, &KLDocumentInterface::AboutRequesAdditionalLayer, this,
                   &MoveToolPrivate::OnAboutRequesAdditionalLayer);
        disconnect(document, &KLDocumentInterface::AboutRequesAdditionalMask, this,
                   &MoveToolPrivate::OnAboutRequesAdditionalMask);
        // With moved set, SetMoving has already cut this link.
        if (!move->moved)
            disconnect(document, &KLDocumentInterface::AboutSelectionMove, this, &MoveToolPrivate::OnAboutSelectionMove);
    }
    if (KeloUndoStack* stack = move->undoStack)
    {
        disconnect(stack, &KeloUndoStack::aboutIndexChanged, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
        disconnect(stack, &KeloUndoStack::aboutCommit, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
    }
}

// While the tool itself moves the content, the document's announcement of a
// selection move must not commit the pending move it belongs to.
void MoveToolPrivate::SetMoving(PendingMove* move, bool moving)
{
    // Repeating the same value must do nothing, since a second connect would make the slot run
    // twice for each signal.
    if (move->moved == moving)
        return;
    KLDocumentInterface* document = move->document;
    if (moving)
    {
        if (document)
            disconnect(document, &KLDocumentInterface::AboutSelectionMove, this, &MoveToolPrivate::OnAboutSelectionMove);
        move->moved = true;
        return;
    }
    // Queued moves are run out while the link is still cut; reconnecting first would let their
    // announcements commit this very move.
    if (move->worker)
        move->worker->Flush();
    if (document)
        connect(document, &KLDocumentInterface::AboutSelectionMove, this, &MoveToolPrivate::OnAboutSelectionMove);
    move->moved = false;
}

// Expects a layer index counted from 1 and a view without a record, since an insert would replace
// the old one unreleased. On false nothing has been registered and the document state is
// unchanged.
bool MoveToolPrivate::MakeContentPending(VNDocumentView* view, int layerIndex, KeloUndoStack* stack, PendingKind kind)
{
    KLDocumentModel* model = view->GetModel();
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return false;
    // The model counts rows from 0, so layer 3 is asked for as row 2.
    const bool mask = model->GetMaskSelected(uint(layerIndex - 1));
    const bool copy = kind == PendingKind::Copy;
    CopyPasteBase* object = nullptr;
    // The cast gives both branches of the conditional the common base type, as the two classes
    // differ.
    if (mask)
        object = copy ? static_cast<CopyPasteBase*>(new MaskCopyPasteObject) : new MaskCutPasteObject;
    else
        object = copy ? static_cast<CopyPasteBase*>(new LayerCopyPasteObject) : new LayerCutPasteObject;
    // The parent matters beyond ownership: AnswerFailure uses it to recognise a worker of this
    // tool whose record is already gone.
    auto* worker = new CopyPasteThread(object, this);
    // Started before the state is raised and the signals are linked, so a failure has only the
    // worker to clean up.
    if (!worker->Begin(view, layerIndex))
    {
        MovePendingCritical(StartFailedText());
        delete worker;
        return false;
    }
    auto* move = new PendingMove;
    move->worker = worker;
    move->undoStack = stack;
    move->document = document;
    move->layerIndex = layerIndex;
    move->mask = mask;
    move->copy = copy;
    RaiseState(document, 1);
    // Entered in the map before the signals are linked, so that a slot they call can find the
    // record.
    m_pendingMoves.insert(view, move);
    ConnectPending(view, move);
    return true;
}

// Makes sure the open record fits the first selected row and the wanted kind, and returns false if
// there is nothing to move or the start fails.
bool MoveToolPrivate::EnsureContentPending(PendingKind kind)
{
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || !view->GetModel())
        return false;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return false;
    const int index = rows.first().row() + 1;
    const bool copy = kind == PendingKind::Copy;
    if (PendingMove* move = FindPending(view))
    {
        const bool mask = view->GetModel()->GetMaskSelected(uint(index - 1));
        // Layer, mask choice and kind must all match. With row 2 selected, an open cut of layer 3
        // continues for another cut, but a copy request or a switch to the mask commits it and
        // starts anew.
        if (move->layerIndex == index && move->mask == mask && move->copy == copy && !move->path && move->worker)
            return true;
        CommitPending(view);
    }
    return MakeContentPending(view, index, m_handle->GetHistory(), kind);
}

// The record gets no worker, so CommitPending has nothing to finish and only releases it. The undo
// command is the caller's task and must already be pushed.
void MoveToolPrivate::MakeOutlinePending(VNDocumentView* view, KeloUndoStack* stack)
{
    KLDocumentInterface* document = view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
    if (!document)
        return;
    auto* move = new PendingMove;
    move->undoStack = stack;
    move->document = document;
    RaiseState(document, 1);
    m_pendingMoves.insert(view, move);
    ConnectPending(view, move);
}

void MoveToolPrivate::CommitPending(VNDocumentView* view)
{
    PendingMove* move = FindPending(view);
    if (!move)
        return;
    if (move->worker && (move->layerIndex != -1 || move->path))
    {
        // Also flushes the worker and restores the selection link, so the record is at rest before
        // it is finished.
        if (move->moved)
            SetMoving(move, false);
        KeloUndoStack* stack = move->undoStack;
        if (stack)
        {
            // Finish receives this stack and may change it. With the links in place, its signals
            // would lead through CommitByStack back into this method for the same record, which is
            // still in the map.
            disconnect(stack, &KeloUndoStack::aboutIndexChanged, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
            disconnect(stack, &KeloUndoStack::aboutCommit, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
        }
        move->worker->Flush();
        move->worker->Finish(stack);
        if (stack)
        {
            connect(stack, &KeloUndoStack::aboutIndexChanged, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
            connect(stack, &KeloUndoStack::aboutCommit, this, &MoveToolPrivate::OnAboutHistoryIndexChanged);
        }
    }
    ReleasePending(view);
}

void MoveToolPrivate::ReleasePending(VNDocumentView* view)
{
    // Taken out of the map first, so a signal raised during the teardown no longer finds the
    // record, and a second call returns at once.
    PendingMove* move = m_pendingMoves.take(view);
    if (!move)
        return;
    DisconnectPending(view, move);
    RaiseState(move->document, -1);
    if (move->worker)
    {
        move->worker->Flush();
        // A drag end may still be awaited from this worker; the wait must end before the worker is
        // deleted.
        if (move->worker == m_endingWorker)
            EndDragWait(nullptr);
        delete move->worker;
    }
    delete move;
}

void MoveToolPrivate::CommitByStack(KeloUndoStack* stack)
{
    for (auto it = m_pendingMoves.cbegin(); it != m_pendingMoves.cend(); ++it)
    {
        if (it.value()->undoStack == stack)
        {
            CommitPending(it.key());
            // The commit removes the entry from the map and so invalidates the iterator; the loop
            // must not go on.
            return;
        }
    }
}

// The first pending move of the document, when its layer index matches (any
// layer when the index is negative).
void MoveToolPrivate::CommitByDocument(KLDocumentInterface* document, int layerIndex)
{
    for (auto it = m_pendingMoves.cbegin(); it != m_pendingMoves.cend(); ++it)
    {
        // A null document, as from a failed cast of the sender, matches no record.
        if (!document || it.value()->document != document)
            continue;
        if (layerIndex < 0 || it.value()->layerIndex == layerIndex)
            CommitPending(it.key());
        // The search ends at the document's first record even if its layer differs: a request for
        // layer 5 leaves an open move of layer 3 pending. Stopping is also required after a
        // commit, which changes the map.
        return;
    }
}

void MoveToolPrivate::OnAboutHistoryIndexChanged()
{
    // When called directly instead of by a signal, sender() is null, the cast gives null and
    // nothing is committed.
    if (auto* stack = qobject_cast<KeloUndoStack*>(sender()))
        CommitByStack(stack);
}

void MoveToolPrivate::OnAboutRequesAdditionalLayer(uint layerID)
{
    CommitByDocument(qobject_cast<KLDocumentInterface*>(sender()), int(layerID));
}

void MoveToolPrivate::OnAboutRequesAdditionalMask(uint layerID)
{
    CommitByDocument(qobject_cast<KLDocumentInterface*>(sender()), int(layerID));
}

void MoveToolPrivate::OnAboutSelectionMove()
{
    // The negative index commits the move whatever its layer. The tool's own content moves do not
    // arrive here, because SetMoving cuts the link for their duration.
    CommitByDocument(qobject_cast<KLDocumentInterface*>(sender()), -1);
}

// With the view going away the record is only torn down: the worker is flushed and deleted without
// Finish, so nothing is handed to the history.
void MoveToolPrivate::OnAboutDocumentViewDestroyed(VNDocumentView* view)
{
    PendingMove* move = m_pendingMoves.take(view);
    if (!move)
        return;
    RaiseState(move->document, -1);
    if (move->worker)
    {
        move->worker->Flush();
        if (move->worker == m_endingWorker)
            EndDragWait(nullptr);
        delete move->worker;
    }
    delete move;
}

// Goes by the current sub-window, not by the view the tool is bound to, and commits the move open
// on that view's history. If a link in the chain is null, pending moves stay open.
void MoveToolPrivate::OnFlushData()
{
    KLDocumentArea* area = KLDocumentManager::GetDocumentArea();
    KLMdiSubWindow* subWindow = area ? area->CurrentSubWindow() : nullptr;
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    if (widget && widget->GetView())
        CommitByStack(widget->GetView()->GetHistory());
}

// Last resort before the program stops: the records stay in the map with a null worker, and
// nothing is finished or rolled back.
void MoveToolPrivate::AbandonAllWorkers()
{
    for (PendingMove* move : qAsConst(m_pendingMoves))
    {
        if (!move->worker)
            continue;
        move->worker->DisconnectFailures();
        // Deferred deletion, because the call may come from within a signal of this same worker.
        move->worker->deleteLater();
        move->worker = nullptr;
    }
}

void MoveToolPrivate::OnUnexpectedException(CopyPasteThread* worker)
{
    AnswerFailure(worker, tr("Unexpected error. Operation will be interrupted."));
}

// The press has been taken already: the failed start ends it as a failed
// move does.
void MoveToolPrivate::OnLiftFailed(CopyPasteThread* worker)
{
    AnswerFailure(worker, StartFailedText());
}

// The worker's failure links are cut and its queue flushed before the first
// box, so that no other failure of it re-enters while the box is open.
void MoveToolPrivate::AnswerFailure(CopyPasteThread* worker, const QString& text)
{
    PendingMove* move = nullptr;
    VNDocumentView* view = nullptr;
    for (auto it = m_pendingMoves.cbegin(); it != m_pendingMoves.cend(); ++it)
    {
        // Testing worker first keeps a null argument from matching an outline record, whose worker
        // is null as well.
        if (worker && it.value()->worker == worker)
        {
            move = it.value();
            view = it.key();
        }
    }
    // A null worker, or one that is not a child of this tool, cannot be rolled back here and goes
    // to OnUnexpectedError, which throws.
    if (!move)
    {
        // A late report of a worker of this tool that has been answered
        // already (its record is gone) needs nothing more.
        if (!worker || worker->parent() != this)
            OnUnexpectedError(worker);
        return;
    }
    // Becomes null if the worker is destroyed while a message box is open; the raw pointer could
    // not show that.
    QPointer<CopyPasteThread> guard(worker);
    disconnect(worker, nullptr, this, nullptr);
    worker->DisconnectFailures();
    worker->Flush();
    if (worker == m_endingWorker)
        m_endingWorker = nullptr;
    MovePendingCritical(text);
    try
    {
        // The box runs events: the view may have gone with its record and
        // worker meanwhile.
        if (guard && !worker->Rollback())
            MovePendingCritical(tr("Cannot roll back. Insufficent system resources."));
        // Checked again after the rollback, whose failure may open another box: the record is
        // touched only if the map still holds this same one for the view.
        if (guard && m_pendingMoves.value(view) == move)
        {
            m_pendingMoves.remove(view);
            move->worker = nullptr;
            // DisconnectPending cuts the selection link only when moved is false, so link and flag
            // are brought back into agreement first.
            if (move->moved && move->document)
                connect(move->document, &KLDocumentInterface::AboutSelectionMove, this,
                        &MoveToolPrivate::OnAboutSelectionMove);
            move->moved = false;
            DisconnectPending(view, move);
            RaiseState(move->document, -1);
            delete move;
            // Deferred, since the failure may have been reported by a signal of the worker that is
            // still being delivered.
            worker->deleteLater();
        }
        // From here on the steps run even if record and worker are gone, because the press itself
        // still has to be undone.
        UnlockDocument();
        if (m_pressed && m_handle)
        {
            // If the view cannot be unlocked, m_pressed stays set and the temporary activation is
            // not ended.
            if (!m_handle->Unlock(m_tool))
            {
                KL_LOG_ERROR(MovePendingLogPath, "Error to unlock view");
                return;
            }
            m_pressed = false;
            if (VNDocumentView* bound = m_handle->GetView())
                bound->EnableAutoscroll(false);
        }
        EndTemporaryActivation();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(MovePendingLogPath, e);
        // Abandoned before the box opens, since the box runs events and another worker could
        // report a failure meanwhile.
        AbandonAllWorkers();
        MovePendingCritical(tr("Cannot roll back. Unexpected error.\nApplication will stop!"));
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(MovePendingLogPath);
        AbandonAllWorkers();
        MovePendingCritical(tr("Cannot roll back. Unexpected error.\nApplication will stop!"));
        throw;
    }
}

// The worker is ignored, as all of them are abandoned whichever one failed. AnswerFailure calls
// this ahead of its try block, so the throw does not land in its handlers.
void MoveToolPrivate::OnUnexpectedError(CopyPasteThread*)
{
    KL_LOG_UNKNOWN_EXCEPTION(MovePendingLogPath);
    AbandonAllWorkers();
    MovePendingCritical(tr("Unexpected error. Application will stop!"));
    // Nothing catches this: the application's terminate handling ends the
    // program.
    throw 0;
}
