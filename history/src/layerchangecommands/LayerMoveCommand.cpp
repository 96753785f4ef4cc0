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

// Deletes the layer at index and answers its lock flags: the saved records
// do not carry them, so the moved layer takes them along from here.
unsigned int LayerMoveTakeOut(KLDocumentInterface* document, unsigned int index)
{
    const unsigned int locks = document->GetLockFlags(index);
    document->DeleteLayer(index);
    return locks;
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

void LayerMoveCommand::InsertLayer(const LayerDataItem& item, unsigned int locks)
{
    RestoreLayerFromItem(m_document, item);
    m_document->SetLockFlags(item.index, locks);
}

void LayerMoveCommand::ReplaceLayer(LayerDataItem item, unsigned int index, unsigned int locks)
{
    // The rebuild of a saved layer keeps a disabled mask and puts the mask
    // at its saved place.
    m_document->DeleteLayer(index);
    item.index = index;
    InsertLayer(item, locks);
}

// The lock flags of the layers of the records, read where each stands now.
QList<unsigned int> LayerMoveCommand::ReverseLocks(const QVector<LayerDataItem>& records, bool reversed) const
{
    QList<unsigned int> locks;
    const int k = records.size();
    for (int i = 0; i < k; ++i)
        locks.append(m_document->GetLockFlags(records[reversed ? k - 1 - i : i].index));
    return locks;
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
            const unsigned int locks = LayerMoveTakeOut(m_document, records[i].index);
            records[i].index = unsigned(i + 1);
            InsertLayer(records[i], locks);
        }
        break;
    case LayerMoveCommandData::MoveUp:
        for (int i = 0; i < k; ++i)
        {
            const unsigned int locks = LayerMoveTakeOut(m_document, records[i].index);
            --records[i].index;
            InsertLayer(records[i], locks);
        }
        break;
    case LayerMoveCommandData::MoveDown:
        for (int i = k - 1; i >= 0; --i)
        {
            const unsigned int locks = LayerMoveTakeOut(m_document, records[i].index);
            ++records[i].index;
            InsertLayer(records[i], locks);
        }
        break;
    case LayerMoveCommandData::MoveToBottom:
        // The last record lands on the highest index, the others above it.
        for (int j = 1; j <= k; ++j)
        {
            LayerDataItem& item = records[k - j];
            const unsigned int locks = LayerMoveTakeOut(m_document, item.index);
            item.index = m_document->GetLayersCount() - unsigned(j) + 1;
            InsertLayer(item, locks);
        }
        break;
    case LayerMoveCommandData::Reverse:
    {
        const MoveRecords saved = records;
        const QList<unsigned int> locks = ReverseLocks(saved, false);
        for (int i = 0; i < k; ++i)
            ReplaceLayer(saved[i], saved[k - 1 - i].index, locks.at(i));
        break;
    }
    case LayerMoveCommandData::MoveToPosition:
    {
        LayerDataItem& item = records.first();
        const unsigned int locks = LayerMoveTakeOut(m_document, item.index);
        item.index = LayerMovePositionAfter(item.index, position);
        InsertLayer(item, locks);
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
            const unsigned int locks = LayerMoveTakeOut(m_document, 1);
            // The records still at the top are counted.
            records[i].index = records[i].index - 1 + unsigned(k - i);
            InsertLayer(records[i], locks);
        }
        break;
    case LayerMoveCommandData::MoveUp:
        for (int i = k - 1; i >= 0; --i)
            InsertLayer(records[i], LayerMoveTakeOut(m_document, records[i].index - 1));
        break;
    case LayerMoveCommandData::MoveDown:
        for (int i = 0; i < k; ++i)
            InsertLayer(records[i], LayerMoveTakeOut(m_document, records[i].index + 1));
        break;
    case LayerMoveCommandData::MoveToBottom:
    {
        // The bottom layer taken out is the last record's, not record i's:
        // the records' layers stand at the bottom in record order.
        QList<unsigned int> locks;
        for (int i = 0; i < k; ++i)
            locks.append(m_document->GetLockFlags(m_document->GetLayersCount() - unsigned(k - i)));
        for (int i = 0; i < k; ++i)
        {
            m_document->DeleteLayer(m_document->GetLayersCount() - 1);
            InsertLayer(records[i], locks.at(i));
        }
        break;
    }
    case LayerMoveCommandData::Reverse:
    {
        const QList<unsigned int> locks = ReverseLocks(records, true);
        for (int i = 0; i < k; ++i)
            ReplaceLayer(records[i], records[i].index, locks.at(i));
        break;
    }
    case LayerMoveCommandData::MoveToPosition:
    {
        const LayerDataItem& item = records.first();
        InsertLayer(item, LayerMoveTakeOut(m_document, LayerMovePositionAfter(item.index, position)));
        break;
    }
    default:
        break;
    }
}
