#pragma once
// The data of the subpath commands: a subpath inserted (its path and
// position, logical operation and points), a subpath's points changed (the
// points before and after the edit) and a subpath removed (its position,
// logical operation and points, for undo).

#include "KLPathRecordData.h"

class HISTORY_EXPORT InsertSubpathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 15;

    InsertSubpathCommandData();
    using KLPathRecordData::GetLogicalOp;
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetSubpathIndex;
    using KLPathRecordData::SetLogicalOp;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetSubpathIndex;
    void SetData(const QList<KLPathElement>& points);
    bool GetData(QList<KLPathElement>& points) const;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT ChangeSubpathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 16;

    ChangeSubpathCommandData();
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetRedoData;
    using KLPathRecordData::GetSubpathIndex;
    using KLPathRecordData::GetUndoData;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetRedoData;
    using KLPathRecordData::SetSubpathIndex;
    using KLPathRecordData::SetUndoData;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT RemoveSubpathCommandData : public KLPathRecordData
{
public:
    static constexpr unsigned int DataType = 28;

    RemoveSubpathCommandData();
    using KLPathRecordData::GetLogicalOp;
    using KLPathRecordData::GetPathIndex;
    using KLPathRecordData::GetSubpathIndex;
    using KLPathRecordData::GetUndoData;
    using KLPathRecordData::SetLogicalOp;
    using KLPathRecordData::SetPathIndex;
    using KLPathRecordData::SetSubpathIndex;
    using KLPathRecordData::SetUndoData;
    unsigned int GetDataType() const override;
};
