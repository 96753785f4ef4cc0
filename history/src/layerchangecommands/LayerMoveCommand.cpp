#include "LayerMoveCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"
#include "KLLayerStepChecks.h"
#include "LayerDataItem.h"
#include "LayerMoveCommandData.h"


namespace
{
const char* const kLayerMovePath = "src\\layerchangecommands\\layermovecommand";

using MoveRecords = QVector<LayerDataItem>;

// The index a move to position gives the layer saved at saved, counted
// after that layer was taken out.
unsigned int LayerMovePositionAfter(unsigned int saved, unsigned int position)
{
    return saved <= position ? position - 1 : position;
}

// Whether the document can take the move: every saved layer is there, none
// is moved past the top or the bottom or onto the composite, and each
// deleted layer can be built again.
bool LayerMoveFits(const KLDocumentInterface* document, int type, const MoveRecords& records,
                   unsigned int position)
{
    const unsigned int count = document->GetLayersCount();
    for (const LayerDataItem& item : records)
    {
        if (item.index == 0 || item.index >= count)
            return false;
        if (item.kind == KLDocumentInterface::AdjustmentLayer && !item.adjustment)
            return false;
        if (type == LayerMoveCommandData::MoveUp && item.index < 2)
            return false;
        if (type == LayerMoveCommandData::MoveDown && item.index + 1 >= count)
            return false;
        if (type == LayerMoveCommandData::Reverse && item.kind != KLDocumentInterface::RasterLayer &&
            item.kind != KLDocumentInterface::TextLayer)
            return false;
    }
    if (type == LayerMoveCommandData::MoveToPosition)
    {
        if (records.size() != 1)
            return false;
        const unsigned int target = LayerMovePositionAfter(records.first().index, position);
        return target >= 1 && target < count;
    }
    return type >= LayerMoveCommandData::MoveToTop && type <= LayerMoveCommandData::MoveToPosition;
}

// The data with its move, records and position copied out, when the
// document, the data and the move fit; otherwise logs and answers null.
LayerMoveCommandData* LayerMoveStepData(KLDocumentInterface* document, KeloCommandData* data, int& type,
                                        MoveRecords& records, unsigned int& position)
{
    if (!KLLayerStepChecks::Passed(document, data, LayerMoveCommandData::DataType, kLayerMovePath))
        return nullptr;
    // The mask paint data carries the same number.
    auto* values = dynamic_cast<LayerMoveCommandData*>(data);
    if (!values)
    {
        KLLayerOps::LogError(kLayerMovePath, QStringLiteral("Error input data."));
        return nullptr;
    }
    LayerMoveCommandData::CommandType stored = LayerMoveCommandData::MoveToTop;
    bool fetched = values->GetCommandType(stored) && values->GetPos(position);
    records.resize(int(values->GetLayerCount()));
    for (int i = 0; fetched && i < records.size(); ++i)
        fetched = values->GetLayerInfo(records[i], unsigned(i));
    type = stored;
    if (!fetched || !LayerMoveFits(document, type, records, position))
    {
        KLLayerOps::LogError(kLayerMovePath, QStringLiteral("Error to get data."));
        return nullptr;
    }
    return values;
}
} // namespace

LayerMoveCommand::LayerMoveCommand(KLDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMoveCommand::~LayerMoveCommand() = default;

void LayerMoveCommand::InsertLayer(const LayerDataItem& item)
{
    RestoreLayerFromItem(m_document, item);
}

void LayerMoveCommand::ReplaceLayer(LayerDataItem item, unsigned int index)
{
    // The rebuild of a saved layer keeps a disabled mask and puts the mask
    // at its saved place.
    m_document->DeleteLayer(index);
    item.index = index;
    RestoreLayerFromItem(m_document, item);
}

void LayerMoveCommand::RedoExecute(KeloCommandData* data)
{
    int type = 0;
    MoveRecords records;
    unsigned int position = 0;
    LayerMoveCommandData* values = LayerMoveStepData(m_document, data, type, records, position);
    if (!values)
        return;
    values->copyCurrentSelection();
    Redo(type, records, position);
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, 1);
}

void LayerMoveCommand::UndoExecute(KeloCommandData* data)
{
    int type = 0;
    MoveRecords records;
    unsigned int position = 0;
    LayerMoveCommandData* values = LayerMoveStepData(m_document, data, type, records, position);
    if (!values)
        return;
    values->copyCurrentSelection();
    Undo(type, records, position);
    values->selectNew();
    values->swapSelection();
    KLLayerStepChecks::ShiftState(m_document, -1);
}

void LayerMoveCommand::Redo(int type, MoveRecords& records, unsigned int position)
{
    const int k = records.size();
    switch (type)
    {
    case LayerMoveCommandData::MoveToTop:
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(records[i].index);
            records[i].index = unsigned(i + 1);
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveUp:
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(records[i].index);
            --records[i].index;
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveDown:
        for (int i = k - 1; i >= 0; --i)
        {
            m_document->DeleteLayer(records[i].index);
            ++records[i].index;
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveToBottom:
        // The last record lands on the highest index, the others above it.
        for (int j = 1; j <= k; ++j)
        {
            LayerDataItem& item = records[k - j];
            m_document->DeleteLayer(item.index);
            item.index = m_document->GetLayersCount() - unsigned(j) + 1;
            InsertLayer(item);
        }
        break;
    case LayerMoveCommandData::Reverse:
    {
        const MoveRecords saved = records;
        for (int i = 0; i < k; ++i)
            ReplaceLayer(saved[i], saved[k - 1 - i].index);
        break;
    }
    case LayerMoveCommandData::MoveToPosition:
    {
        LayerDataItem& item = records.first();
        m_document->DeleteLayer(item.index);
        item.index = LayerMovePositionAfter(item.index, position);
        InsertLayer(item);
        break;
    }
    default:
        break;
    }
}

void LayerMoveCommand::Undo(int type, MoveRecords& records, unsigned int position)
{
    const int k = records.size();
    switch (type)
    {
    case LayerMoveCommandData::MoveToTop:
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(1);
            // The records still at the top are counted.
            records[i].index = records[i].index - 1 + unsigned(k - i);
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveUp:
        for (int i = k - 1; i >= 0; --i)
        {
            m_document->DeleteLayer(records[i].index - 1);
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveDown:
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(records[i].index + 1);
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::MoveToBottom:
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(m_document->GetLayersCount() - 1);
            InsertLayer(records[i]);
        }
        break;
    case LayerMoveCommandData::Reverse:
        for (const LayerDataItem& item : qAsConst(records))
            ReplaceLayer(item, item.index);
        break;
    case LayerMoveCommandData::MoveToPosition:
    {
        const LayerDataItem& item = records.first();
        m_document->DeleteLayer(LayerMovePositionAfter(item.index, position));
        InsertLayer(item);
        break;
    }
    default:
        break;
    }
}
