/*
 * Holds what is needed to create a layer mask: layer index, offset, type flag and image. The
 * constructor that takes a source works the image out once, through MaskCreateImage, so later
 * users get the finished mask and need not know how it was made. The values sit in one Block that
 * ReleaseSerializeData frees; after that the getters and Serialize return false until a setter or
 * Deserialize creates it again.
 */
#include "LayerMaskCreateCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLMaskHelpers.h"

#include <QtCore/QSize>

namespace
{
// The alpha bit of InvertImage's channel bits.
constexpr unsigned int kMaskCreateAlphaChannel = 8;

LayerMaskCreateCommandData::Image MaskCreateImage(unsigned int type, const LayerMaskCreateCommandData::Image& source)
{
    using Data = LayerMaskCreateCommandData;
    Data::Image mask;
    switch (type)
    {
    // Type 0 is handled like RevealSelection: the source itself is the mask.
    case 0:
    case Data::RevealSelection:
        mask = source;
        break;
    case Data::RevealAll:
        CreateRevealAllMask(mask, source);
        break;
    case Data::HideAll:
        CreateHideAllMask(mask, source);
        break;
    case Data::FromTransparency:
        CreateFromTransparancyMask(mask, source);
        break;
    case Data::FromSource:
        CreateFromSourceMask(mask, source);
        break;
    case Data::HideSelection:
        mask = source;
        // Inverts the copy, as source is const, and passes just the alpha bit.
        InvertImage(mask, kMaskCreateAlphaChannel);
        break;
    // Any other type gives an empty image and no error.
    default:
        break;
    }
    return mask;
}
} // namespace

struct LayerMaskCreateCommandData::Block
{
    QPoint offset;
    unsigned int index = 0;
    Image image;
    bool maskType = false;
};

LayerMaskCreateCommandData::LayerMaskCreateCommandData(MaskType type, const Image& source, bool maskType)
    : m_block(std::make_unique<Block>())
{
    m_block->maskType = maskType;
    m_block->image = MaskCreateImage(type, source);
}

// Makes no image: the size is not used, and the image stays empty until Deserialize reads one.
LayerMaskCreateCommandData::LayerMaskCreateCommandData(MaskType type, const QSize&, bool maskType)
    : m_block(std::make_unique<Block>())
{
    // These two types force the flag to true: FromSource with false stores true, HideAll with
    // false stores false. The constructor above stores the flag as given.
    m_block->maskType = type == FromTransparency || type == FromSource ? true : maskType;
}

LayerMaskCreateCommandData::~LayerMaskCreateCommandData() = default;

LayerMaskCreateCommandData::Block& LayerMaskCreateCommandData::TheBlock()
{
    // After a release a setter starts from a fresh block, so the values not set again are index 0,
    // offset (0, 0), an empty image and a false flag.
    if (!m_block)
        m_block = std::make_unique<Block>();
    return *m_block;
}

void LayerMaskCreateCommandData::SetLayerId(unsigned int index)
{
    TheBlock().index = index;
}

void LayerMaskCreateCommandData::SetMaskOffset(const QPoint& offset)
{
    TheBlock().offset = offset;
}

void LayerMaskCreateCommandData::SetMaskType(bool maskType)
{
    TheBlock().maskType = maskType;
}

bool LayerMaskCreateCommandData::GetLayerId(unsigned int& index) const
{
    if (!m_block)
        return false;
    index = m_block->index;
    return true;
}

bool LayerMaskCreateCommandData::GetMaskOffset(QPoint& offset) const
{
    if (!m_block)
        return false;
    offset = m_block->offset;
    return true;
}

bool LayerMaskCreateCommandData::GetMaskType(bool& maskType) const
{
    if (!m_block)
        return false;
    maskType = m_block->maskType;
    return true;
}

bool LayerMaskCreateCommandData::GetImage(Image& image) const
{
    if (!m_block)
        return false;
    image = m_block->image;
    return true;
}

bool LayerMaskCreateCommandData::Serialize(IWriter* writer)
{
    if (!m_block || !writer)
        return false;
    // All four writes run even if one fails. Deserialize must read in this same order.
    const bool offset = writer->WritePoint(m_block->offset);
    const bool index = writer->WriteUInt(m_block->index);
    const bool image = writer->WriteTiledImage(m_block->image);
    const bool maskType = writer->WriteUInt(m_block->maskType ? 1u : 0u);
    return offset && index && image && maskType;
}

bool LayerMaskCreateCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Block& block = TheBlock();
    unsigned int maskType = 0;
    const bool offset = reader->ReadPoint(block.offset);
    const bool index = reader->ReadUInt(block.index);
    const bool image = reader->ReadTiledImage(block.image);
    const bool type = reader->ReadUInt(maskType);
    // Any value but 0 counts as true, though Serialize writes just 1 or 0.
    block.maskType = maskType != 0;
    return offset && index && image && type;
}

void LayerMaskCreateCommandData::ReleaseSerializeData()
{
    m_block.reset();
}

unsigned int LayerMaskCreateCommandData::GetDataType() const
{
    return DataType;
}
