/*
 * Holds the before and after images of one raster change, each with its position, and the layer
 * they belong to. The setters create the values record on first use, and the getters answer false
 * while there is none. Serialize and the two reading methods share one stream order: images, undo
 * position, redo position, layer. After ReleaseSerializeData the object is empty until a setter or
 * a read fills it again.
 */
#include "KLChangeRasterData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLStepImages.h"

// The images read back from the undo data file stay packed until a step asks
// for one of them.
struct KLChangeRasterData::Values
{
    KLStepImages images;
    QPoint undoPosition;
    QPoint redoPosition;
    unsigned int layer = 0;
};

KLChangeRasterData::KLChangeRasterData() = default;

KLChangeRasterData::~KLChangeRasterData() = default;

KLChangeRasterData::Values& KLChangeRasterData::Record()
{
    // Creating the record on demand lets the setters be called in any order after construction or
    // a release.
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
    values.images.Set(Step::Undo, image);
}

void KLChangeRasterData::SetRedoImage(const QPoint& position, const Image& image)
{
    Values& values = Record();
    values.redoPosition = position;
    values.images.Set(Step::Redo, image);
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
    // The image is fetched first, so position stays as the caller had it when there is no undo
    // image.
    if (!m_values || !m_values->images.Pixels(Step::Undo, image))
        return false;
    position = m_values->undoPosition;
    return true;
}

bool KLChangeRasterData::GetRedoImage(QPoint& position, Image& image) const
{
    if (!m_values || !m_values->images.Pixels(Step::Redo, image))
        return false;
    position = m_values->redoPosition;
    return true;
}

bool KLChangeRasterData::Serialize(IWriter* writer)
{
    if (!m_values || !writer)
        return false;
    Values& values = *m_values;
    // The layer travels as an int and ReadRest casts it back, which restores the same unsigned
    // number.
    return values.images.Write(writer) && writer->WritePoint(values.undoPosition)
           && writer->WritePoint(values.redoPosition) && writer->WriteInt(int(values.layer));
}

bool KLChangeRasterData::Deserialize(IReader* reader)
{
    return reader && Record().images.Read(reader) && ReadRest(reader);
}

bool KLChangeRasterData::DeserializeFor(IReader* reader, Step step)
{
    // Differs from Deserialize only in how the images are read; the fields behind them are the
    // same.
    return reader && Record().images.ReadFor(reader, step) && ReadRest(reader);
}

bool KLChangeRasterData::ReadRest(IReader* reader)
{
    // Dereferenced without a test because both callers have gone through Record() first.
    Values& values = *m_values;
    int layer = 0;
    const bool read =
        reader->ReadPoint(values.undoPosition) && reader->ReadPoint(values.redoPosition) && reader->ReadInt(layer);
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
