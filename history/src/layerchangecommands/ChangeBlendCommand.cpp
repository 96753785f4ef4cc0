#include "ChangeBlendCommand.h"

#include "ChangeBlendModeCommandData.h"
#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"

namespace
{
const char* const kBlendCommandPath = "src\\layerchangecommands\\changeblendcommand";

ChangeBlendModeCommandData* BlendData(KLDocumentInterface* document, KeloCommandData* data)
{
    return KLLayerOps::Checked<ChangeBlendModeCommandData>(
        document, data, kBlendCommandPath, QStringLiteral("Error command. No Document or No CommandData."));
}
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
    ChangeBlendModeCommandData* mode = BlendData(m_document, data);
    if (!mode)
        return;
    unsigned int layer = 0;
    if (mode->GetLayerNumber(layer))
        mode->SetNewMode(m_document->GetBlendingMode(layer));
    KLLayerOps::ShiftState(m_document, -1);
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
    ChangeBlendModeCommandData* mode = BlendData(m_document, data);
    if (!mode)
        return;
    unsigned int value = 0;
    unsigned int layer = 0;
    if ((redo ? mode->GetNewMode(value) : mode->GetOldMode(value)) && mode->GetLayerNumber(layer))
        m_document->SetBlendingMode(layer, value);
    KLLayerOps::ShiftState(m_document, redo ? 1 : -1);
}
