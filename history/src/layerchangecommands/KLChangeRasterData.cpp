#include "KLChangeRasterData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLPackedTiledImage.h"

// The images read back from the undo data file stay packed until a step asks
// for one of them.
struct KLChangeRasterData::Values
{
    KLPackedTiledImage undoImage;
    KLPackedTiledImage redoImage;
    QPoint undoPosition;
    QPoint redoPosition;
    unsigned int layer = 0;
};

KLChangeRasterData::KLChangeRasterData() = default;

KLChangeRasterData::~KLChangeRasterData() = default;

KLChangeRasterData::Values& KLChangeRasterData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void KLChangeRasterData::SetLayerID(unsigned int layer)
{
    Record().layer = layer;
}

void KLChangeRasterData::SetUndoImage(const QPoint& position, const Image& image)
{
    Values& values = Record();
    values.undoPosition = position;
    values.undoImage = KLPackedTiledImage(image);
}

void KLChangeRasterData::SetRedoImage(const QPoint& position, const Image& image)
{
    Values& values = Record();
    values.redoPosition = position;
    values.redoImage = KLPackedTiledImage(image);
}

bool KLChangeRasterData::GetLayerID(unsigned int& layer) const
{
    if (!m_values)
        return false;
    layer = m_values->layer;
    return true;
}

bool KLChangeRasterData::GetUndoImage(QPoint& position, Image& image) const
{
    if (!m_values || !m_values->undoImage.Pixels(image))
        return false;
    position = m_values->undoPosition;
    return true;
}

bool KLChangeRasterData::GetRedoImage(QPoint& position, Image& image) const
{
    if (!m_values || !m_values->redoImage.Pixels(image))
        return false;
    position = m_values->redoPosition;
    return true;
}

bool KLChangeRasterData::Serialize(IWriter* writer)
{
    if (!m_values || !writer)
        return false;
    Values& values = *m_values;
    Image undo;
    Image redo;
    return values.undoImage.Pixels(undo) && values.redoImage.Pixels(redo) && writer->WriteTiledImage(undo)
           && writer->WriteTiledImage(redo)
           && writer->WritePoint(values.undoPosition) && writer->WritePoint(values.redoPosition)
           && writer->WriteInt(int(values.layer));
}

bool KLChangeRasterData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    int layer = 0;
    const bool read = reader->ReadPackedTiledImage(values.undoImage) && reader->ReadPackedTiledImage(values.redoImage)
                      && reader->ReadPoint(values.undoPosition) && reader->ReadPoint(values.redoPosition)
                      && reader->ReadInt(layer);
    values.layer = static_cast<unsigned int>(layer);
    return read;
}

void KLChangeRasterData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int KLChangeRasterData::GetDataType() const
{
    return DataType;
}
