#pragma once
// The data of a change of an adjustment layer's parameters: the session data
// of the layer's adjustment before and after, and the layer's index.
// Without a record (before the first setter, after ReleaseSerializeData)
// every getter answers false and leaves its argument as it was.

#include "history_export.h"

#include "KLLayerPropertyData.h"

#include <QtCore/QByteArray>

class HISTORY_EXPORT AdjustmentChangeCommandData : public KLLayerPropertyData
{
public:
    static constexpr unsigned int DataType = 40;

    AdjustmentChangeCommandData()
        : KLLayerPropertyData(DataType, BytesValue)
    {
    }

    void SetPrevParams(const QByteArray& value) { SetOld(QVariant::fromValue(value)); }
    void SetNewParams(const QByteArray& value) { SetNew(QVariant::fromValue(value)); }
    void SetLayerID(unsigned int index) { SetLayer(index); }
    bool GetPrevParams(QByteArray& value) const
    {
        QVariant stored;
        return Take(GetOld(stored), stored, value);
    }
    bool GetNewParams(QByteArray& value) const
    {
        QVariant stored;
        return Take(GetNew(stored), stored, value);
    }
    bool GetLayerID(unsigned int& index) const { return GetLayer(index); }
};
