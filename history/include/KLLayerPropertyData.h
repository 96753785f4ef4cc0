#pragma once
// The shape that the data of the one-property layer changes share (opacity,
// blend mode, adjustment parameters, name): an old and a new value of one
// kind and the layer's index, in one record that the first setter (or
// Deserialize) creates and ReleaseSerializeData frees. Without a record the
// getters answer false and leave their argument untouched. Written in the
// order old value, new value, layer index.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QVariant>

#include <memory>

class HISTORY_EXPORT KLLayerPropertyData : public KeloCommandData
{
public:
    ~KLLayerPropertyData() override;
    KLLayerPropertyData(const KLLayerPropertyData&) = delete;
    KLLayerPropertyData& operator=(const KLLayerPropertyData&) = delete;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

protected:
    // How the two values are stored and written.
    enum ValueKind
    {
        DoubleValue,
        UIntValue,
        BytesValue,
        TextValue
    };

    KLLayerPropertyData(unsigned int dataType, ValueKind kind);

    void SetOld(const QVariant& value);
    void SetNew(const QVariant& value);
    void SetLayer(unsigned int index);
    bool GetOld(QVariant& value) const;
    bool GetNew(QVariant& value) const;
    bool GetLayer(unsigned int& index) const;
    // value := stored as T when found; answers found.
    template <class T>
    static bool Take(bool found, const QVariant& stored, T& value)
    {
        if (found)
            value = stored.value<T>();
        return found;
    }

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
    unsigned int m_dataType;
    ValueKind m_kind;
};
