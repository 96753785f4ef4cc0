#pragma once
// The data of a new order of all layers: the redo sequence (entry i is the
// current index of the layer that is to stand at index i, the composite's 0
// first) and the layers panel rows to select after redo, with, for exactly
// one row, whether its layer (true) or its mask (false) is the selected part.
// Written as: the flag as an int, the sequence count and entries, the row
// count and rows.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QList>

#include <memory>

class HISTORY_EXPORT ChangeLayersSequenceData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 32;

    ChangeLayersSequenceData(const QList<unsigned int>& sequence, const QList<int>& selectedRows, bool layerSelected);
    ~ChangeLayersSequenceData() override;
    ChangeLayersSequenceData(const ChangeLayersSequenceData&) = delete;
    ChangeLayersSequenceData& operator=(const ChangeLayersSequenceData&) = delete;

    // Copies; empty lists and false without a record.
    QList<unsigned int> GetRedoSequence() const;
    QList<int> GetSelectedRows() const;
    bool IsLayerSel() const;

    bool Serialize(IWriter* writer) override;
    // A cut record or a negative count reads false; a count is never trusted
    // for reserving.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
