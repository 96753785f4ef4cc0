#pragma once
// The data of a removed layer mask: everything needed to put the mask back
// (its image, offset, type flag and whether it was enabled) and the layer
// index, in one block that goes to the undo data file. The mask-linked flag
// is not kept: removing a mask leaves it unchanged on the layer.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class HISTORY_EXPORT LayerMaskRemoveCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 17;

    LayerMaskRemoveCommandData();
    ~LayerMaskRemoveCommandData() override;
    LayerMaskRemoveCommandData(const LayerMaskRemoveCommandData&) = delete;
    LayerMaskRemoveCommandData& operator=(const LayerMaskRemoveCommandData&) = delete;

    // Store into the block, creating it when it is missing.
    void SetMaskImage(const Image& image);
    void SetLayerId(unsigned int index);
    void SetMaskOffset(const QPoint& offset);
    void SetMaskType(bool maskType);
    void SetMaskState(bool enabled);

    // False while the block is missing.
    bool GetMaskImage(Image& image) const;
    bool GetLayerId(unsigned int& index) const;
    bool GetMaskOffset(QPoint& offset) const;
    bool GetMaskType(bool& maskType) const;
    bool GetMaskState(bool& enabled) const;

    // Mask image, mask offset, layer index, mask type and mask state (the
    // two flags as int 1 or 0).
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Block;

    Block& TheBlock();

    std::unique_ptr<Block> m_block;
};
