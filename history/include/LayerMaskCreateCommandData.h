#pragma once
// The data of a new layer mask: the mask image, its offset, the layer index
// and the mask type flag, all in one block that goes to the undo data file.
// The constructor builds the mask image from a source image (the layer's own
// pixels or the selection mask) in the way the MaskType names. A new block
// holds offset (0, 0) and index 0 until the creator sets them.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class QSize;

class HISTORY_EXPORT LayerMaskCreateCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 18;

    // Value 0 (a plain copy of the source) has no name; values above 6 leave
    // the mask image empty.
    enum MaskType : unsigned int
    {
        RevealAll = 1,
        HideAll = 2,
        FromTransparency = 3,
        FromSource = 4,
        RevealSelection = 5,
        HideSelection = 6
    };

    LayerMaskCreateCommandData(MaskType type, const Image& source, bool maskType);
    // For layers without pixels of their own: the mask image stays empty and
    // the size is not used. FromTransparency and FromSource store mask type
    // true whatever maskType says.
    LayerMaskCreateCommandData(MaskType type, const QSize& size, bool maskType);
    ~LayerMaskCreateCommandData() override;
    LayerMaskCreateCommandData(const LayerMaskCreateCommandData&) = delete;
    LayerMaskCreateCommandData& operator=(const LayerMaskCreateCommandData&) = delete;

    // Store into the block, creating it (empty image) when it is missing.
    void SetLayerId(unsigned int index);
    void SetMaskOffset(const QPoint& offset);
    void SetMaskType(bool maskType);

    // False while the block is missing.
    bool GetLayerId(unsigned int& index) const;
    bool GetMaskOffset(QPoint& offset) const;
    bool GetMaskType(bool& maskType) const;
    bool GetImage(Image& image) const;

    // Mask offset, layer index, mask image, mask type (as unsigned 1 or 0).
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Block;

    Block& TheBlock();

    std::unique_ptr<Block> m_block;
};
