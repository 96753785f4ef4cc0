/*
 * Holds what is needed to rebuild a removed mask, and writes it to or reads it from a stream. The
 * values share one block that the first setter or Deserialize creates and ReleaseSerializeData
 * frees. While there is no block, the getters and Serialize answer false.
 */
#include "LayerMaskRemoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"

// The initial values matter: one setter call creates the whole block, and the fields not yet set
// are then handed out as they stand here, for example index 0 and enabled false.
struct LayerMaskRemoveCommandData::Block
{
    Image image;
    QPoint offset;
    unsigned int index = 0;
    bool maskType = false;
    bool enabled = false;
};

LayerMaskRemoveCommandData::LayerMaskRemoveCommandData() = default;

LayerMaskRemoveCommandData::~LayerMaskRemoveCommandData() = default;

LayerMaskRemoveCommandData::Block& LayerMaskRemoveCommandData::TheBlock()
{
    if (!m_block)
        m_block = std::make_unique<Block>();
    return *m_block;
}

void LayerMaskRemoveCommandData::SetMaskImage(const Image& image)
{
    TheBlock().image = image;
}

void LayerMaskRemoveCommandData::SetLayerId(unsigned int index)
{
    TheBlock().index = index;
}

void LayerMaskRemoveCommandData::SetMaskOffset(const QPoint& offset)
{
    TheBlock().offset = offset;
}

void LayerMaskRemoveCommandData::SetMaskType(bool maskType)
{
    TheBlock().maskType = maskType;
}

void LayerMaskRemoveCommandData::SetMaskState(bool enabled)
{
    TheBlock().enabled = enabled;
}

bool LayerMaskRemoveCommandData::GetMaskImage(Image& image) const
{
    // Tells only whether a block exists, not whether SetMaskImage was called; the caller's image
    // is left as it was on false.
    if (!m_block)
        return false;
    image = m_block->image;
    return true;
}

bool LayerMaskRemoveCommandData::GetLayerId(unsigned int& index) const
{
    if (!m_block)
        return false;
    index = m_block->index;
    return true;
}

bool LayerMaskRemoveCommandData::GetMaskOffset(QPoint& offset) const
{
    if (!m_block)
        return false;
    offset = m_block->offset;
    return true;
}

bool LayerMaskRemoveCommandData::GetMaskType(bool& maskType) const
{
    if (!m_block)
        return false;
    maskType = m_block->maskType;
    return true;
}

bool LayerMaskRemoveCommandData::GetMaskState(bool& enabled) const
{
    if (!m_block)
        return false;
    enabled = m_block->enabled;
    return true;
}

bool LayerMaskRemoveCommandData::Serialize(IWriter* writer)
{
    if (!m_block || !writer)
        return false;
    // Each result is kept in its own variable so that a failed write does not skip the later ones.
    // The order of the fields is the stream format and must match Deserialize.
    const bool image = writer->WriteTiledImage(m_block->image);
    const bool offset = writer->WritePoint(m_block->offset);
    const bool index = writer->WriteUInt(m_block->index);
    const bool maskType = writer->WriteInt(m_block->maskType ? 1 : 0);
    const bool enabled = writer->WriteInt(m_block->enabled ? 1 : 0);
    return image && offset && index && maskType && enabled;
}

bool LayerMaskRemoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The block is made before the first read, so the getters answer true even after a failed
    // read; only the return value tells the two apart.
    Block& block = TheBlock();
    int maskType = 0;
    int enabled = 0;
    const bool image = reader->ReadTiledImage(block.image);
    const bool offset = reader->ReadPoint(block.offset);
    const bool index = reader->ReadUInt(block.index);
    const bool type = reader->ReadInt(maskType);
    const bool state = reader->ReadInt(enabled);
    // The flags travel as integers: Serialize writes 1 or 0, and any nonzero value reads back as
    // true.
    block.maskType = maskType != 0;
    block.enabled = enabled != 0;
    return image && offset && index && type && state;
}

void LayerMaskRemoveCommandData::ReleaseSerializeData()
{
    m_block.reset();
}

unsigned int LayerMaskRemoveCommandData::GetDataType() const
{
    return DataType;
}
