#pragma once
// The data of a new raster or text layer. Only the block of blend mode,
// opacity, layer index and layer type goes to the undo data file; the name,
// the position, the text settings and the layer image stay in memory for the
// life of the data. A new block holds blend mode 0, opacity 1.0 and index 0
// until the creator sets them. The selection part keeps the layers panel's
// selection around the command.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"
#include "SelectionData.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <memory>

class HISTORY_EXPORT LayerCreateCommandData : public SelectionData
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    static constexpr unsigned int DataType = 19;

    enum LayerType
    {
        RasterLayer = 0,
        TextLayer = 1
    };

    LayerCreateCommandData(QItemSelectionModel* selectionModel, LayerType type, int value);
    ~LayerCreateCommandData() override;
    LayerCreateCommandData(const LayerCreateCommandData&) = delete;
    LayerCreateCommandData& operator=(const LayerCreateCommandData&) = delete;

    // Store into the block, creating it when it is missing.
    void SetBlendMode(unsigned int blendMode);
    void SetLayerId(unsigned int index);
    void SetOpacity(double opacity);

    void SetLayerName(const QString& name);
    void SetLayerPos(const QPoint& position);
    // Copies the image; used for text layers only.
    void SetLayerImage(const Image& image);
    void SetText(const QString& text);
    void SetTextFont(const QFont& font);
    void SetTextColor(const QColor& colour);
    void SetTextStyle(int style);
    void SetTextOrientation(bool orientation);
    void SetTextBend(double bend);
    void SetTextHDistortion(double value);
    void SetTextVDistortion(double value);
    void SetRenderMode(int mode);
    void SetTexPosition(const QPoint& position);

    // False while the block is missing.
    bool GetBendMode(unsigned int& blendMode) const;
    bool GetLayerId(unsigned int& index) const;
    bool GetOpacity(double& opacity) const;
    // Always true.
    bool GetLayerName(QString& name) const;
    bool GetLayerPos(QPoint& position) const;
    bool GetLayerImage(Image& image) const;
    bool GetText(QString& text) const;
    bool GetTextFont(QFont& font) const;
    bool GetTextColor(QColor& colour) const;
    bool GetTextStyle(int& style) const;
    bool GetTextOrientation(bool& orientation) const;
    bool GetTextBend(double& bend) const;
    bool GetTextHDistortion(double& value) const;
    bool GetTextVDistortion(double& value) const;
    bool GetRenderMode(int& mode) const;
    bool GetTextPosition(QPoint& position) const;
    // The type from the block, which must be present.
    LayerType GetLayerType() const;

    // Blend mode, layer index, opacity and layer type.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Block;
    struct Values;

    Block& TheBlock();

    std::unique_ptr<Block> m_block;
    std::unique_ptr<Values> m_values;
};
