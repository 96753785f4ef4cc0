#include "LayerMergeCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "KLLayerStepChecks.h"
#include "LayerMergeCommandData.h"

namespace
{
const char* const kLayerMergePath = "src\\layerchangecommands\\layermergecommand";

// The data and its merged record when the document and the data are usable;
// otherwise logs and answers null.
LayerMergeCommandData* LayerMergeStepData(KLDocumentInterface* document, KeloCommandData* data,
                                          LayerDataItem& merged)
{
    if (!KLLayerStepChecks::Passed(document, data, LayerMergeCommandData::DataType, kLayerMergePath))
        return nullptr;
    auto* values = static_cast<LayerMergeCommandData*>(data);
    if (!values->GetMergedLayerInfo(merged))
    {
        KLLayerOps::LogError(kLayerMergePath, QStringLiteral("Error to get data."));
        return nullptr;
    }
    return values;
}

// Where the merged layer goes (redo) or lies (undo): at its saved index, or
// at the last place there is when the layers below it are gone (the top when
// it is the only layer). Undo so finds the layer its redo made.
unsigned int LayerMergeTarget(const KLDocumentInterface* document, const LayerDataItem& merged, bool redo)
{
    const unsigned int count = document->GetLayersCount();
    return qMax(1u, qMin(merged.index, redo ? count : count - 1));
}
} // namespace

LayerMergeCommand::LayerMergeCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMergeCommand::~LayerMergeCommand() = default;

void LayerMergeCommand::RedoExecute(KeloCommandData* data)
{
    LayerDataItem merged;
    LayerMergeCommandData* values = LayerMergeStepData(m_document, data, merged);
    if (!values)
        return;
    values->copyCurrentSelection();
    // Highest index first, so the layers still to go keep their indices.
    for (unsigned int i = values->GetLayerCount(); i-- > 0;)
    {
        LayerDataItem item;
        if (!values->GetLayerInfo(item, i))
        {
            KLLayerOps::LogError(kLayerMergePath, QStringLiteral("Error to get data."));
            return;
        }
        if (!item.mergeFlag)
            m_document->DeleteLayer(item.index);
    }
    const unsigned int target = LayerMergeTarget(m_document, merged, true);
    m_document->CreateLayer(merged.name, target);
    m_document->TranslateLayer(target, merged.layerPosition);
    m_document->SetVisible(target, merged.visible);
    m_document->SetLayerImage(target, merged.layerImage);
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void LayerMergeCommand::UndoExecute(KeloCommandData* data)
{
    LayerDataItem merged;
    LayerMergeCommandData* values = LayerMergeStepData(m_document, data, merged);
    if (!values)
        return;
    values->copyCurrentSelection();
    m_document->DeleteLayer(LayerMergeTarget(m_document, merged, false));
    // Lowest index first puts every deleted layer back where it was.
    const unsigned int count = values->GetLayerCount();
    for (unsigned int i = 0; i < count; ++i)
    {
        LayerDataItem item;
        if (!values->GetLayerInfo(item, i))
        {
            KLLayerOps::LogError(kLayerMergePath, QStringLiteral("Error to get data."));
            continue;
        }
        if (!item.mergeFlag)
            RestoreLayerFromItem(m_document, item);
    }
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, -1);
}
