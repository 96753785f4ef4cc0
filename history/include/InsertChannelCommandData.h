#pragma once
// The data of a new extra channel: its index among the extra channels and
// its name, in one record that the first setter (or Deserialize) creates and
// ReleaseSerializeData frees, and, beside the record for the command's whole
// life, whether the channel starts empty or as a copy of the selection mask.

#include "history_export.h"

#include "KeloCommandData.h"

#include <QtCore/QString>

#include <memory>

class HISTORY_EXPORT InsertChannelCommandData : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 29;

    enum ActionType
    {
        NewChannel = 0,
        SaveSelectionAsChannel = 1,
        NoAction = 2
    };

    InsertChannelCommandData();
    ~InsertChannelCommandData() override;
    InsertChannelCommandData(const InsertChannelCommandData&) = delete;
    InsertChannelCommandData& operator=(const InsertChannelCommandData&) = delete;

    void SetActionType(ActionType type);
    ActionType GetActionType() const;
    void SetChannelNumber(unsigned int number);
    // 0xFFFFFFFF without a record or before it was set.
    unsigned int GetChannelNumber() const;
    void SetChannelName(const QString& name);
    QString GetChannelName() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Values;
    std::unique_ptr<Values> m_values;
    ActionType m_actionType = NoAction;
};
