/*
 * Moves the selection to a stored position for undo and redo, and steps the document's state with
 * each move. A drag is framed by BeginTransaction and EndTransaction, the latter recording where
 * the selection ended up. The undo position is not recorded here, so the data must arrive with it.
 */
#include "SelectionMoveCommand.h"

#include "KLCommandSupport.h"
#include "KLLog.h"
#include "SelectionMoveCommandData.h"

namespace
{
const char* const kSelectionMovePath = "src\\selectioncommands\\selectionmovecommand";
} // namespace

SelectionMoveCommand::SelectionMoveCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

SelectionMoveCommand::~SelectionMoveCommand() = default;

void SelectionMoveCommand::BeginTransaction()
{
    // The drag is under way: the document counts as changed until the push.
    if (m_document)
        KLCommandSupport::MoveState(m_document, 1);
}

void SelectionMoveCommand::EndTransaction(KeloCommandData* data)
{
    if (!m_document)
    {
        KL_LOG_ERROR(kSelectionMovePath, QStringLiteral("No document."));
        return;
    }
    // Must run after the selection has reached its final place, as its current top left corner
    // becomes the redo target.
    if (auto* values = KLCommandSupport::Cast<SelectionMoveCommandData>(data))
        values->SetRedoPosition(m_document->GetSelectionGeometry().topLeft());
    // Takes back the step from BeginTransaction: the state goes +1, then -1, and a following
    // RedoExecute adds the lasting +1 that UndoExecute removes.
    KLCommandSupport::MoveState(m_document, -1);
}

void SelectionMoveCommand::RedoExecute(KeloCommandData* data)
{
    if (!m_document)
    {
        KL_LOG_ERROR(kSelectionMovePath, QStringLiteral("No document."));
        return;
    }
    const auto* values = KLCommandSupport::Cast<SelectionMoveCommandData>(data);
    QPoint position;
    // Both failures return before the move and the state step, so the two stay in line.
    if (!values || !values->RedoPosition(position))
    {
        KL_LOG_ERROR(kSelectionMovePath, QStringLiteral("No redo data."));
        return;
    }
    m_document->MoveToSelection(position);
    KLCommandSupport::MoveState(m_document, 1);
}

void SelectionMoveCommand::UndoExecute(KeloCommandData* data)
{
    if (!m_document)
    {
        KL_LOG_ERROR(kSelectionMovePath, QStringLiteral("No document."));
        return;
    }
    const auto* values = KLCommandSupport::Cast<SelectionMoveCommandData>(data);
    QPoint position;
    if (!values || !values->UndoPosition(position))
    {
        KL_LOG_ERROR(kSelectionMovePath, QStringLiteral("No undo data."));
        return;
    }
    m_document->MoveToSelection(position);
    KLCommandSupport::MoveState(m_document, -1);
}
