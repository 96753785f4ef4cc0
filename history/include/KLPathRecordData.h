#pragma once
// What the path and subpath command data classes share: one record of the
// fields a path change can need (path and subpath index, logical operation,
// the whole path, its name, a transformation and two point lists), made
// with indexes of -1, empty lists and names and the identity by the first
// setter or Deserialize, and freed by ReleaseSerializeData. Each class
// publishes the fields it has and names the order in which they are
// stored; every write and read of that order is made, also after one has
// failed, and the answer is true only when all went through.

#include "history_export.h"

#include "KLPathElement.h"
#include "KeloCommandData.h"

#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QTransform>

#include <initializer_list>
#include <memory>

class HISTORY_EXPORT KLPathRecordData : public KeloCommandData
{
public:
    enum Field
    {
        PathIndexField,
        SubpathIndexField,
        LogicalOpField,
        PathField,
        NameField,
        TransformField,
        UndoPointsField,
        RedoPointsField
    };

    ~KLPathRecordData() override;
    KLPathRecordData(const KLPathRecordData&) = delete;
    KLPathRecordData& operator=(const KLPathRecordData&) = delete;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;

protected:
    explicit KLPathRecordData(std::initializer_list<Field> streamOrder);

    // Getters answer false, leaving the argument alone, without a record.
    void SetPathIndex(int index);
    bool GetPathIndex(int& index) const;
    void SetSubpathIndex(int index);
    bool GetSubpathIndex(int& index) const;
    void SetLogicalOp(int op);
    bool GetLogicalOp(int& op) const;
    void SetPath(const QList<QPair<QList<KLPathElement>, int>>& path);
    bool GetPath(QList<QPair<QList<KLPathElement>, int>>& path) const;
    void SetPathName(const QString& name);
    bool GetPathName(QString& name) const;
    void SetTransform(const QTransform& transform);
    bool GetTransform(QTransform& transform) const;
    void SetUndoData(const QList<KLPathElement>& points);
    bool GetUndoData(QList<KLPathElement>& points) const;
    void SetRedoData(const QList<KLPathElement>& points);
    bool GetRedoData(QList<KLPathElement>& points) const;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    QVector<Field> m_streamOrder;
};
