/*
 * Defines which fields each subpath command streams, and in what order, on top of
 * KLPathRecordData.
 */
#include "SubpathCommandData.h"

InsertSubpathCommandData::InsertSubpathCommandData()
    : KLPathRecordData({UndoPointsField, LogicalOpField, SubpathIndexField, PathIndexField})
{
}

// An insertion has one node list, kept in the undo field although redo is what reads it; streaming
// UndoPointsField therefore covers it.
void InsertSubpathCommandData::SetData(const QList<KLPathElement>& points)
{
    SetUndoData(points);
}

bool InsertSubpathCommandData::GetData(QList<KLPathElement>& points) const
{
    return GetUndoData(points);
}

unsigned int InsertSubpathCommandData::GetDataType() const
{
    return DataType;
}

ChangeSubpathCommandData::ChangeSubpathCommandData()
    : KLPathRecordData({RedoPointsField, UndoPointsField, SubpathIndexField, PathIndexField})
{
}

unsigned int ChangeSubpathCommandData::GetDataType() const
{
    return DataType;
}

// The removed nodes count as undo data, so there are no redo points to stream.
RemoveSubpathCommandData::RemoveSubpathCommandData()
    : KLPathRecordData({PathIndexField, SubpathIndexField, LogicalOpField, UndoPointsField})
{
}

unsigned int RemoveSubpathCommandData::GetDataType() const
{
    return DataType;
}
