#pragma once
// The data of a drag of the selection: the selection's position (top-left of
// its mask) before and after the move, in one record that the first setter
// (or Deserialize) creates and ReleaseSerializeData frees.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class HISTORY_EXPORT SelectionMoveCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 38;

    SelectionMoveCommandData();
    ~SelectionMoveCommandData() override;
    SelectionMoveCommandData(const SelectionMoveCommandData&) = delete;
    SelectionMoveCommandData& operator=(const SelectionMoveCommandData&) = delete;

    void SetUndoPosition(const QPoint& position);
    void SetRedoPosition(const QPoint& position);
    // False without a record, the argument untouched.
    bool UndoPosition(QPoint& position) const;
    bool RedoPosition(QPoint& position) const;

    // Both positions; true only when both went through, so that a record
    // cut in half is never taken for a move to (0, 0).
    bool Serialize(IWriter* writer) override;
    // Without a reader nothing is read and the answer is true.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
