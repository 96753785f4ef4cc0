#include "ChangeOpacityCommand.h"

#include "ChangeOpacityCommandData.h"
#include "KLDelayedValueSteps.h"

namespace
{
// The last opacity asked of the document may still wait for the parameter
// thread; it is the one the layer ends with, so the commit takes it.
const KLLayerOps::DelayedValue<ChangeOpacityCommandData, double> kOpacitySteps{
    &ChangeOpacityCommandData::GetOldOpacity,
    &ChangeOpacityCommandData::GetNewOpacity,
    &ChangeOpacityCommandData::SetNewOpacity,
    &ChangeOpacityCommandData::GetLayerNumber,
    &KLDocumentInterface::GetRequestedOpacity,
    &KLDocumentInterface::SetOpacity,
    "src\\layerchangecommands\\changeopacitycommand",
    "Command error. No Docuemnt or No CommandData."};
} // namespace

ChangeOpacityCommand::ChangeOpacityCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

ChangeOpacityCommand::~ChangeOpacityCommand() = default;

void ChangeOpacityCommand::BeginTransaction()
{
    if (m_document)
        KLLayerOps::ShiftState(m_document, 1);
}

void ChangeOpacityCommand::EndTransaction(KeloCommandData* data)
{
    KLLayerOps::DelayedEnd(kOpacitySteps, m_document, data);
}

void ChangeOpacityCommand::RedoExecute(KeloCommandData* data)
{
    Apply(data, true);
}

void ChangeOpacityCommand::UndoExecute(KeloCommandData* data)
{
    Apply(data, false);
}

void ChangeOpacityCommand::Apply(KeloCommandData* data, bool redo)
{
    KLLayerOps::DelayedApply(kOpacitySteps, m_document, data, redo);
}
