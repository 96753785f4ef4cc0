#pragma once
// The data of a free transformation of the selection mask: the mask before,
// its position and the transformation (from the stored mask's pixels to
// document coordinates). The values live in one record that the first setter
// (or Deserialize) creates and ReleaseSerializeData frees.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>
#include <QtGui/QTransform>

#include <memory>

class HISTORY_EXPORT TransformSelectionCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 24;

    TransformSelectionCommandData();
    ~TransformSelectionCommandData() override;
    TransformSelectionCommandData(const TransformSelectionCommandData&) = delete;
    TransformSelectionCommandData& operator=(const TransformSelectionCommandData&) = delete;

    void SetUndoImage(const Image& mask, const QPoint& offset);
    void SetTransform(const QTransform& transform);

    bool GetUndoImage(Image& mask, QPoint& offset) const;
    // Null without a record.
    const QTransform* GetTransform() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
};
