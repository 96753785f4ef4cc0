/*
 * Inserts a stored effect into the document's style on redo and removes the same row on undo. Both
 * rely on the row number in the data, so later changes to the rows must be undone before this one.
 */
#include "KLStyleCommandSteps.h"
#include "KLStyleEffectCommand.h"
#include "KLStyleEffectCommandData.h"
#include "KLStyleProxy.h"

namespace
{
const char* const kEffectInsertPath = "src\\stylecommands\\klstyleeffectinsertcommand";
} // namespace

KLStyleEffectInsertCommand::KLStyleEffectInsertCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

KLStyleEffectInsertCommand::~KLStyleEffectInsertCommand() = default;

void KLStyleEffectInsertCommand::RedoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectInsertCommandData>(data, m_document, kEffectInsertPath);
    // -1 is what GetRow gives when no row was set, so such data changes neither the style nor the
    // state.
    if (!values || values->GetRow() == -1)
        return;
    KLStyleProxy* style = m_document->GetStyleProxy();
    if (!style)
        return;
    // A refused id still counts, as the panel asked for the change.
    style->InsertEffect(values->GetRow(), values->GetEffectUID(), values->GetEffectData(), values->GetEnabled());
    KLCommandSupport::MoveState(m_document, 1);
}

void KLStyleEffectInsertCommand::UndoExecute(KeloCommandData* data)
{
    auto* values = KLStyleCommandSteps::Checked<KLStyleEffectInsertCommandData>(data, m_document, kEffectInsertPath);
    if (!values || values->GetRow() == -1)
        return;
    KLStyleProxy* style = m_document->GetStyleProxy();
    // The state steps back only when removeRow reports success, whereas redo steps forward
    // whatever InsertEffect did.
    if (style && style->removeRow(values->GetRow()))
        KLCommandSupport::MoveState(m_document, -1);
}
