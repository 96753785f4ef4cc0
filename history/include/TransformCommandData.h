#pragma once
// The data of a free transformation of layers (their images or their masks):
// for every layer concerned the image before and its position, the new
// transformation (from the stored image's pixels to document coordinates) and
// the text transformation the layer had. The values live in one record that
// the first setter (or Deserialize) creates and ReleaseSerializeData frees.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QTransform>

#include <memory>

class HISTORY_EXPORT TransformCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 3;

    TransformCommandData();
    ~TransformCommandData() override;
    TransformCommandData(const TransformCommandData&) = delete;
    TransformCommandData& operator=(const TransformCommandData&) = delete;

    // Replaces an earlier pair of the same index.
    void SetUndoLayerImage(unsigned int index, const Image& image, const QPoint& position);
    void SetTransform(const QTransform& transform);
    void SetOldTransform(const QTransform& transform);

    // Ascending; empty without a record.
    QList<unsigned int> GetIndexList() const;
    bool GetUndoLayerImage(unsigned int index, Image& image, QPoint& position) const;
    // Null without a record.
    const QTransform* GetTransform() const;
    const QTransform* GetOldTransform() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
};
