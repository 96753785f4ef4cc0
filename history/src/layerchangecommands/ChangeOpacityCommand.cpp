#include "ChangeOpacityCommand.h"

#include "ChangeOpacityCommandData.h"
#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"

namespace
{
const char* const kOpacityCommandPath = "src\\layerchangecommands\\changeopacitycommand";

ChangeOpacityCommandData* OpacityData(KLDocumentInterface* document, KeloCommandData* data)
{
    return KLLayerOps::Checked<ChangeOpacityCommandData>(
        document, data, kOpacityCommandPath, QStringLiteral("Command error. No Docuemnt or No CommandData."));
}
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
    ChangeOpacityCommandData* opacity = OpacityData(m_document, data);
    if (!opacity)
        return;
    unsigned int layer = 0;
    // The last value asked of the document may still wait for the parameter
    // thread; it is the one the layer ends with.
    if (opacity->GetLayerNumber(layer))
        opacity->SetNewOpacity(m_document->GetRequestedOpacity(layer));
    KLLayerOps::ShiftState(m_document, -1);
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
    ChangeOpacityCommandData* opacity = OpacityData(m_document, data);
    if (!opacity)
        return;
    double value = 0.0;
    unsigned int layer = 0;
    if ((redo ? opacity->GetNewOpacity(value) : opacity->GetOldOpacity(value)) && opacity->GetLayerNumber(layer))
        m_document->SetOpacity(layer, value);
    KLLayerOps::ShiftState(m_document, redo ? 1 : -1);
}
