#pragma once
// The data of a pixel change of one layer or of its mask: the pixels of the
// changed area before (undo image) and after (redo image) the change, the
// target's rectangle before the change (undo geometry), the changed rectangle
// (redo geometry), the part of each image to use, and the layer's index, all
// in document coordinates. The values live in one record that the first
// setter or Deserialize creates and ReleaseSerializeData frees; while it is
// absent every getter answers false. Images read back from the undo data
// file are uncompressed by their getter's first call, which answers false
// (logged) when their bytes are damaged. Read for one step, the record holds
// the step's own image uncompressed, or is refused when its bytes are
// damaged, and leaves out the other step's image, whose getter then answers
// false. The layer and mask data differ only in their type numbers.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QRect>

#include <memory>

class HISTORY_EXPORT KLPaintCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    ~KLPaintCommandData() override;
    KLPaintCommandData(const KLPaintCommandData&) = delete;
    KLPaintCommandData& operator=(const KLPaintCommandData&) = delete;

    void SetLayerID(unsigned int layer);
    void SetUndoGeometry(const QRect& rect);
    void SetRedoGeometry(const QRect& rect);
    // Stores a copy of the image (its tiles shared) and the part to use; an
    // invalid rectangle means the whole image.
    void SetUndoImage(const Image& image, const QRect& rect);
    void SetRedoImage(const Image& image, const QRect& rect);

    bool GetLayerID(unsigned int& layer) const;
    bool GetUndoGeometry(QRect& rect) const;
    bool GetRedoGeometry(QRect& rect) const;
    bool GetUndoImage(Image& image, QRect& rect) const;
    bool GetRedoImage(Image& image, QRect& rect) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    bool DeserializeFor(IReader* reader, Step step) override;
    void ReleaseSerializeData() override;

protected:
    KLPaintCommandData();

private:
    struct Payload;
    Payload& Values();
    // Reads the items that follow the images.
    bool ReadRest(IReader* reader);

    std::unique_ptr<Payload> m_payload;
};
