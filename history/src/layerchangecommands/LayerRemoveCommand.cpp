/*
 * Deletes a set of layers on redo and puts them back from their stored records on undo. Both
 * directions depend on the records being in ascending index order: redo walks them backwards, undo
 * forwards. Lock flags are kept in the command itself, not in the data, so redo has to collect
 * them before the first deletion for undo to hand them back. The selection calls bracket the layer
 * changes in both steps, and the state moves only after all layers are done.
 */
#include "LayerRemoveCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerStepChecks.h"
#include "KLLog.h"
#include "LayerRemoveCommandData.h"

namespace
{
const char* const kLayerRemoveCommandPath = "src\\layerchangecommands\\layerremovecommand";

LayerRemoveCommandData* LayerRemoveStepData(KLDocumentInterface* document, KeloCommandData* data)
{
    // DataType goes into the check because the static_cast below does not test the type itself.
    if (!KLLayerStepChecks::Passed(document, data, LayerRemoveCommandData::DataType, kLayerRemoveCommandPath))
        return nullptr;
    return static_cast<LayerRemoveCommandData*>(data);
}

// Record i of the data; a failure is logged.
bool LayerRemoveRecord(const LayerRemoveCommandData& data, unsigned int i, LayerDataItem& item)
{
    if (data.GetLayerInfo(item, i))
        return true;
    KL_LOG_ERROR(kLayerRemoveCommandPath, QStringLiteral("Error to get data."));
    return false;
}

// The indices of all records, ascending; false (logged) at an unreadable one.
bool LayerRemoveIndices(const LayerRemoveCommandData& data, QList<unsigned int>& indices)
{
    const unsigned int count = data.GetLayerCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        LayerDataItem item;
        if (!LayerRemoveRecord(data, i, item))
            return false;
        indices.append(item.index);
    }
    return true;
}
} // namespace

LayerRemoveCommand::LayerRemoveCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerRemoveCommand::~LayerRemoveCommand() = default;

// Entry n of m_lockFlags belongs to entry n of indices, so RestoreFlags must be given the same
// list in the same order. The clear lets a repeated redo start afresh.
void LayerRemoveCommand::SaveFlags(const QList<unsigned int>& indices)
{
    m_lockFlags.clear();
    for (unsigned int index : indices)
        m_lockFlags.append(m_document ? m_document->GetLockFlags(index) : 0u);
}

void LayerRemoveCommand::RestoreFlags(const QList<unsigned int>& indices)
{
    if (!m_document)
        return;
    // The shorter list sets the limit, so an undo with no flags saved restores none.
    const int count = qMin(indices.size(), m_lockFlags.size());
    for (int i = 0; i < count; ++i)
        m_document->SetLockFlags(indices.at(i), m_lockFlags.at(i));
}

void LayerRemoveCommand::RedoExecute(KeloCommandData* data)
{
    LayerRemoveCommandData* values = LayerRemoveStepData(m_document, data);
    if (!values)
        return;
    values->copyCurrentSelection();
    QList<unsigned int> indices;
    if (!LayerRemoveIndices(*values, indices))
        return;
    // This has to come before the deletions, while the indices still name the layers that are
    // about to go.
    SaveFlags(indices);
    // Highest index first, so the layers still to go keep their indices.
    for (unsigned int i = values->GetLayerCount(); i-- > 0;)
    {
        LayerDataItem item;
        if (!LayerRemoveRecord(*values, i, item))
            return;
        // With records 1, 3 and 4 the calls are 4, 3, 1. Deleting 1 first would shift layer 3 down
        // to index 2.
        m_document->DeleteLayer(item.index);
    }
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void LayerRemoveCommand::UndoExecute(KeloCommandData* data)
{
    LayerRemoveCommandData* values = LayerRemoveStepData(m_document, data);
    if (!values)
        return;
    values->copyCurrentSelection();
    // Lowest index first puts every layer back at its old position.
    const unsigned int count = values->GetLayerCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        LayerDataItem item;
        if (!LayerRemoveRecord(*values, i, item))
            return;
        RestoreLayerFromItem(m_document, item);
    }
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, -1);
    // The flags wait until all layers are back, because only then do the recorded indices name the
    // right layers again.
    QList<unsigned int> indices;
    if (LayerRemoveIndices(*values, indices))
        RestoreFlags(indices);
}
