#pragma once
// The data of a moved copy of selected pixels: a layer index, the start and
// end positions of the selection and of the copied image, and the images
// before and after. One record, made by the first setter or Deserialize.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class HISTORY_EXPORT SelectionCopyMoveCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 39;

    SelectionCopyMoveCommandData();
    ~SelectionCopyMoveCommandData() override;
    SelectionCopyMoveCommandData(const SelectionCopyMoveCommandData&) = delete;
    SelectionCopyMoveCommandData& operator=(const SelectionCopyMoveCommandData&) = delete;

    void SetLayerIndex(unsigned int index);
    void SetStartPos(const QPoint& position);
    void SetStartImagePos(const QPoint& position);
    void SetEndPos(const QPoint& position);
    void SetEndImagePos(const QPoint& position);
    void SetStartImage(const Image& image);
    void SetEndImage(const Image& image);

    // False without a record. The layer index is 0xFFFFFFFF until set.
    bool GetLayerIndex(unsigned int& index) const;
    bool GetStartPos(QPoint& position) const;
    bool GetStartImagePos(QPoint& position) const;
    bool GetEndPos(QPoint& position) const;
    bool GetEndImagePos(QPoint& position) const;
    bool GetStartImage(Image& image) const;
    bool GetEndImage(Image& image) const;

private:
    unsigned int GetDataType() const override;
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;

    struct Values;
    std::unique_ptr<Values> m_values;
};
