#pragma once
// The data of a removal of layers: one LayerDataItem per removed layer,
// always in ascending order of layer index. The record list is the payload
// that goes to the undo data file; the selection part stays in memory.

#include "history_export.h"

#include "LayerDataItem.h"
#include "SelectionData.h"

#include <QtCore/QVector>

#include <memory>

class KLDocumentInterface;

class HISTORY_EXPORT LayerRemoveCommandData : public SelectionData
{
public:
    static constexpr unsigned int DataType = 20;

    explicit LayerRemoveCommandData(QItemSelectionModel* selectionModel);
    ~LayerRemoveCommandData() override;
    LayerRemoveCommandData(const LayerRemoveCommandData&) = delete;
    LayerRemoveCommandData& operator=(const LayerRemoveCommandData&) = delete;

    // Takes the layer at index of document into a new record and keeps the
    // list sorted by index. A repeated index is recorded twice.
    void AddLayerInfo(unsigned int index, KLDocumentInterface* document);
    // 0 without a list.
    unsigned int GetLayerCount() const;
    // Copies record i; false without a list or when i is not below the count.
    bool GetLayerInfo(LayerDataItem& item, unsigned int i) const;

    // The count, then every record in its stream form.
    bool Serialize(IWriter* writer) override;
    // Reads a fresh list; stops at the first record it cannot read.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QVector<LayerDataItem>> m_layers;
};
