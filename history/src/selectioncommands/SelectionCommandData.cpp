/*
 * Keeps what a selection command needs for undo and redo in one lazily made Values record: the
 * operation, the shape, and the earlier mask with its offset. The operation and shape setters
 * create the record, SetUndoSel only fills an existing one, and the getters report failure while
 * there is none. Serialize and Deserialize pass the same fields in one fixed order.
 */
#include "SelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"

struct SelectionCommandData::Values
{
    QPainterPath geometry;
    Image undoSelection;
    // A record made by SetSelectionGeometry alone reports Replace.
    LogicalOp op = Replace;
    QPoint undoOffset;
};

SelectionCommandData::SelectionCommandData() = default;

SelectionCommandData::~SelectionCommandData() = default;

SelectionCommandData::Values& SelectionCommandData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void SelectionCommandData::SetSelectionOp(LogicalOp op)
{
    Record().op = op;
}

void SelectionCommandData::SetSelectionGeometry(const QPainterPath& shape)
{
    Record().geometry = shape;
}

// Does nothing until SetSelectionOp or SetSelectionGeometry has made the record, so one of them
// must come first.
void SelectionCommandData::SetUndoSel(const QPoint& offset, const Image& mask)
{
    if (!m_values)
        return;
    m_values->undoOffset = offset;
    m_values->undoSelection = mask;
}

// The pointer leads into the record and dangles once ReleaseSerializeData or the destructor frees
// it.
const SelectionCommandData::LogicalOp* SelectionCommandData::GetSelectionOp() const
{
    return m_values ? &m_values->op : nullptr;
}

const QPainterPath* SelectionCommandData::GetGeometry() const
{
    return m_values ? &m_values->geometry : nullptr;
}

bool SelectionCommandData::GetUndoSel(QPoint& offset, Image& mask) const
{
    if (!m_values)
        return false;
    offset = m_values->undoOffset;
    mask = m_values->undoSelection;
    return true;
}

bool SelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = writer->WriteInt(int(values.op));
    // The call stands left of &&, so later fields are still written after a failure.
    written = writer->WriteTiledImage(values.undoSelection) && written;
    written = writer->WritePoint(values.undoOffset) && written;
    written = writer->WritePainterPath(values.geometry) && written;
    return written;
}

bool SelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    // Read through an int, so a failed read leaves the previous operation in place.
    int op = int(values.op);
    bool read = reader->ReadInt(op);
    if (read)
        values.op = LogicalOp(op);
    read = reader->ReadTiledImage(values.undoSelection) && read;
    read = reader->ReadPoint(values.undoOffset) && read;
    read = reader->ReadPainterPath(values.geometry) && read;
    return read;
}

void SelectionCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int SelectionCommandData::GetDataType() const
{
    return DataType;
}
