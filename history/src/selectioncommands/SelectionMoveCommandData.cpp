/*
 * Holds the undo and redo positions of a selection move in one record, made when either is set or
 * when data is read back. The getters test only whether the record exists, and releasing it makes
 * both fail again.
 */
#include "SelectionMoveCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

struct SelectionMoveCommandData::Values
{
    QPoint undoPosition;
    QPoint redoPosition;
};

SelectionMoveCommandData::SelectionMoveCommandData() = default;

SelectionMoveCommandData::~SelectionMoveCommandData() = default;

void SelectionMoveCommandData::SetUndoPosition(const QPoint& position)
{
    KLCommandSupport::Record(m_values).undoPosition = position;
}

// Once one position is set, both getters return true; the one not yet set reads as (0, 0), the
// QPoint default.
void SelectionMoveCommandData::SetRedoPosition(const QPoint& position)
{
    KLCommandSupport::Record(m_values).redoPosition = position;
}

bool SelectionMoveCommandData::UndoPosition(QPoint& position) const
{
    if (!m_values)
        return false;
    position = m_values->undoPosition;
    return true;
}

bool SelectionMoveCommandData::RedoPosition(QPoint& position) const
{
    if (!m_values)
        return false;
    position = m_values->redoPosition;
    return true;
}

bool SelectionMoveCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    // Each result is kept in its own variable so that the second write runs even when the first
    // fails; joining the calls with && would skip it.
    const bool undoWritten = writer->WritePoint(m_values->undoPosition);
    const bool redoWritten = writer->WritePoint(m_values->redoPosition);
    return undoWritten && redoWritten;
}

bool SelectionMoveCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return true;
    Values& values = KLCommandSupport::Record(m_values);
    // The undo position comes first, matching Serialize; swapping the two here would exchange undo
    // and redo.
    const bool undoRead = reader->ReadPoint(values.undoPosition);
    const bool redoRead = reader->ReadPoint(values.redoPosition);
    return undoRead && redoRead;
}

void SelectionMoveCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int SelectionMoveCommandData::GetDataType() const
{
    return DataType;
}
