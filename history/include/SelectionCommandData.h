#pragma once
// The data of a selection change by a vector shape: the shape in document
// coordinates, how it combines with the selection, and the selection mask
// with its position as they were before. The values live in one record that
// the first of SetSelectionOp and SetSelectionGeometry (or Deserialize)
// creates and ReleaseSerializeData frees.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>
#include <QtGui/QPainterPath>

#include <memory>

class HISTORY_EXPORT SelectionCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 0;

    // How a new shape or mask combines with the selection. Held as a 32-bit
    // int: a value read from a damaged record outside 0..3 changes nothing.
    enum LogicalOp : qint32
    {
        Add = 0,
        Intersect = 1,
        Subtract = 2,
        Replace = 3
    };

    SelectionCommandData();
    ~SelectionCommandData() override;
    SelectionCommandData(const SelectionCommandData&) = delete;
    SelectionCommandData& operator=(const SelectionCommandData&) = delete;

    void SetSelectionOp(LogicalOp op);
    void SetSelectionGeometry(const QPainterPath& shape);
    // Only once a record exists: it does not create one.
    void SetUndoSel(const QPoint& offset, const Image& mask);

    // Null without a record.
    const LogicalOp* GetSelectionOp() const;
    const QPainterPath* GetGeometry() const;
    bool GetUndoSel(QPoint& offset, Image& mask) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
};
