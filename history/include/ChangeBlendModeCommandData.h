#pragma once
// The data of a layer blend mode change: the mode before and after, as the
// document numbers them, and the layer's index.
// Without a record (before the first setter, after ReleaseSerializeData)
// every getter answers false and leaves its argument as it was.

#include "history_export.h"

#include "KLLayerPropertyData.h"

class HISTORY_EXPORT ChangeBlendModeCommandData : public KLLayerPropertyData
{
public:
    static constexpr unsigned int DataType = 37;

    ChangeBlendModeCommandData()
        : KLLayerPropertyData(DataType, UIntValue)
    {
    }

    void SetOldMode(unsigned int value) { SetOld(QVariant::fromValue(value)); }
    void SetNewMode(unsigned int value) { SetNew(QVariant::fromValue(value)); }
    void SetLayerNuber(unsigned int index) { SetLayer(index); }
    bool GetOldMode(unsigned int& value) const
    {
        QVariant stored;
        return Take(GetOld(stored), stored, value);
    }
    bool GetNewMode(unsigned int& value) const
    {
        QVariant stored;
        return Take(GetNew(stored), stored, value);
    }
    bool GetLayerNumber(unsigned int& index) const { return GetLayer(index); }
};
