#pragma once
// The data of a move by a whole-pixel offset: the offset, the layers and the
// masks that move (document layer indices) and the transformation of moved
// text layers before and after. One record, made with the offset (0, 0),
// empty lists and identities by the first setter or Deserialize and freed by
// ReleaseSerializeData.
//
// The record holds one pair of transformations for the whole move. Text
// layers moved together each stand transformed in their own way, so each
// moved layer may hold a pair of its own beside the record: these pairs stay
// in memory, are never written and outlive ReleaseSerializeData, which keeps
// the written record as it is. A layer without a pair of its own takes the
// record's.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QHash>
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

    void SetLayerTransformations(unsigned int layer, const QTransform& oldTransform, const QTransform& newTransform);
    // False when the layer holds no pair of its own, the argument untouched.
    bool GetLayerOldTransformation(unsigned int layer, QTransform& transform) const;
    bool GetLayerNewTransformation(unsigned int layer, QTransform& transform) const;

    // The index lists go as counts in the stream's int form followed by
    // each index as four raw bytes, least significant first.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    QHash<unsigned int, QPair<QTransform, QTransform>> m_layerTransformations;
};
