/*
 * Stores a move: one delta, the layers and masks it applies to, and the text transformations
 * before and after. MoveCommand uses the delta as it is for redo and negated for undo. The shared
 * values live in a block that can be saved, released and read back, whereas the transformation
 * pairs of single layers are held outside it. Those pairs are neither written nor released, and a
 * layer without one falls back to the shared transformation.
 */
#include "MoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCanvasSteps.h"
#include "KLCommandSupport.h"

struct MoveCommandData::Values
{
    QPoint delta;
    QList<unsigned int> layers;
    QList<unsigned int> masks;
    QTransform oldTransform;
    QTransform newTransform;
};

namespace
{
// Copies a field out, or answers false for null and leaves out untouched. MoveBy relies on that:
// it fills its variable with the shared transformation first and ignores the answer.
template <class Field>
bool MoveDataGet(const Field* field, Field& out)
{
    if (!field)
        return false;
    out = *field;
    return true;
}

// The count, then each index; stops the list at the first index that does
// not go through whole.
bool MoveWriteIndexes(IWriter* writer, const QList<unsigned int>& indexes)
{
    // A failed count does not stop the indices from being written, but it makes the final answer
    // false.
    bool written = writer->WriteInt(indexes.size());
    for (unsigned int index : indexes)
    {
        if (!KLCanvasSteps::WriteLittleEndian32(writer, index))
            return false;
    }
    return written;
}

// Replaces the list with what is read. A count of 0 gives an empty list and true, a negative one
// an empty list and false. A count larger than the stored data ends at the first index that cannot
// be read, with the earlier ones kept.
bool MoveReadIndexes(IReader* reader, QList<unsigned int>& indexes)
{
    int count = 0;
    const bool read = reader->ReadInt(count);
    indexes.clear();
    for (int entry = 0; entry < count; ++entry)
    {
        quint32 index = 0;
        if (!KLCanvasSteps::ReadLittleEndian32(reader, index))
            return false;
        indexes.append(index);
    }
    return read && count >= 0;
}
} // namespace

MoveCommandData::MoveCommandData() = default;

MoveCommandData::~MoveCommandData() = default;

void MoveCommandData::SetDelta(const QPoint& delta)
{
    KLCommandSupport::Record(m_values).delta = delta;
}

void MoveCommandData::SetLayers(const QList<unsigned int>& layers)
{
    KLCommandSupport::Record(m_values).layers = layers;
}

void MoveCommandData::SetMasks(const QList<unsigned int>& masks)
{
    KLCommandSupport::Record(m_values).masks = masks;
}

void MoveCommandData::SetTextLayerOldTransformation(const QTransform& transform)
{
    KLCommandSupport::Record(m_values).oldTransform = transform;
}

void MoveCommandData::SetTextLayerNewTransformation(const QTransform& transform)
{
    KLCommandSupport::Record(m_values).newTransform = transform;
}

bool MoveCommandData::GetDelta(QPoint& delta) const
{
    return MoveDataGet(m_values ? &m_values->delta : nullptr, delta);
}

bool MoveCommandData::GetLayers(QList<unsigned int>& layers) const
{
    return MoveDataGet(m_values ? &m_values->layers : nullptr, layers);
}

bool MoveCommandData::GetMasks(QList<unsigned int>& masks) const
{
    return MoveDataGet(m_values ? &m_values->masks : nullptr, masks);
}

bool MoveCommandData::GetTextLayerOldTransformation(QTransform& transform) const
{
    return MoveDataGet(m_values ? &m_values->oldTransform : nullptr, transform);
}

bool MoveCommandData::GetTextLayerNewTransformation(QTransform& transform) const
{
    return MoveDataGet(m_values ? &m_values->newTransform : nullptr, transform);
}

// Gives one layer its own pair, which takes precedence over the shared transformations when the
// move is carried out. A second call for the same layer replaces the first pair.
void MoveCommandData::SetLayerTransformations(unsigned int layer, const QTransform& oldTransform,
                                              const QTransform& newTransform)
{
    m_layerTransformations.insert(layer, {oldTransform, newTransform});
}

bool MoveCommandData::GetLayerOldTransformation(unsigned int layer, QTransform& transform) const
{
    const auto found = m_layerTransformations.constFind(layer);
    return MoveDataGet(found == m_layerTransformations.cend() ? nullptr : &found->first, transform);
}

bool MoveCommandData::GetLayerNewTransformation(unsigned int layer, QTransform& transform) const
{
    const auto found = m_layerTransformations.constFind(layer);
    return MoveDataGet(found == m_layerTransformations.cend() ? nullptr : &found->second, transform);
}

// The order is delta, layers, masks, old and new transformation, and Deserialize must follow it.
// Later parts are still written after a failure, which shows only in the result.
bool MoveCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = writer->WritePoint(values.delta);
    written = MoveWriteIndexes(writer, values.layers) && written;
    written = MoveWriteIndexes(writer, values.masks) && written;
    written = writer->WriteTransform(values.oldTransform) && written;
    return writer->WriteTransform(values.newTransform) && written;
}

bool MoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = KLCommandSupport::Record(m_values);
    bool read = reader->ReadPoint(values.delta);
    read = MoveReadIndexes(reader, values.layers) && read;
    read = MoveReadIndexes(reader, values.masks) && read;
    read = reader->ReadTransform(values.oldTransform) && read;
    return reader->ReadTransform(values.newTransform) && read;
}

// After this the getters of the shared values answer false, so MoveCommand cannot fetch its data
// until Deserialize has run.
void MoveCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int MoveCommandData::GetDataType() const
{
    return DataType;
}
