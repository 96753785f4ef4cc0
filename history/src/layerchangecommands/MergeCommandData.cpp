/*
 * Carries what is needed to add a merge layer: its ID, image, position, blend mode and opacity.
 * The values sit in one block that can be released after saving and is created again when they are
 * read back. In between, the getters answer the same defaults that a fresh block holds.
 */
#include "MergeCommandData.h"

#include "IReader.h"
#include "IWriter.h"

struct MergeCommandData::Values
{
    unsigned int layer = 0xFFFFFFFF;
    Image result;
    QPoint position;
    unsigned int blendMode = 0xFFFFFFFF;
    double opacity = -1.0;
};

MergeCommandData::MergeCommandData(unsigned int layerId, const Image& result, const QPoint& position,
                                   unsigned int blendMode, double opacity)
    : m_values(std::make_unique<Values>())
{
    m_values->layer = layerId;
    m_values->result = result;
    m_values->position = position;
    m_values->blendMode = blendMode;
    m_values->opacity = opacity;
}

MergeCommandData::~MergeCommandData() = default;

unsigned int MergeCommandData::LayerID() const
{
    return m_values ? m_values->layer : 0xFFFFFFFF;
}

MergeCommandData::Image MergeCommandData::MergeResult() const
{
    return m_values ? m_values->result : Image();
}

QPoint MergeCommandData::MergePos() const
{
    return m_values ? m_values->position : QPoint();
}

unsigned int MergeCommandData::BlendMode() const
{
    return m_values ? m_values->blendMode : 0xFFFFFFFF;
}

double MergeCommandData::Opacity() const
{
    return m_values ? m_values->opacity : -1.0;
}

// The order of the fields is the file format and must match Deserialize. Each write stands before
// its &&, so one failure does not hold back the later ones but still makes the result false.
bool MergeCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    bool written = writer->WriteUInt(m_values->layer);
    written = writer->WriteTiledImage(m_values->result) && written;
    written = writer->WritePoint(m_values->position) && written;
    written = writer->WriteUInt(m_values->blendMode) && written;
    written = writer->WriteDouble(m_values->opacity) && written;
    return written;
}

bool MergeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    if (!m_values)
        m_values = std::make_unique<Values>();
    // Reading stops at the first failure. If the position cannot be read, the layer ID and the
    // image are already replaced, while blend mode and opacity keep their earlier values.
    return reader->ReadUInt(m_values->layer) && reader->ReadTiledImage(m_values->result) &&
           reader->ReadPoint(m_values->position) && reader->ReadUInt(m_values->blendMode) &&
           reader->ReadDouble(m_values->opacity);
}

// Frees the image along with the rest of the block, so Serialize fails until Deserialize has
// rebuilt it.
void MergeCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int MergeCommandData::GetDataType() const
{
    return DataType;
}
