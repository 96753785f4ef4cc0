#pragma once
// The data of a change of the stacking order of saved layers: one
// LayerDataItem per layer, sorted by index, how they move and, for a move to
// a position, the target index. Adding a layer also sets the layers panel
// rows that the move selects (SelectionData, kept in memory). The values
// live in one block that the constructor (again the first use after
// ReleaseSerializeData, or Deserialize) makes and ReleaseSerializeData frees;
// the data is not copyable, since a copy would share that block.
//
// Its type number is that of the mask paint data: a step tells the two
// apart by class as well.

#include "history_export.h"

#include "LayerDataItem.h"
#include "SelectionData.h"

#include <memory>

class KLDocumentModel;

class HISTORY_EXPORT LayerMoveCommandData : public SelectionData
{
public:
    static constexpr unsigned int DataType = 23;

    enum CommandType
    {
        // The saved layers go to indices 1, 2, ... in their saved order.
        MoveToTop = 1,
        // Each saved layer one place toward the top (none may be at index 1).
        MoveUp = 2,
        // Each saved layer one place toward the bottom (none may be at the
        // bottom).
        MoveDown = 3,
        // The saved layers go to the highest indices in their saved order.
        MoveToBottom = 4,
        // The saved raster and text layers exchange places in reverse order.
        Reverse = 5,
        // The one saved layer goes to the stored position.
        MoveToPosition = 6
    };

    // model and selection are not owned and may be null; both must outlive
    // the data. value is kept for the creator.
    LayerMoveCommandData(CommandType type, KLDocumentModel* model, QItemSelectionModel* selection, int value);
    ~LayerMoveCommandData() override;
    LayerMoveCommandData(const LayerMoveCommandData&) = delete;
    LayerMoveCommandData& operator=(const LayerMoveCommandData&) = delete;

    // Saves the layer at index of the model's document and sets the rows to
    // select after the move. Nothing is saved for index 0, an index past the
    // layers or an index already saved. A move to a position needs its
    // position set first.
    void AddLayer(unsigned int index);
    void SetPos(unsigned int position);

    // False without a block.
    bool GetPos(unsigned int& position) const;
    bool GetCommandType(CommandType& type) const;
    // 0 without a block.
    unsigned int GetLayerCount() const;
    // Copies the record at position; false without a block or past the end.
    bool GetLayerInfo(LayerDataItem& item, unsigned int position) const;
    KLDocumentModel* model() const;

    // The count, every record, the move (int) and the position (unsigned
    // int). Neither the selection nor the model is written.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Block;
    Block& Values();
    void SetRowsAfterMove();

    KLDocumentModel* m_model;
    std::unique_ptr<Block> m_block;
};
