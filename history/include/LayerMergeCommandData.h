#pragma once
// The data of a merge of saved layers into one new raster layer: one
// LayerDataItem per saved layer, sorted by index, whose merge flag says
// whether the layer is composed into the merged picture (and stays) or is
// deleted (and not composed), and the merged record, composed once from the
// saved pixels and written out from then on. The layers panel's selection
// (SelectionData) stays in memory. The values live in one block that the
// first addition (or Deserialize) makes and ReleaseSerializeData frees; the
// data is not copyable, since a copy would share that block.

#include "history_export.h"

#include "LayerDataItem.h"
#include "SelectionData.h"

#include <memory>

class KLDocumentInterface;

class HISTORY_EXPORT LayerMergeCommandData : public SelectionData
{
public:
    static constexpr unsigned int DataType = 21;

    // selection may be null; it must outlive the data.
    explicit LayerMergeCommandData(QItemSelectionModel* selection);
    ~LayerMergeCommandData() override;
    LayerMergeCommandData(const LayerMergeCommandData&) = delete;
    LayerMergeCommandData& operator=(const LayerMergeCommandData&) = delete;

    // Saves the layer at index of document to be composed (MergeLayer) or
    // deleted (DeleteLayer). Nothing is saved for index 0, an index past the
    // layers or an index already saved.
    void MergeLayer(unsigned int index, KLDocumentInterface* document);
    void DeleteLayer(unsigned int index, KLDocumentInterface* document);

    // 0 without a block.
    unsigned int GetLayerCount() const;
    // Copies the record at position; false without a block or past the end.
    bool GetLayerInfo(LayerDataItem& item, unsigned int position) const;
    // Composes the merged record when it is not there yet and copies it out;
    // false without a block and when nothing can be composed (no record to
    // compose, or only empty ones).
    bool GetMergedLayerInfo(LayerDataItem& item);
    // Composes the merged record from the records to compose, from the
    // bottom of the stack upwards, each with its blend mode, opacity and
    // enabled mask, hidden layers included.
    void PremergeImage();

    // The count, every record, the merged flag (int) and, when set, the
    // merged record. The selection is not written.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

    // The composition mode of BlendOn for a layer blend mode; codes without
    // a merge rule give 0xFFFFFFFF.
    static unsigned int MergeMode(unsigned int blendMode);

private:
    struct Block;
    void Add(unsigned int index, KLDocumentInterface* document, bool merge);

    std::unique_ptr<Block> m_block;
};
