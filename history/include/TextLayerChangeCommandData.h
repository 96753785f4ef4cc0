#pragma once
// The data of one editing pass over a text layer: every text property before
// the pass (the undo values) and after it (the redo values) and the layer's
// index, in one record that the first setter (or Deserialize) creates and
// ReleaseSerializeData frees. Without a record the getters answer the
// defaults: empty text, default font and brush, (0, 0), zeros, the identity,
// false, and 0xFFFFFFFF for the layer.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>

#include <memory>

class HISTORY_EXPORT TextLayerChangeCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 42;

    TextLayerChangeCommandData();
    ~TextLayerChangeCommandData() override;
    TextLayerChangeCommandData(const TextLayerChangeCommandData&) = delete;
    TextLayerChangeCommandData& operator=(const TextLayerChangeCommandData&) = delete;

    void SetText(const QString& value);
    QString GetText() const;
    void SetUndoText(const QString& value);
    QString GetUndoText() const;
    void SetFont(const QFont& value);
    QFont GetFont() const;
    void SetUndoFont(const QFont& value);
    QFont GetUndoFont() const;
    void SetBrush(const QBrush& value);
    QBrush GetBrush() const;
    void SetUndoBrush(const QBrush& value);
    QBrush GetUndoBrush() const;
    void SetPosition(const QPoint& value);
    QPoint GetPosition() const;
    void SetUndoPosition(const QPoint& value);
    QPoint GetUndoPosition() const;
    void SetStyle(int value);
    int GetStyle() const;
    void SetUndoStyle(int value);
    int GetUndoStyle() const;
    void SetRenderMode(int value);
    int GetRenderMode() const;
    void SetUndoRenderMode(int value);
    int GetUndoRenderMode() const;
    void SetLayerID(unsigned int value);
    unsigned int GetLayerID() const;
    void SetBend(double value);
    double GetBend() const;
    void SetUndoBend(double value);
    double GetUndoBend() const;
    void SetHDistortion(double value);
    double GetHDistortion() const;
    void SetUndoHDistortion(double value);
    double GetUndoHDistortion() const;
    void SetVDistortion(double value);
    double GetVDistortion() const;
    void SetUndoVDistortion(double value);
    double GetUndoVDistortion() const;
    void SetTransformation(const QMatrix4x4& value);
    QMatrix4x4 GetTransformation() const;
    void SetUndoTransformation(const QMatrix4x4& value);
    QMatrix4x4 GetUndoTransformation() const;
    void SetOrientation(bool value);
    bool GetOrientation() const;
    void SetUndoOrientation(bool value);
    bool GetUndoOrientation() const;

    // The 23 values in their fixed order, each orientation as the int 0 or 1.
    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    Values& Record();

    std::unique_ptr<Values> m_values;
};
