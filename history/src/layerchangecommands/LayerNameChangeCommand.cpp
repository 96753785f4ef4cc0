/*
 * Gives a layer the new or the old name held in the command data. Redo and undo share one routine,
 * Apply, and differ only in which name it fetches and in the direction of the state step that
 * follows.
 */
#include "LayerNameChangeCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "LayerNameChangeCommandData.h"

namespace
{
const char* const kNameCommandPath = "src\\layerchangecommands\\layernamechangecommand";
} // namespace

LayerNameChangeCommand::LayerNameChangeCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

LayerNameChangeCommand::~LayerNameChangeCommand() = default;

void LayerNameChangeCommand::BeginTransaction()
{
}

void LayerNameChangeCommand::EndTransaction(KeloCommandData*)
{
}

void LayerNameChangeCommand::RedoExecute(KeloCommandData* data)
{
    Apply(data, true);
}

void LayerNameChangeCommand::UndoExecute(KeloCommandData* data)
{
    Apply(data, false);
}

void LayerNameChangeCommand::Apply(KeloCommandData* data, bool redo)
{
    auto* names = KLLayerOps::Checked<LayerNameChangeCommandData>(
        m_document, data, kNameCommandPath, QStringLiteral("Error command. No Document or No CommandData."));
    if (!names)
        return;
    QString name;
    unsigned int layer = 0;
    // Both the layer ID and the wanted name must be readable before the document is touched. If
    // either is not, the state step is skipped along with the rename.
    if (!names->GetLayerID(layer) || !(redo ? names->GetNewName(name) : names->GetOldName(name)))
        return;
    m_document->SetLayerName(layer, name);
    KLLayerOps::ShiftState(m_document, redo ? 1 : -1);
}
