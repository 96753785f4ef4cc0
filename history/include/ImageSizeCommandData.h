#pragma once
// The data of an image size change: the old and new resolution and, when the
// pixels are resampled, the old and new canvas size, the interpolation, the
// scaling between them, and what undo puts back (the selection mask with its
// position, a copy of every raster and text layer with its position and a
// text layer's transformation, every layer's mask with its position, and
// every path). Init fills it from the document before the push; the values
// live in one record that Init (or Deserialize) creates and
// ReleaseSerializeData frees.

#include "history_export.h"

#include "KLImage"
#include "KLPathElement.h"
#include "KLPixelTypes.h"
#include "KeloCommandData.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QTransform>

#include <memory>

class KLDocumentInterface;

class HISTORY_EXPORT ImageSizeCommandData : public KeloCommandData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 26;

    // The order of the image size dialog's list; any other value resamples
    // bicubically.
    enum ResampleType : int
    {
        NearestNeighbour = 0,
        Bilinear = 1,
        Bicubic = 2
    };

    ImageSizeCommandData();
    ~ImageSizeCommandData() override;
    ImageSizeCommandData(const ImageSizeCommandData&) = delete;
    ImageSizeCommandData& operator=(const ImageSizeCommandData&) = delete;

    // document, old size, old resolution, new size, new resolution, resample,
    // resample type. Without resampling only the resolutions are kept.
    void Init(KLDocumentInterface* document, QSize const& oldSize, double oldDPI, QSize const& newSize,
              double newDPI, bool resample, ResampleType type);

    bool GetResample() const;
    ResampleType GetResampleType() const;
    // 1.0 without a record.
    double GetOldDPI() const;
    double GetNewDPI() const;
    // (-1, -1) without a record.
    QSize GetOldSize() const;
    QSize GetNewSize() const;
    QTransform GetRedoTransform() const;
    // A copy of the selection mask; offset is written only with a record.
    Image GetSelection(QPoint& offset) const;
    int GetLayersCount() const;
    // record index, layer image, mask image, layer position, mask position,
    // has mask. False without a record, for an index outside the list or a
    // record that is not of a raster layer.
    bool GetLayerData(unsigned int index, Image& layer, Image& mask, QPoint& layerPosition, QPoint& maskPosition,
                      bool& hasMask) const;
    // record index, the text layer's image, position and transformation.
    // False without a record, for an index outside the list or a record that
    // is not of a text layer.
    bool GetTextLayerData(unsigned int index, Image& layer, QPoint& layerPosition, QTransform& transform) const;
    // record index, mask image, mask position, for a layer of any kind. False
    // without a record, for an index outside the list or a layer without mask.
    bool GetMaskData(unsigned int index, Image& mask, QPoint& maskPosition) const;
    int GetPathCount() const;
    bool GetPath(unsigned int index, QList<QPair<QList<KLPathElement>, int>>& path) const;

    // The and of every write.
    bool Serialize(IWriter* writer) override;
    // Stops at the first failed read, so that a damaged count never walks
    // past the end of the file.
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Layer;
    struct Values;
    std::unique_ptr<Values> m_values;
};
