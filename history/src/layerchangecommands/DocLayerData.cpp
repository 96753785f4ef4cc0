/*
 * Fills, streams and hands out the per-kind layer records. Write begins with the kind number,
 * while Read expects that number to be consumed already, since Make needs it to choose the class
 * that does the reading. The base class handles the mask and leaves the fields between kind and
 * mask flag to WriteOwn and ReadOwn, which have to agree on their order.
 */
#include "DocLayerData.h"

#include "IReader.h"
#include "IWriter.h"

DocLayerData::DocLayerData(int kind)
    : m_kind(kind)
{
}

DocLayerData::~DocLayerData() = default;

std::unique_ptr<DocLayerData> DocLayerData::Make(int kind)
{
    switch (kind)
    {
    case RasterKind:
        return std::make_unique<RasterDocData>();
    case TextKind:
        return std::make_unique<TextDocData>();
    case AdjustmentKind:
        return std::make_unique<AdjustmentDocData>();
    default:
        return nullptr;
    }
}

void DocLayerData::SetMask(bool hasMask, const QRect& rect, const Image& image)
{
    // Clearing the flag leaves the earlier rectangle and image in the members; Write and CopyMask
    // test the flag before they touch them.
    m_hasMask = hasMask;
    if (!hasMask)
        return;
    m_maskRect = rect;
    m_maskImage = image;
}

void DocLayerData::CopyMask(bool& hasMask, QRect& rect, Image& image) const
{
    hasMask = m_hasMask;
    if (!m_hasMask)
        return;
    rect = m_maskRect;
    image = m_maskImage;
}

bool DocLayerData::Write(IWriter* writer) const
{
    // The || chain fixes the stream order: a masked raster record goes out as 1, image, rectangle,
    // 1, mask image, mask rectangle.
    if (!writer->WriteInt(m_kind) || !WriteOwn(writer) || !writer->WriteInt(m_hasMask ? 1 : 0))
        return false;
    return !m_hasMask || (writer->WriteTiledImage(m_maskImage) && writer->WriteRect(m_maskRect));
}

bool DocLayerData::Read(IReader* reader)
{
    // Every field is attempted, so that a field whose content is damaged but
    // whose length is intact leaves the stream at the record's end.
    int hasMask = 0;
    bool read = ReadOwn(reader);
    // Without the flag it is unknown whether a mask follows, so reading ends here.
    if (!reader->ReadInt(hasMask))
        return false;
    m_hasMask = hasMask != 0;
    if (!m_hasMask)
        return read;
    // The read stands left of && so that it runs even after an earlier failure.
    read = reader->ReadTiledImage(m_maskImage) && read;
    return reader->ReadRect(m_maskRect) && read;
}

RasterDocData::RasterDocData()
    : DocLayerData(RasterKind)
{
}

bool RasterDocData::WriteOwn(IWriter* writer) const
{
    return writer->WriteTiledImage(layerImage) && writer->WriteRect(layerRect);
}

bool RasterDocData::ReadOwn(IReader* reader)
{
    const bool image = reader->ReadTiledImage(layerImage);
    return reader->ReadRect(layerRect) && image;
}

TextDocData::TextDocData()
    : DocLayerData(TextKind)
{
}

bool TextDocData::WriteOwn(IWriter* writer) const
{
    return writer->WriteTransform(layerTransform) && writer->WriteTransform(fullTransform)
           && writer->WriteRect(layerRect);
}

bool TextDocData::ReadOwn(IReader* reader)
{
    bool read = reader->ReadTransform(layerTransform);
    read = reader->ReadTransform(fullTransform) && read;
    return reader->ReadRect(layerRect) && read;
}

AdjustmentDocData::AdjustmentDocData()
    : DocLayerData(AdjustmentKind)
{
}

bool AdjustmentDocData::WriteOwn(IWriter*) const
{
    return true;
}

bool AdjustmentDocData::ReadOwn(IReader*)
{
    return true;
}
