#pragma once
// The data of a layer opacity change: the opacity before and after (0.0 to
// 1.0) and the layer's index.
// Without a record (before the first setter, after ReleaseSerializeData)
// every getter answers false and leaves its argument as it was.

#include "history_export.h"

#include "KLLayerPropertyData.h"

class HISTORY_EXPORT ChangeOpacityCommandData : public KLLayerPropertyData
{
public:
    static constexpr unsigned int DataType = 36;

    ChangeOpacityCommandData()
        : KLLayerPropertyData(DataType, DoubleValue)
    {
    }

    void SetOldOpacity(double value) { SetOld(QVariant::fromValue(value)); }
    void SetNewOpacity(double value) { SetNew(QVariant::fromValue(value)); }
    void SetLayerNuber(unsigned int index) { SetLayer(index); }
    bool GetOldOpacity(double& value) const
    {
        QVariant stored;
        return Take(GetOld(stored), stored, value);
    }
    bool GetNewOpacity(double& value) const
    {
        QVariant stored;
        return Take(GetNew(stored), stored, value);
    }
    bool GetLayerNumber(unsigned int& index) const { return GetLayer(index); }
};
