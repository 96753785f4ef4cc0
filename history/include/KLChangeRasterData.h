#pragma once
// The data of a replacement of a whole layer or mask: the image and position
// before (undo) and after (redo) the change, and the layer's document index.
// The values live in one record that the first setter or Deserialize creates
// and ReleaseSerializeData frees; while it is absent every getter answers
// false. Images read back from the undo data file are uncompressed by their
// getter's first call, which answers false (logged) when their bytes are
// damaged. Read for one step, the record holds the step's own image
// uncompressed, or is refused when its bytes are damaged, and leaves out the
// other step's image, whose getter then answers false.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QPoint>

#include <memory>

class HISTORY_EXPORT KLChangeRasterData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 48;

    KLChangeRasterData();
    ~KLChangeRasterData() override;
    KLChangeRasterData(const KLChangeRasterData&) = delete;
    KLChangeRasterData& operator=(const KLChangeRasterData&) = delete;

    void SetLayerID(unsigned int layer);
    // Store the position and a copy of the image (its tiles shared).
    void SetUndoImage(const QPoint& position, const Image& image);
    void SetRedoImage(const QPoint& position, const Image& image);

    bool GetLayerID(unsigned int& layer) const;
    bool GetUndoImage(QPoint& position, Image& image) const;
    bool GetRedoImage(QPoint& position, Image& image) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    bool DeserializeFor(IReader* reader, Step step) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();
    // Reads the items that follow the images.
    bool ReadRest(IReader* reader);

    std::unique_ptr<Values> m_values;
};
