#pragma once
// The data of the half of a layer merge that adds the merged result: the
// index at which it is inserted, the composed image, its position, blend
// mode and opacity, in one record that the constructor (or Deserialize)
// creates and ReleaseSerializeData frees. Without a record the getters answer
// 0xFFFFFFFF, an empty image, (0, 0), 0xFFFFFFFF and -1.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class HISTORY_EXPORT MergeCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 31;

    // The image is kept as a shared copy.
    MergeCommandData(unsigned int layerId, const Image& result, const QPoint& position, unsigned int blendMode,
                     double opacity);
    ~MergeCommandData() override;
    MergeCommandData(const MergeCommandData&) = delete;
    MergeCommandData& operator=(const MergeCommandData&) = delete;

    unsigned int LayerID() const;
    Image MergeResult() const;
    QPoint MergePos() const;
    unsigned int BlendMode() const;
    double Opacity() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
