/*
 * Keeps the layers, the kind of move and the target position that LayerMoveCommand needs to redo
 * or undo a move. As layers are added, it also works out which rows they will occupy afterwards
 * and puts them in newSelection. Rows count from 0 while layer indices count from 1, so a layer at
 * index n sits in row n - 1. The type comes from the constructor, and the position has to be set
 * before the layers are added, because SetPos does not recompute the rows.
 */
#include "LayerMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLDocumentModel.h"
#include "KLLayerRecords.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QVector>

struct LayerMoveCommandData::Block
{
    QVector<LayerDataItem> records;
    int type = 0;
    unsigned int position = 0;
};

LayerMoveCommandData::LayerMoveCommandData(CommandType type, KLDocumentModel* model, QItemSelectionModel* selection,
                                           int value)
    : SelectionData(selection, value)
    , m_model(model)
    , m_block(std::make_unique<Block>())
{
    m_block->type = type;
}

LayerMoveCommandData::~LayerMoveCommandData() = default;

// Makes a new block after ReleaseSerializeData has freed the old one; its type is then 0, not the
// one given to the constructor.
LayerMoveCommandData::Block& LayerMoveCommandData::Values()
{
    if (!m_block)
        m_block = std::make_unique<Block>();
    return *m_block;
}

void LayerMoveCommandData::AddLayer(unsigned int index)
{
    Block& block = Values();
    // The whole row list is rebuilt after each successful add, not extended by one row.
    if (KLLayerRecords::Add(block.records, index, m_model ? m_model->GetDocument() : nullptr, false))
        SetRowsAfterMove();
}

// The row of every saved layer's index after the move.
void LayerMoveCommandData::SetRowsAfterMove()
{
    // Needs an existing block, which AddLayer ensures through Values.
    const Block& block = *m_block;
    const QAbstractItemModel* rows = selectionModel ? selectionModel->model() : nullptr;
    const int rowCount = rows ? rows->rowCount() : 0;
    newSelection.clear();
    for (int i = 0; i < block.records.size(); ++i)
    {
        const int saved = int(block.records.at(i).index);
        const int position = int(block.position);
        switch (block.type)
        {
        case MoveToTop:
            newSelection.append(i);
            break;
        case MoveUp:
            // One step up from index 3 gives index 2, which is row 1.
            newSelection.append(saved - 2);
            break;
        case MoveDown:
            // One step down from index 3 gives index 4, which is row 3.
            newSelection.append(saved);
            break;
        case MoveToBottom:
            // Two records among 6 rows give rows 5 and 4: the right set of rows, though listed
            // from the bottom up.
            newSelection.append(rowCount - 1 - i);
            break;
        case Reverse:
            // The reversed layers trade places among themselves, so together they fill the same
            // rows as before.
            newSelection.append(saved - 1);
            break;
        case MoveToPosition:
            // Taking the layer out first moves the later places up by one. From index 2 to
            // position 5 it lands at index 4, row 3; from index 5 to position 2 it lands at index
            // 2, row 1.
            newSelection.append(position >= saved ? position - 2 : position - 1);
            break;
        default:
            break;
        }
    }
}

void LayerMoveCommandData::SetPos(unsigned int position)
{
    Values().position = position;
}

bool LayerMoveCommandData::GetPos(unsigned int& position) const
{
    if (!m_block)
        return false;
    position = m_block->position;
    return true;
}

bool LayerMoveCommandData::GetCommandType(CommandType& type) const
{
    if (!m_block)
        return false;
    type = CommandType(m_block->type);
    return true;
}

unsigned int LayerMoveCommandData::GetLayerCount() const
{
    return m_block ? unsigned(m_block->records.size()) : 0u;
}

bool LayerMoveCommandData::GetLayerInfo(LayerDataItem& item, unsigned int position) const
{
    return m_block && KLLayerRecords::Get(m_block->records, position, item);
}

KLDocumentModel* LayerMoveCommandData::model() const
{
    return m_model;
}

bool LayerMoveCommandData::Serialize(IWriter* writer)
{
    if (!m_block || !writer)
        return false;
    // Records, type, position: Deserialize reads in this order. The rows in newSelection are not
    // written.
    bool written = KLLayerRecords::Write(*writer, m_block->records);
    written = writer->WriteInt(m_block->type) && written;
    return writer->WriteUInt(m_block->position) && written;
}

bool LayerMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Block& block = Values();
    return KLLayerRecords::Read(*reader, block.records) && reader->ReadInt(block.type) &&
           reader->ReadUInt(block.position);
}

void LayerMoveCommandData::ReleaseSerializeData()
{
    // From here on the count is 0 and the getters answer false, so a move step logs an error and
    // changes nothing.
    m_block.reset();
}

unsigned int LayerMoveCommandData::GetDataType() const
{
    // LayerMoveStepData adds a dynamic_cast to its check of this number, so a match alone does not
    // prove the data is a move.
    return DataType;
}
