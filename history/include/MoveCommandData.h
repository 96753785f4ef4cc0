#pragma once
// The data of a move by a whole-pixel offset: the offset, the layers and the
// masks that move (document layer indices) and the transformation of moved
// text layers before and after (one pair for the whole move). One record,
// made with the offset (0, 0), empty lists and identities by the first
// setter or Deserialize and freed by ReleaseSerializeData.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QTransform>

#include <memory>

class HISTORY_EXPORT MoveCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 6;

    MoveCommandData();
    ~MoveCommandData() override;
    MoveCommandData(const MoveCommandData&) = delete;
    MoveCommandData& operator=(const MoveCommandData&) = delete;

    void SetDelta(const QPoint& delta);
    void SetLayers(const QList<unsigned int>& layers);
    void SetMasks(const QList<unsigned int>& masks);
    void SetTextLayerOldTransformation(const QTransform& transform);
    void SetTextLayerNewTransformation(const QTransform& transform);

    // False without a record, the argument untouched.
    bool GetDelta(QPoint& delta) const;
    bool GetLayers(QList<unsigned int>& layers) const;
    bool GetMasks(QList<unsigned int>& masks) const;
    bool GetTextLayerOldTransformation(QTransform& transform) const;
    bool GetTextLayerNewTransformation(QTransform& transform) const;

    // The index lists go as counts in the stream's int form followed by
    // each index as four raw bytes, least significant first.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
