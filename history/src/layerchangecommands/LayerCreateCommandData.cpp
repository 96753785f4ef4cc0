/*
 * Carries the parameters of a new layer from the code that sets them to the code that reads them
 * back, in two halves. Block holds the blend mode, opacity, index and type, which Serialize writes
 * and ReleaseSerializeData frees. Values holds the name, position, image and text settings, which
 * stay in memory and do not go to the stream. Getters of the first half return false while the
 * block is released; a setter of that half or Deserialize brings it back. Getters of the second
 * half return true even if the value was not set, and then hand out the default.
 */
#include "LayerCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"

// The half that is streamed and can be dropped. A recreated block starts from these defaults, so
// the constructor's layer type does not survive a release: it is RasterLayer again until
// Deserialize reads another.
struct LayerCreateCommandData::Block
{
    unsigned int blendMode = 0;
    double opacity = 1.0;
    unsigned int index = 0;
    int type = RasterLayer;
};

// Created in the constructor and left alone by ReleaseSerializeData, which is why the accessors
// use it without a null check.
struct LayerCreateCommandData::Values
{
    QPoint layerPosition;
    QString text;
    QPoint textPosition;
    QFont font;
    QColor textColour = Qt::black;
    int textStyle = 0;
    bool orientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    int renderMode = 1;
    QString name;
    Image image;
};

LayerCreateCommandData::LayerCreateCommandData(QItemSelectionModel* selectionModel, LayerType type, int value)
    : SelectionData(selectionModel, value)
    , m_block(std::make_unique<Block>())
    , m_values(std::make_unique<Values>())
{
    m_block->type = type;
}

// Defaulted here, where Block and Values are complete types, because a unique_ptr has to see the
// full type to destroy it.
LayerCreateCommandData::~LayerCreateCommandData() = default;

// The block setters and Deserialize go through here, since m_block may have been released.
// SetOpacity(0.5) after a release gives a block with opacity 0.5, index 0, blend mode 0 and type
// RasterLayer.
LayerCreateCommandData::Block& LayerCreateCommandData::TheBlock()
{
    if (!m_block)
        m_block = std::make_unique<Block>();
    return *m_block;
}

void LayerCreateCommandData::SetBlendMode(unsigned int blendMode)
{
    TheBlock().blendMode = blendMode;
}

void LayerCreateCommandData::SetLayerId(unsigned int index)
{
    TheBlock().index = index;
}

void LayerCreateCommandData::SetOpacity(double opacity)
{
    TheBlock().opacity = opacity;
}

void LayerCreateCommandData::SetLayerName(const QString& name)
{
    m_values->name = name;
}

void LayerCreateCommandData::SetLayerPos(const QPoint& position)
{
    m_values->layerPosition = position;
}

void LayerCreateCommandData::SetLayerImage(const Image& image)
{
    m_values->image = image;
}

void LayerCreateCommandData::SetText(const QString& text)
{
    m_values->text = text;
}

void LayerCreateCommandData::SetTextFont(const QFont& font)
{
    m_values->font = font;
}

void LayerCreateCommandData::SetTextColor(const QColor& colour)
{
    m_values->textColour = colour;
}

void LayerCreateCommandData::SetTextStyle(int style)
{
    m_values->textStyle = style;
}

void LayerCreateCommandData::SetTextOrientation(bool orientation)
{
    m_values->orientation = orientation;
}

void LayerCreateCommandData::SetTextBend(double bend)
{
    m_values->bend = bend;
}

void LayerCreateCommandData::SetTextHDistortion(double value)
{
    m_values->hDistortion = value;
}

void LayerCreateCommandData::SetTextVDistortion(double value)
{
    m_values->vDistortion = value;
}

void LayerCreateCommandData::SetRenderMode(int mode)
{
    m_values->renderMode = mode;
}

void LayerCreateCommandData::SetTexPosition(const QPoint& position)
{
    m_values->textPosition = position;
}

// On false the caller's variable keeps its old value; the same holds for the layer id and the
// opacity.
bool LayerCreateCommandData::GetBendMode(unsigned int& blendMode) const
{
    if (!m_block)
        return false;
    blendMode = m_block->blendMode;
    return true;
}

bool LayerCreateCommandData::GetLayerId(unsigned int& index) const
{
    if (!m_block)
        return false;
    index = m_block->index;
    return true;
}

bool LayerCreateCommandData::GetOpacity(double& opacity) const
{
    if (!m_block)
        return false;
    opacity = m_block->opacity;
    return true;
}

bool LayerCreateCommandData::GetLayerName(QString& name) const
{
    name = m_values->name;
    return true;
}

bool LayerCreateCommandData::GetLayerPos(QPoint& position) const
{
    position = m_values->layerPosition;
    return true;
}

bool LayerCreateCommandData::GetLayerImage(Image& image) const
{
    image = m_values->image;
    return true;
}

bool LayerCreateCommandData::GetText(QString& text) const
{
    text = m_values->text;
    return true;
}

bool LayerCreateCommandData::GetTextFont(QFont& font) const
{
    font = m_values->font;
    return true;
}

bool LayerCreateCommandData::GetTextColor(QColor& colour) const
{
    colour = m_values->textColour;
    return true;
}

bool LayerCreateCommandData::GetTextStyle(int& style) const
{
    style = m_values->textStyle;
    return true;
}

bool LayerCreateCommandData::GetTextOrientation(bool& orientation) const
{
    orientation = m_values->orientation;
    return true;
}

bool LayerCreateCommandData::GetTextBend(double& bend) const
{
    bend = m_values->bend;
    return true;
}

bool LayerCreateCommandData::GetTextHDistortion(double& value) const
{
    value = m_values->hDistortion;
    return true;
}

bool LayerCreateCommandData::GetTextVDistortion(double& value) const
{
    value = m_values->vDistortion;
    return true;
}

bool LayerCreateCommandData::GetRenderMode(int& mode) const
{
    mode = m_values->renderMode;
    return true;
}

bool LayerCreateCommandData::GetTextPosition(QPoint& position) const
{
    position = m_values->textPosition;
    return true;
}

LayerCreateCommandData::LayerType LayerCreateCommandData::GetLayerType() const
{
    // A released block has no type to report, so the default of Block is returned.
    return m_block ? LayerType(m_block->type) : RasterLayer;
}

bool LayerCreateCommandData::Serialize(IWriter* writer)
{
    if (!m_block || !writer)
        return false;
    // Each result is stored before they are combined, so a failed write does not skip the next
    // ones. The order must match Deserialize, as the values carry no tags.
    const bool blendMode = writer->WriteUInt(m_block->blendMode);
    const bool index = writer->WriteUInt(m_block->index);
    const bool opacity = writer->WriteDouble(m_block->opacity);
    const bool type = writer->WriteInt(m_block->type);
    return blendMode && index && opacity && type;
}

bool LayerCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // A released object can be filled again this way. The reads go straight into the block, so
    // after a failure it may mix old and new values.
    Block& block = TheBlock();
    const bool blendMode = reader->ReadUInt(block.blendMode);
    const bool index = reader->ReadUInt(block.index);
    const bool opacity = reader->ReadDouble(block.opacity);
    const bool type = reader->ReadInt(block.type);
    return blendMode && index && opacity && type;
}

void LayerCreateCommandData::ReleaseSerializeData()
{
    // Releasing twice is harmless, and Serialize then returns false without writing.
    m_block.reset();
}

unsigned int LayerCreateCommandData::GetDataType() const
{
    return DataType;
}
