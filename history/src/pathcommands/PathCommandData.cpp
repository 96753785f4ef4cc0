/*
 * Gives each path command its data type number and the fields it streams; the order differs by
 * class, as with insert and remove, which hold the same three fields, so a stream must be read by
 * the class that wrote it.
 */
#include "PathCommandData.h"

InsertPathCommandData::InsertPathCommandData()
    : KLPathRecordData({NameField, PathField, PathIndexField})
{
}

unsigned int InsertPathCommandData::GetDataType() const
{
    return DataType;
}

RemovePathCommandData::RemovePathCommandData()
    : KLPathRecordData({PathIndexField, NameField, PathField})
{
}

unsigned int RemovePathCommandData::GetDataType() const
{
    return DataType;
}

TransformPathCommandData::TransformPathCommandData()
    : KLPathRecordData({TransformField, PathField, SubpathIndexField, PathIndexField})
{
}

unsigned int TransformPathCommandData::GetDataType() const
{
    return DataType;
}

DuplicatePathCommandData::DuplicatePathCommandData()
    : KLPathRecordData({NameField, PathIndexField})
{
}

unsigned int DuplicatePathCommandData::GetDataType() const
{
    return DataType;
}
