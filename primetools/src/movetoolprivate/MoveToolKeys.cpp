// The move tool's keyboard moves (sixteen shortcuts over the main window)
// and its key hook: Ctrl activates the tool for as long as it is held,
// Return commits floating content while another tool is active.

#include "MoveTool_p.h"

#include "CopyPasteBase.h"
#include "IDocumentView.h"
#include "KLCanvasLimits.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLShortcut.h"
#include "KeloUndoStack.h"
#include "SelectionMoveCommand.h"
#include "SelectionMoveCommandData.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "VNToolGroupManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

#include <cmath>
#include <limits>

namespace
{
// Turns a key press into a bounded offset and applies it to the view's open pending move. The
// shortcut slots all funnel into KeyMove, which settles a finished drag, derives the step from the
// zoom and trims it to the allowed positions. With exactly one selected layer row ContentKeyMove
// hands the new place to the worker of the pending move; otherwise OutlineKeyMove shifts only the
// selection. Both open a pending move when no fitting one exists and leave it open, so the result
// is final only once CommitPending runs.
const char* const MoveKeysLogPath = "src/movetoolprivate/MoveTool_p";

// One shortcut: its keys and its slot, in the order of the shortcut array.
struct MoveKeyRow
{
    // Qt modifiers added to one key code, the single-integer form that QKeySequence accepts.
    int keys;
    void (MoveToolPrivate::*slot)();
};

// Whole pixels of one step, truncated; a step that leaves int is clamped.
int MoveKeyStep(double pixels, double zoom)
{
    // At zoom 0.3 a step of 1 gives 3.33 and becomes 3, and a step of 10 gives 33.3 and becomes
    // 33.
    const double step = std::trunc(pixels / zoom);
    // The negated comparison also catches NaN and infinity; converting a value outside the range
    // of int would be undefined behaviour.
    if (!(step < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(step);
}

// The part of the offset that keeps from + offset within the positions a
// document may hold (and a saved file may store). A place already beyond
// them is not moved farther out, nor pulled back in one jump.
int MoveKeyBounded(int from, int offset)
{
    // The sum is formed in 64 bits, since from + offset may not fit in an int.
    const qint64 limit = KLCanvasLimits::MaxPosition;
    // The bounds widen to include from itself, so the result lies between zero and the offset.
    // With a limit L, from = L - 3 and offset 10 yield 3; from = L + 5 and offset 10 yield 0,
    // while offset -10 is kept whole.
    const qint64 to = qBound(qMin(qint64(from), -limit), qint64(from) + offset, qMax(qint64(from), limit));
    return int(to - from);
}
}

// Returns a pair rather than a place: x is the plain step and y the ten-step, both in document
// pixels. Below zoom 1 they grow so that a step still covers about 1 or 10 pixels on screen; zoom
// 0.25 gives 4 and 40.
QPoint MoveToolPrivate::StepSizes(double zoom)
{
    // Zero, negative and NaN zooms take the plain steps too, because MoveKeyStep divides by the
    // zoom. From zoom 1 upwards one document pixel is the smallest whole step.
    if (zoom >= 1.0 || zoom == 0.0 || !(zoom > 0.0))
        return QPoint(1, 10);
    return QPoint(MoveKeyStep(1.0, zoom), MoveKeyStep(10.0, zoom));
}

void MoveToolPrivate::BuildShortcuts()
{
    // The row number is also the index in m_shortcuts, so the table, the loop bound and that array
    // must keep the same length. The first eight rows move and the last eight copy.
    const MoveKeyRow rows[16] = {
        {Qt::CTRL + Qt::Key_Left, &MoveToolPrivate::OnSelectionMoveLeft},
        {Qt::CTRL + Qt::SHIFT + Qt::Key_Left, &MoveToolPrivate::OnSelectionMove10Left},
        {Qt::CTRL + Qt::Key_Right, &MoveToolPrivate::OnSelectionMoveRight},
        {Qt::CTRL + Qt::SHIFT + Qt::Key_Right, &MoveToolPrivate::OnSelectionMove10Right},
        {Qt::CTRL + Qt::Key_Up, &MoveToolPrivate::OnSelectionMoveTop},
        {Qt::CTRL + Qt::SHIFT + Qt::Key_Up, &MoveToolPrivate::OnSelectionMove10Top},
        {Qt::CTRL + Qt::Key_Down, &MoveToolPrivate::OnSelectionMoveBottom},
        {Qt::CTRL + Qt::SHIFT + Qt::Key_Down, &MoveToolPrivate::OnSelectionMove10Bottom},
        {Qt::CTRL + Qt::ALT + Qt::Key_Left, &MoveToolPrivate::OnSelectionCopyMoveLeft},
        {Qt::CTRL + Qt::ALT + Qt::SHIFT + Qt::Key_Left, &MoveToolPrivate::OnSelectionCopyMove10Left},
        {Qt::CTRL + Qt::ALT + Qt::Key_Right, &MoveToolPrivate::OnSelectionCopyMoveRight},
        {Qt::CTRL + Qt::ALT + Qt::SHIFT + Qt::Key_Right, &MoveToolPrivate::OnSelectionCopyMove10Right},
        {Qt::CTRL + Qt::ALT + Qt::Key_Up, &MoveToolPrivate::OnSelectionCopyMoveTop},
        {Qt::CTRL + Qt::ALT + Qt::SHIFT + Qt::Key_Up, &MoveToolPrivate::OnSelectionCopyMove10Top},
        {Qt::CTRL + Qt::ALT + Qt::Key_Down, &MoveToolPrivate::OnSelectionCopyMoveBottom},
        {Qt::CTRL + Qt::ALT + Qt::SHIFT + Qt::Key_Down, &MoveToolPrivate::OnSelectionCopyMove10Bottom},
    };
    for (int i = 0; i < 16; ++i)
    {
        // A repeated build replaces the old shortcut instead of leaving two for the same keys; on
        // a first build the entry must be null.
        delete m_shortcuts[size_t(i)];
        auto* shortcut = new KLShortcut(KLMdiArea::MainWindow(), QKeySequence(rows[i].keys));
        connect(shortcut, &KLShortcut::Activated, this, rows[i].slot);
        m_shortcuts[size_t(i)] = shortcut;
    }
}

void MoveToolPrivate::EnableShortcuts(KLDocumentInterface* document)
{
    // A missing handle or document counts like a locked one and disables the whole set.
    const bool enabled = m_handle && document && !document->GetLockState();
    for (KLShortcut* shortcut : m_shortcuts)
    {
        if (shortcut)
            shortcut->SetEnabled(enabled);
    }
}

void MoveToolPrivate::OnDocumentLocked()
{
    for (KLShortcut* shortcut : m_shortcuts)
    {
        if (shortcut)
            shortcut->SetEnabled(false);
    }
}

// Neither the handle nor the document is consulted here; KeyMove makes its own checks and ignores
// a key press that has no view, document or selection.
void MoveToolPrivate::OnDocumentUnlocked()
{
    for (KLShortcut* shortcut : m_shortcuts)
    {
        if (shortcut)
            shortcut->SetEnabled(true);
    }
}

// Common end of the shortcut slots: works out the offset, then chooses between moving content and
// moving the outline.
void MoveToolPrivate::KeyMove(StepAxis axis, bool tenStep, bool copy)
{
    // A key step comes after the place the last drag ended at.
    SettleDragEnd();
    VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
    KLDocumentInterface* document = m_handle ? m_handle->GetDocument() : nullptr;
    if (!view || !document || !document->HasSelection() || !view->GetLayerSelection())
        return;
    const QPoint steps = StepSizes(view->GetScale());
    const int step = tenStep ? steps.y() : steps.x();
    QPoint offset;
    switch (axis)
    {
    case StepAxis::Left:
        offset = QPoint(-step, 0);
        break;
    case StepAxis::Right:
        offset = QPoint(step, 0);
        break;
    case StepAxis::Top:
        // Vertical positions grow downwards, so a move towards the top is negative.
        offset = QPoint(0, -step);
        break;
    case StepAxis::Bottom:
        offset = QPoint(0, step);
        break;
    }
    // Keeps the moved selection's corner within the position range, whatever
    // the step, so that no later geometry of the layer overflows.
    const QPoint corner = document->GetSelectionGeometry().topLeft();
    // Each axis is trimmed on its own. If nothing remains of the offset, both move methods return
    // before they open a pending move or push an undo command.
    offset = QPoint(MoveKeyBounded(corner.x(), offset.x()), MoveKeyBounded(corner.y(), offset.y()));
    const int rows = view->GetLayerSelection()->selectedRows(0).size();
    // Zero or several selected rows move only the outline. A copy has no outline form, so in that
    // case the copy shortcuts do nothing.
    if (rows == 1)
        ContentKeyMove(offset, copy ? PendingKind::Copy : PendingKind::Cut);
    else if (!copy)
        OutlineKeyMove(offset);
}

// Relies on KeyMove having checked the handle, view, document and layer selection, which are used
// here without a further test.
void MoveToolPrivate::ContentKeyMove(const QPoint& offset, PendingKind kind)
{
    if (offset.isNull())
        return;
    VNDocumentView* view = m_handle->GetView();
    KLDocumentInterface* document = m_handle->GetDocument();
    KLDocumentModel* model = view->GetModel();
    if (!model)
        return;
    // Model rows count from 0 but layer indexes from 1: row 0 is asked for as layer 1.
    // EnsureContentPending applies the same shift.
    const uint row = uint(view->GetLayerSelection()->selectedRows(0).first().row());
    const KLDocumentInterface::LayerType type = document->GetLayerType(row + 1);
    // A selected mask can be moved on a layer of whatever type; without one, only raster content
    // can.
    if (!model->GetMaskSelected(row) && type != KLDocumentInterface::RasterLayer)
    {
        const QString what = type == KLDocumentInterface::TextLayer ? tr("text") : tr("adjustment");
        KLMessageBox::Warning(view, tr("Varnex"), tr("Unable to move selected %1 area.").arg(what), KLMessageBox::Close,
                              KLMessageBox::Close);
        return;
    }
    if (!EnsureContentPending(kind))
        return;
    // Looked up only now, because EnsureContentPending may have committed the former record and
    // put a new one in its place.
    PendingMove* move = FindPending(view);
    if (!move || !move->worker)
        return;
    if (!move->moved)
        SetMoving(move, true);
    // The worker takes an absolute corner, not an offset: a corner at (100, 50) moved by (-10, 0)
    // gives (90, 50).
    const QPoint target = document->GetSelectionGeometry().topLeft() + offset;
    if (!move->worker->MoveNow(target))
    {
        // The failure path may delete the record, so move must not be touched after this call.
        OnUnexpectedException(move->worker);
        return;
    }
    SetMoving(move, false);
}

void MoveToolPrivate::OutlineKeyMove(const QPoint& offset)
{
    if (offset.isNull())
        return;
    VNDocumentView* view = m_handle->GetView();
    KLDocumentInterface* document = m_handle->GetDocument();
    PendingMove* move = FindPending(view);
    // A view has room for one record, so open content is committed before an outline move starts.
    // The commit frees the record, hence the pointer is cleared.
    if (move && move->layerIndex != -1)
    {
        CommitPending(view);
        move = nullptr;
    }
    if (!move)
    {
        // Without a history the move still becomes pending, only with no undo command.
        KeloUndoStack* stack = m_handle->GetHistory();
        if (stack)
        {
            auto* data = new SelectionMoveCommandData;
            // The command is pushed before the selection shifts, so undo and redo both start from
            // the present corner.
            const QPoint position = document->GetSelectionGeometry().topLeft();
            data->SetUndoPosition(position);
            data->SetRedoPosition(position);
            auto* command = new SelectionMoveCommand(document);
            command->setText(tr("Move selection"));
            command->SetCommandData(data);
            stack->pushDelayed(command);
        }
        // Registered after the push, because this links the history's signals to a commit; a
        // signal sent by the push would otherwise close the new move at once.
        MakeOutlinePending(view, stack);
    }
    document->TranslateSelection(offset);
}

// The slots take no arguments because a shortcut passes none; each one fixes the axis, the
// ten-step flag and the copy flag for KeyMove.
void MoveToolPrivate::OnSelectionMoveLeft()
{
    KeyMove(StepAxis::Left, false, false);
}

void MoveToolPrivate::OnSelectionMove10Left()
{
    KeyMove(StepAxis::Left, true, false);
}

void MoveToolPrivate::OnSelectionMoveRight()
{
    KeyMove(StepAxis::Right, false, false);
}

void MoveToolPrivate::OnSelectionMove10Right()
{
    KeyMove(StepAxis::Right, true, false);
}

void MoveToolPrivate::OnSelectionMoveTop()
{
    KeyMove(StepAxis::Top, false, false);
}

void MoveToolPrivate::OnSelectionMove10Top()
{
    KeyMove(StepAxis::Top, true, false);
}

void MoveToolPrivate::OnSelectionMoveBottom()
{
    KeyMove(StepAxis::Bottom, false, false);
}

void MoveToolPrivate::OnSelectionMove10Bottom()
{
    KeyMove(StepAxis::Bottom, true, false);
}

// A copy step after a plain content step does not continue the open move: the kinds differ, so
// EnsureContentPending commits the cut and starts a copy.
void MoveToolPrivate::OnSelectionCopyMoveLeft()
{
    KeyMove(StepAxis::Left, false, true);
}

void MoveToolPrivate::OnSelectionCopyMove10Left()
{
    KeyMove(StepAxis::Left, true, true);
}

void MoveToolPrivate::OnSelectionCopyMoveRight()
{
    KeyMove(StepAxis::Right, false, true);
}

void MoveToolPrivate::OnSelectionCopyMove10Right()
{
    KeyMove(StepAxis::Right, true, true);
}

void MoveToolPrivate::OnSelectionCopyMoveTop()
{
    KeyMove(StepAxis::Top, false, true);
}

void MoveToolPrivate::OnSelectionCopyMove10Top()
{
    KeyMove(StepAxis::Top, true, true);
}

void MoveToolPrivate::OnSelectionCopyMoveBottom()
{
    KeyMove(StepAxis::Bottom, false, true);
}

void MoveToolPrivate::OnSelectionCopyMove10Bottom()
{
    KeyMove(StepAxis::Bottom, true, true);
}

void MoveToolPrivate::KeyPressEvent(int key)
{
    if (m_activated)
        return;
    if (key == Qt::Key_Control)
    {
        KLDocumentInterface* document = m_handle ? m_handle->GetDocument() : nullptr;
        // An explicitly checked tool needs no temporary activation, and a locked document forbids
        // it; having no document at all does not.
        if (m_activateAction->IsChecked() || (document && document->GetLockState()))
            return;
        VNActivateAction* implicit = VNToolGroupManager::GetImplicitAction();
        if (!implicit)
            return;
        if (!implicit->IsAllowChange())
        {
            KL_LOG_ERROR(MoveKeysLogPath, "Error to activate.");
            return;
        }
        // The former implicit action is released first, so that the two are not implicitly checked
        // together.
        implicit->SetImplicitChecked(false);
        m_activateAction->SetImplicitChecked(true);
        return;
    }
    if (key == Qt::Key_Return)
    {
        VNDocumentView* view = m_handle ? m_handle->GetView() : nullptr;
        KLDocumentInterface* document = m_handle ? m_handle->GetDocument() : nullptr;
        // A set lowest bit in the handle's state blocks the commit, as a locked document does.
        if (!view || (m_handle->GetState() & 1u) || !document || document->GetLockState())
            return;
        CommitPending(view);
    }
}

void MoveToolPrivate::KeyReleaseEvent(int key)
{
    // Releasing Ctrl ends only an activation that was implicit; a tool checked explicitly in the
    // meantime stays active.
    if (m_activated && key == Qt::Key_Control && !m_activateAction->IsChecked() &&
        m_activateAction->IsImplicitlyChecked())
        m_activateAction->SetImplicitChecked(false);
}
