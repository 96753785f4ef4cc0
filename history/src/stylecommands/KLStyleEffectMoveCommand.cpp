/*
 * Replays and reverts the move of one effect within a style's effect list by inserting a copy at
 * the new row and removing the old entry. The rows, the effect's UID, its data and its enabled
 * flag come from the command data. Undo takes the steps in reverse order, and the document state
 * moves with the list.
 */
#include "KLStyleCommandSteps.h"
#include "KLStyleEffectCommand.h"
#include "KLStyleEffectCommandData.h"
#include "KLStyleProxy.h"

namespace
{
const char* const kEffectMovePath = "src\\stylecommands\\klstyleeffectmovecommand";
} // namespace

KLStyleEffectMoveCommand::KLStyleEffectMoveCommand(KLDocumentInterface* document, bool passed)
    : m_document(document)
    , m_passed(passed)
{
}

KLStyleEffectMoveCommand::~KLStyleEffectMoveCommand() = default;

void KLStyleEffectMoveCommand::RedoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectMoveCommandData>(data, m_document, kEffectMovePath);
    if (!values)
        return;
    if (!m_passed)
    {
        // The list has made the move already; the push only records it.
        m_passed = true;
        return;
    }
    KLStyleProxy* style = m_document->GetStyleProxy();
    if (!style)
        return;
    // The destination counts rows as they stand before the move. Moving B from 1 to 3 in A B C D
    // gives A B C B D, and removing row 1 then leaves A C B D.
    const int source = values->GetSourceRow();
    const int destination = values->GetDestinationRow();
    style->InsertEffect(destination, values->GetEffectUID(), values->GetEffectData(), values->GetEnabled());
    // The copy in front of the old entry pushed it down by one.
    style->removeRow(source < destination ? source : source + 1);
    KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleEffectMoveCommand::UndoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectMoveCommandData>(data, m_document, kEffectMovePath);
    if (!values)
        return;
    KLStyleProxy* style = m_document->GetStyleProxy();
    if (!style)
        return;
    const int source = values->GetSourceRow();
    const int destination = values->GetDestinationRow();
    // After a move down the effect sits one row above its destination, in the example at 2, not 3.
    // It is removed first, so that source again names its old place.
    style->removeRow(source < destination ? destination - 1 : destination);
    style->InsertEffect(source, values->GetEffectUID(), values->GetEffectData(), values->GetEnabled());
    KLCommandSupport::MoveState(m_document, -1);
}
