#pragma once
// The data of a crop: what redo needs (the transformation from old to new
// document coordinates, the new canvas size, whether transformed layers and
// masks are kept whole and whether they are resampled smoothly) and what undo
// needs (the old canvas size, a snapshot of every layer by its index, and
// every path as it was). The values live in one private record that the
// first setter (or Deserialize) creates and ReleaseSerializeData frees; while
// it is absent every getter answers false.

#include "history_export.h"

#include "KLImage"
#include "KLPathElement.h"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QTransform>

#include <memory>

class HISTORY_EXPORT CropCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 5;

    CropCommandData();
    ~CropCommandData() override;
    CropCommandData(const CropCommandData&) = delete;
    CropCommandData& operator=(const CropCommandData&) = delete;

    // transform, size, keep outside pixels, smooth interpolation.
    void SetRedoData(QTransform const& transform, QSize const& size, bool keep, bool smooth);
    void SetUndoCanvasSize(QSize const& size);
    // Raster layer: index, layer rectangle and image, has mask, mask
    // rectangle and image. A record of another kind under index is replaced.
    void SetUndoLayerData(unsigned int index, QRect const& layerRect, Image const& layerImage, bool hasMask,
                          QRect const& maskRect, Image const& maskImage);
    // Text layer: index, layer rectangle, its own and its full
    // transformation, has mask, mask rectangle and image.
    void SetUndoLayerData(unsigned int index, QRect const& layerRect, QTransform const& layerTransform,
                          QTransform const& fullTransform, bool hasMask, QRect const& maskRect,
                          Image const& maskImage);
    // Adjustment layer: index, has mask, mask rectangle and image.
    void SetUndoLayerData(unsigned int index, bool hasMask, QRect const& maskRect, Image const& maskImage);
    void SetUndoPathList(QList<QList<QPair<QList<KLPathElement>, int>>> const& paths);

    bool GetRedoData(QTransform& transform, QSize& size, bool& keep, bool& smooth) const;
    bool GetUndoCanvasSize(QSize& size) const;
    // False also without a record of the overload's kind under index. The
    // mask arguments are written only when the record has a mask.
    bool GetUndoLayerData(unsigned int index, QRect& layerRect, Image& layerImage, bool& hasMask,
                          QRect& maskRect, Image& maskImage) const;
    bool GetUndoLayerData(unsigned int index, QRect& layerRect, QTransform& layerTransform,
                          QTransform& fullTransform, bool& hasMask, QRect& maskRect, Image& maskImage) const;
    bool GetUndoLayerData(unsigned int index, bool& hasMask, QRect& maskRect, Image& maskImage) const;
    bool GetUndoPathList(QList<QList<QPair<QList<KLPathElement>, int>>>& paths) const;
    // Ascending; empty without a record.
    QList<unsigned int> GetIndexes() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    class Private;
    Private& Record();

    std::unique_ptr<Private> m_private;
};
