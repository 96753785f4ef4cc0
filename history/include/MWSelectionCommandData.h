#pragma once
// The data of a selection change by a ready mask: the new mask (redo
// selection) with its position and how it combines with the selection, and
// the selection before the change, or the fact that there was none. The
// values live in one record that the first setter (or Deserialize) creates
// and ReleaseSerializeData frees.

#include "history_export.h"

#include "SelectionCommandData.h"

class HISTORY_EXPORT MWSelectionCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 1;

    MWSelectionCommandData();
    ~MWSelectionCommandData() override;
    MWSelectionCommandData(const MWSelectionCommandData&) = delete;
    MWSelectionCommandData& operator=(const MWSelectionCommandData&) = delete;

    void SetNoUndoSelection(bool none);
    void SetUndoSel(const QPoint& offset, const Image& mask);
    void SetRedoSel(const QPoint& offset, const Image& mask, SelectionCommandData::LogicalOp op);

    // True when there is a record and the document had a selection.
    bool GetHasUndoSelection() const;
    // Without a record the arguments stay as they are.
    void GetUndoSel(QPoint& offset, Image& mask) const;
    void GetRedoSel(QPoint& offset, Image& mask, SelectionCommandData::LogicalOp& op) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
};
