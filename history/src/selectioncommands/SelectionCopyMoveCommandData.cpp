/*
 * Stores the layer index and the start and end positions and images of a copy-move in a single
 * Values record. Setters write through KLCommandSupport::Record, while getters share one helper
 * that copies a field out or fails when there is no record. Presence is tracked for the record as
 * a whole, not per field, so one setter is enough to make all the getters succeed. Serialize and
 * Deserialize must keep the same field order, and ReleaseSerializeData drops everything at once.
 */
#include "SelectionCopyMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

struct SelectionCopyMoveCommandData::Values
{
    // GetLayerIndex succeeds with this value when another setter made the record and SetLayerIndex
    // was not called.
    unsigned int layerIndex = 0xFFFFFFFFu;
    QPoint startPos;
    QPoint startImagePos;
    QPoint endPos;
    QPoint endImagePos;
    Image startImage;
    Image endImage;
};

namespace
{
// Copies *field to out. A null field, which the getters pass when there is no record, gives false
// and leaves out as the caller had it.
template <class Field>
bool CopyMoveGet(const Field* field, Field& out)
{
    if (!field)
        return false;
    out = *field;
    return true;
}
} // namespace

SelectionCopyMoveCommandData::SelectionCopyMoveCommandData() = default;

SelectionCopyMoveCommandData::~SelectionCopyMoveCommandData() = default;

void SelectionCopyMoveCommandData::SetLayerIndex(unsigned int index)
{
    KLCommandSupport::Record(m_values).layerIndex = index;
}

void SelectionCopyMoveCommandData::SetStartPos(const QPoint& position)
{
    KLCommandSupport::Record(m_values).startPos = position;
}

void SelectionCopyMoveCommandData::SetStartImagePos(const QPoint& position)
{
    KLCommandSupport::Record(m_values).startImagePos = position;
}

void SelectionCopyMoveCommandData::SetEndPos(const QPoint& position)
{
    KLCommandSupport::Record(m_values).endPos = position;
}

void SelectionCopyMoveCommandData::SetEndImagePos(const QPoint& position)
{
    KLCommandSupport::Record(m_values).endImagePos = position;
}

void SelectionCopyMoveCommandData::SetStartImage(const Image& image)
{
    KLCommandSupport::Record(m_values).startImage = image;
}

void SelectionCopyMoveCommandData::SetEndImage(const Image& image)
{
    KLCommandSupport::Record(m_values).endImage = image;
}

bool SelectionCopyMoveCommandData::GetLayerIndex(unsigned int& index) const
{
    // The conditional keeps m_values from being dereferenced when it is null; the other getters
    // use the same form.
    return CopyMoveGet(m_values ? &m_values->layerIndex : nullptr, index);
}

bool SelectionCopyMoveCommandData::GetStartPos(QPoint& position) const
{
    return CopyMoveGet(m_values ? &m_values->startPos : nullptr, position);
}

bool SelectionCopyMoveCommandData::GetStartImagePos(QPoint& position) const
{
    return CopyMoveGet(m_values ? &m_values->startImagePos : nullptr, position);
}

bool SelectionCopyMoveCommandData::GetEndPos(QPoint& position) const
{
    return CopyMoveGet(m_values ? &m_values->endPos : nullptr, position);
}

bool SelectionCopyMoveCommandData::GetEndImagePos(QPoint& position) const
{
    return CopyMoveGet(m_values ? &m_values->endImagePos : nullptr, position);
}

bool SelectionCopyMoveCommandData::GetStartImage(Image& image) const
{
    return CopyMoveGet(m_values ? &m_values->startImage : nullptr, image);
}

bool SelectionCopyMoveCommandData::GetEndImage(Image& image) const
{
    return CopyMoveGet(m_values ? &m_values->endImage : nullptr, image);
}

bool SelectionCopyMoveCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = writer->WritePoint(values.startPos);
    // The write comes before && written, so a failure does not cut the sequence short. If only
    // startPos fails, the other six fields are still written and the result is false.
    written = writer->WritePoint(values.startImagePos) && written;
    written = writer->WritePoint(values.endPos) && written;
    written = writer->WritePoint(values.endImagePos) && written;
    written = writer->WriteTiledImage(values.startImage) && written;
    written = writer->WriteTiledImage(values.endImage) && written;
    // The layer index goes last, after both images, and Deserialize reads it last too.
    return writer->WriteUInt(values.layerIndex) && written;
}

bool SelectionCopyMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Fields are read straight into the record, so after a false result it may hold a mix of new
    // and earlier values.
    Values& values = KLCommandSupport::Record(m_values);
    bool read = reader->ReadPoint(values.startPos);
    read = reader->ReadPoint(values.startImagePos) && read;
    read = reader->ReadPoint(values.endPos) && read;
    read = reader->ReadPoint(values.endImagePos) && read;
    read = reader->ReadTiledImage(values.startImage) && read;
    read = reader->ReadTiledImage(values.endImage) && read;
    return reader->ReadUInt(values.layerIndex) && read;
}

void SelectionCopyMoveCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int SelectionCopyMoveCommandData::GetDataType() const
{
    return DataType;
}
