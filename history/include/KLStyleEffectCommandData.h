#pragma once
// The data of the style effect commands: one effect of the document's style
// (its adjustment or filter id, its parameter bytes and its enabled flag)
// with the row it is inserted at or removed from, or, for a move, its source
// and destination rows. One record, made by the first setter or
// Deserialize; rows read -1, the id and bytes empty and the flag false while
// there is none. The stream holds the rows, then id, bytes and the flag as
// an int; both directions stop at the first failed call.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class HISTORY_EXPORT KLStyleEffectCommandDataBase : public KeloCommandData
{
public:
    ~KLStyleEffectCommandDataBase() override;
    KLStyleEffectCommandDataBase(const KLStyleEffectCommandDataBase&) = delete;
    KLStyleEffectCommandDataBase& operator=(const KLStyleEffectCommandDataBase&) = delete;

    void SetEffectUID(const QString& uid);
    void SetEffectData(const QByteArray& data);
    void SetEnabled(bool enabled);
    QString GetEffectUID() const;
    QByteArray GetEffectData() const;
    bool GetEnabled() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;

protected:
    // rows: how many rows the record holds (one or two).
    explicit KLStyleEffectCommandDataBase(int rows);
    void SetRowAt(int which, int row);
    int RowAt(int which) const;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    int m_rows;
};

class HISTORY_EXPORT KLStyleEffectInsertCommandData : public KLStyleEffectCommandDataBase
{
public:
    static constexpr unsigned int DataType = 43;

    KLStyleEffectInsertCommandData();
    void SetRow(int row);
    int GetRow() const;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT KLStyleEffectRemoveCommandData : public KLStyleEffectCommandDataBase
{
public:
    static constexpr unsigned int DataType = 44;

    KLStyleEffectRemoveCommandData();
    void SetRow(int row);
    int GetRow() const;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT KLStyleEffectMoveCommandData : public KLStyleEffectCommandDataBase
{
public:
    static constexpr unsigned int DataType = 47;

    KLStyleEffectMoveCommandData();
    // The effect's row before the move.
    void SetSourceRow(int row);
    // Where the drop inserted the copy, counted while the effect still stood
    // at its source row (it may equal the number of effects).
    void SetDestinationRow(int row);
    int GetSourceRow() const;
    int GetDestinationRow() const;
    unsigned int GetDataType() const override;
};
