#pragma once
// The data of the path commands: a path inserted at an index with its name,
// a path removed (index, the path and its name, for undo), a path or one of
// its subpaths transformed (index, subpath index, the path before and the
// transformation) and a path duplicated (the source's index and the copy's
// name).

#include "KLPathRecordData.h"

class HISTORY_EXPORT InsertPathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 11;

    InsertPathCommandData();
    using KLPathRecordData::GetPath;
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetPathName;
    using KLPathRecordData::SetPath;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetPathName;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT RemovePathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 12;

    RemovePathCommandData();
    using KLPathRecordData::GetPath;
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetPathName;
    using KLPathRecordData::SetPath;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetPathName;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT TransformPathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 13;

    TransformPathCommandData();
    using KLPathRecordData::GetPath;
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetSubpathIndex;
    using KLPathRecordData::GetTransform;
    using KLPathRecordData::SetPath;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetSubpathIndex;
    using KLPathRecordData::SetTransform;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT DuplicatePathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 14;

    DuplicatePathCommandData();
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetPathName;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetPathName;
    unsigned int GetDataType() const override;
};
