/*
 * Holds the action, number and name for inserting a channel. Number and name live in a record that
 * the setters or Deserialize create and ReleaseSerializeData frees. The action is kept outside the
 * record: it is not written, and it stays in memory when the record goes.
 */
#include "InsertChannelCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

struct InsertChannelCommandData::Values
{
    // The same value that GetChannelNumber gives without a record, so the command skips both cases
    // alike.
    unsigned int number = 0xFFFFFFFFu;
    QString name;
};

InsertChannelCommandData::InsertChannelCommandData() = default;

InsertChannelCommandData::~InsertChannelCommandData() = default;

void InsertChannelCommandData::SetActionType(ActionType type)
{
    m_actionType = type;
}

InsertChannelCommandData::ActionType InsertChannelCommandData::GetActionType() const
{
    return m_actionType;
}

void InsertChannelCommandData::SetChannelNumber(unsigned int number)
{
    KLCommandSupport::Record(m_values).number = number;
}

unsigned int InsertChannelCommandData::GetChannelNumber() const
{
    return m_values ? m_values->number : 0xFFFFFFFFu;
}

void InsertChannelCommandData::SetChannelName(const QString& name)
{
    KLCommandSupport::Record(m_values).name = name;
}

QString InsertChannelCommandData::GetChannelName() const
{
    return m_values ? m_values->name : QString();
}

bool InsertChannelCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    // Kept in a variable so that the name is written even if this fails; the result is true only
    // if both succeed.
    const bool number = writer->WriteUInt(m_values->number);
    return writer->WriteString(m_values->name) && number;
}

bool InsertChannelCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Creates the record again after a release; the action type needs no reading, as it was never
    // freed.
    Values& values = KLCommandSupport::Record(m_values);
    const bool number = reader->ReadUInt(values.number);
    return reader->ReadString(values.name) && number;
}

void InsertChannelCommandData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int InsertChannelCommandData::GetDataType() const
{
    return DataType;
}
