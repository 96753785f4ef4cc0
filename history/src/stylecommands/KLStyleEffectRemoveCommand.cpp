/*
 * Takes one effect out of a style's list on redo and puts it back at the same row on undo. Undo
 * rebuilds the entry from the UID, data and enabled flag in the command data, since the list no
 * longer holds it. A recorded row of -1 turns both steps into no-ops.
 */
#include "KLStyleCommandSteps.h"
#include "KLStyleEffectCommand.h"
#include "KLStyleEffectCommandData.h"
#include "KLStyleProxy.h"

namespace
{
const char* const kEffectRemovePath = "src\\stylecommands\\klstyleeffectremovecommand";
} // namespace

KLStyleEffectRemoveCommand::KLStyleEffectRemoveCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

KLStyleEffectRemoveCommand::~KLStyleEffectRemoveCommand() = default;

void KLStyleEffectRemoveCommand::RedoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectRemoveCommandData>(data, m_document, kEffectRemovePath);
    if (!values || values->GetRow() == -1)
        return;
    KLStyleProxy* style = m_document->GetStyleProxy();
    // The document state advances only when removeRow reports success, so a refused removal does
    // not count as a change.
    if (style && style->removeRow(values->GetRow()))
        KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleEffectRemoveCommand::UndoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectRemoveCommandData>(data, m_document, kEffectRemovePath);
    if (!values || values->GetRow() == -1)
        return;
    KLStyleProxy* style = m_document->GetStyleProxy();
    if (!style)
        return;
    style->InsertEffect(values->GetRow(), values->GetEffectUID(), values->GetEffectData(), values->GetEnabled());
    KLCommandSupport::MoveState(m_document, -1);
}
