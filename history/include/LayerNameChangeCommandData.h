#pragma once
// The data of a layer rename: the name before and after, and the layer's index.
// Without a record (before the first setter, after ReleaseSerializeData)
// every getter answers false and leaves its argument as it was.

#include "history_export.h"

#include "KLLayerPropertyData.h"

#include <QtCore/QString>

class HISTORY_EXPORT LayerNameChangeCommandData : public KLLayerPropertyData
{
public:
    static constexpr unsigned int DataType = 41;

    LayerNameChangeCommandData()
        : KLLayerPropertyData(DataType, TextValue)
    {
    }

    void SetOldName(const QString& value) { SetOld(QVariant::fromValue(value)); }
    void SetNewName(const QString& value) { SetNew(QVariant::fromValue(value)); }
    void SetLayerID(unsigned int index) { SetLayer(index); }
    bool GetOldName(QString& value) const
    {
        QVariant stored;
        return Take(GetOld(stored), stored, value);
    }
    bool GetNewName(QString& value) const
    {
        QVariant stored;
        return Take(GetNew(stored), stored, value);
    }
    bool GetLayerID(unsigned int& index) const { return GetLayer(index); }
};
