/*
 * Holds what a mask selection command needs for both directions: the mask to combine with its
 * offset and operation, and the earlier mask with its offset. The record comes into being with the
 * first setter or with Deserialize, and ReleaseSerializeData drops it. Serialize and Deserialize
 * must keep the same field order, as the stream has no field names.
 */
#include "MWSelectionCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCanvasSteps.h"

struct MWSelectionCommandData::Values
{
    Image undoSelection;
    Image redoSelection;
    QPoint undoOffset;
    QPoint redoOffset;
    SelectionCommandData::LogicalOp op = SelectionCommandData::Replace;
    // Negative sense: a fresh record counts as having an undo selection until this is set.
    bool noUndoSelection = false;
};

MWSelectionCommandData::MWSelectionCommandData() = default;

MWSelectionCommandData::~MWSelectionCommandData() = default;

MWSelectionCommandData::Values& MWSelectionCommandData::Record()
{
    if (!m_values)
        m_values = std::make_unique<Values>();
    return *m_values;
}

void MWSelectionCommandData::SetNoUndoSelection(bool none)
{
    Record().noUndoSelection = none;
}

void MWSelectionCommandData::SetUndoSel(const QPoint& offset, const Image& mask)
{
    Values& values = Record();
    values.undoOffset = offset;
    values.undoSelection = mask;
}

void MWSelectionCommandData::SetRedoSel(const QPoint& offset, const Image& mask, SelectionCommandData::LogicalOp op)
{
    Values& values = Record();
    values.redoOffset = offset;
    values.redoSelection = mask;
    values.op = op;
}

bool MWSelectionCommandData::GetHasUndoSelection() const
{
    // Also false when there is no record at all.
    return m_values && !m_values->noUndoSelection;
}

void MWSelectionCommandData::GetUndoSel(QPoint& offset, Image& mask) const
{
    if (!m_values)
        return;
    offset = m_values->undoOffset;
    mask = m_values->undoSelection;
}

void MWSelectionCommandData::GetRedoSel(QPoint& offset, Image& mask, SelectionCommandData::LogicalOp& op) const
{
    // The outputs keep the caller's values without a record; the redo relies on this to notice
    // that case.
    if (!m_values)
        return;
    offset = m_values->redoOffset;
    mask = m_values->redoSelection;
    op = m_values->op;
}

bool MWSelectionCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    const Values& values = *m_values;
    bool written = writer->WriteTiledImage(values.redoSelection);
    // The call stands left of && so that it runs even after an earlier failure; the later fields
    // are still written and the answer stays false.
    written = writer->WritePoint(values.redoOffset) && written;
    written = writer->WriteTiledImage(values.undoSelection) && written;
    written = writer->WritePoint(values.undoOffset) && written;
    // One byte, 1 for no undo selection; on reading, any non-zero byte counts as set.
    const char flag = values.noUndoSelection ? 1 : 0;
    written = writer->WriteRawData(&flag, 1) == 1 && written;
    written = KLCanvasSteps::WriteLittleEndian32(writer, quint32(values.op)) && written;
    return written;
}

bool MWSelectionCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Made before anything is read, so a failed read leaves a partly filled record behind and only
    // the answer tells.
    Values& values = Record();
    bool read = reader->ReadTiledImage(values.redoSelection);
    read = reader->ReadPoint(values.redoOffset) && read;
    read = reader->ReadTiledImage(values.undoSelection) && read;
    read = reader->ReadPoint(values.undoOffset) && read;
    char flag = 0;
    if (reader->ReadRawData(&flag, 1) == 1)
        values.noUndoSelection = flag != 0;
    else
        read = false;
    quint32 op = 0;
    // The number is not checked against the known operations. A stored 0xFFFFFFFF becomes -1,
    // which the redo takes for a missing record.
    if (KLCanvasSteps::ReadLittleEndian32(reader, op))
        values.op = SelectionCommandData::LogicalOp(qint32(op));
    else
        read = false;
    return read;
}

void MWSelectionCommandData::ReleaseSerializeData()
{
    // From here on the getters leave their outputs alone and Serialize answers false, until a new
    // record is made.
    m_values.reset();
}

unsigned int MWSelectionCommandData::GetDataType() const
{
    return DataType;
}
