#pragma once
// The data of a duplication of one layer in place: the index of the layer to
// copy, held in a cell of its own that SetLayerId (or Deserialize) allocates
// and ReleaseSerializeData frees, and the layers panel's selection kept by
// SelectionData (which stays in memory). Not copyable: a copy would share
// the cell that ReleaseSerializeData frees.

#include "history_export.h"

#include "SelectionData.h"

#include <memory>

class HISTORY_EXPORT LayerDuplicateCommandData : public SelectionData
{
public:
    static constexpr unsigned int DataType = 19;

    // selection may be null; it must outlive the data.
    explicit LayerDuplicateCommandData(QItemSelectionModel* selection);
    ~LayerDuplicateCommandData() override;
    LayerDuplicateCommandData(const LayerDuplicateCommandData&) = delete;
    LayerDuplicateCommandData& operator=(const LayerDuplicateCommandData&) = delete;

    void SetLayerId(unsigned int index);
    // False when no index is held.
    bool GetLayerId(unsigned int& index) const;

    // The index as an unsigned int; false without one.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<unsigned int> m_index;
};
