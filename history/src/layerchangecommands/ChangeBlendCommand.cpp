/*
 * Undoes and redoes a change of a layer's blending mode through the shared delayed-value routines
 * of KLLayerOps. The table kBlendSteps names the accessors they use on the command data and the
 * document, so the class itself holds only the document.
 */
#include "ChangeBlendCommand.h"

#include "ChangeBlendModeCommandData.h"
#include "KLDelayedValueSteps.h"

namespace
{
// Filled by position: the order must follow the members of DelayedValue, and two accessors of the
// same type would still compile when swapped.
const KLLayerOps::DelayedValue<ChangeBlendModeCommandData, unsigned int> kBlendSteps{
    &ChangeBlendModeCommandData::GetOldMode,
    &ChangeBlendModeCommandData::GetNewMode,
    &ChangeBlendModeCommandData::SetNewMode,
    &ChangeBlendModeCommandData::GetLayerNumber,
    &KLDocumentInterface::GetBlendingMode,
    &KLDocumentInterface::SetBlendingMode,
    "src\\layerchangecommands\\changeblendcommand",
    "Error command. No Document or No CommandData."};
} // namespace

ChangeBlendCommand::ChangeBlendCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

ChangeBlendCommand::~ChangeBlendCommand() = default;

void ChangeBlendCommand::BeginTransaction()
{
    if (m_document)
        KLLayerOps::ShiftState(m_document, 1);
}

void ChangeBlendCommand::EndTransaction(KeloCommandData* data)
{
    KLLayerOps::DelayedEnd(kBlendSteps, m_document, data);
}

void ChangeBlendCommand::RedoExecute(KeloCommandData* data)
{
    Apply(data, true);
}

void ChangeBlendCommand::UndoExecute(KeloCommandData* data)
{
    Apply(data, false);
}

void ChangeBlendCommand::Apply(KeloCommandData* data, bool redo)
{
    KLLayerOps::DelayedApply(kBlendSteps, m_document, data, redo);
}
