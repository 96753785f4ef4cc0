#pragma once
// The data of the style model commands: the whole style before and after a
// change (name, id and every effect with its id, parameter bytes and
// enabled flag), or only every effect's parameter bytes and flag before and
// after a change of parameters. One record, made by the first setter, adder
// or Deserialize. Serialize stops at the first failed write; Deserialize
// keeps the effects it read whole and stops at the first failed read.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class HISTORY_EXPORT KLStyleChangeModelCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 45;

    KLStyleChangeModelCommandData();
    ~KLStyleChangeModelCommandData() override;
    KLStyleChangeModelCommandData(const KLStyleChangeModelCommandData&) = delete;
    KLStyleChangeModelCommandData& operator=(const KLStyleChangeModelCommandData&) = delete;

    void SetUndoStyleName(const QString& name);
    void SetUndoStyleUID(const QString& uid);
    void SetRedoStyleName(const QString& name);
    void SetRedoStyleUID(const QString& uid);
    void AddUndoEffect(const QString& uid, const QByteArray& data, bool enabled);
    void AddRedoEffect(const QString& uid, const QByteArray& data, bool enabled);
    // Empties the redo effects only.
    void ClearRedoData();

    QString GetUndoStyleName() const;
    QString GetUndoStyleUID() const;
    QString GetRedoStyleName() const;
    QString GetRedoStyleUID() const;
    // -1 without a record.
    int GetUndoEffectCount() const;
    int GetRedoEffectCount() const;
    bool GetUndoEffect(int index, QString& uid, QByteArray& data, bool& enabled) const;
    bool GetRedoEffect(int index, QString& uid, QByteArray& data, bool& enabled) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};

class HISTORY_EXPORT KLStyleChangeModelParamsCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 46;

    KLStyleChangeModelParamsCommandData();
    ~KLStyleChangeModelParamsCommandData() override;
    KLStyleChangeModelParamsCommandData(const KLStyleChangeModelParamsCommandData&) = delete;
    KLStyleChangeModelParamsCommandData& operator=(const KLStyleChangeModelParamsCommandData&) = delete;

    void AddUndoEffect(const QByteArray& data, bool enabled);
    void AddRedoEffect(const QByteArray& data, bool enabled);
    void ClearRedoData();
    // -1 without a record.
    int GetUndoEffectCount() const;
    int GetRedoEffectCount() const;
    bool GetUndoEffect(int index, QByteArray& data, bool& enabled) const;
    bool GetRedoEffect(int index, QByteArray& data, bool& enabled) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
};
