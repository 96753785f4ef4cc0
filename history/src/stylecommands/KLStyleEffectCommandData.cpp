/*
 * Holds the data of commands that insert, remove or move a single style effect: its id, bytes,
 * enabled flag and one or two row numbers. The base class does the storing and streaming, and each
 * derived class tells it how many row slots it uses and gives those slots names. That number also
 * sets the stream layout, so data must be read back by a class with the same number of rows.
 */
#include "KLStyleEffectCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLCommandSupport.h"

struct KLStyleEffectCommandDataBase::Values
{
    // Both slots always exist, though insert and remove use only the first. -1 means the row was
    // not set.
    int rows[2] = {-1, -1};
    QString uid;
    QByteArray data;
    bool enabled = false;
};

// rows is the number of slots that get streamed, and must not exceed the two that Values holds.
KLStyleEffectCommandDataBase::KLStyleEffectCommandDataBase(int rows)
    : m_rows(rows)
{
}

KLStyleEffectCommandDataBase::~KLStyleEffectCommandDataBase() = default;

void KLStyleEffectCommandDataBase::SetEffectUID(const QString& uid)
{
    KLCommandSupport::Record(m_values).uid = uid;
}

void KLStyleEffectCommandDataBase::SetEffectData(const QByteArray& data)
{
    KLCommandSupport::Record(m_values).data = data;
}

void KLStyleEffectCommandDataBase::SetEnabled(bool enabled)
{
    KLCommandSupport::Record(m_values).enabled = enabled;
}

QString KLStyleEffectCommandDataBase::GetEffectUID() const
{
    return m_values ? m_values->uid : QString();
}

QByteArray KLStyleEffectCommandDataBase::GetEffectData() const
{
    return m_values ? m_values->data : QByteArray();
}

bool KLStyleEffectCommandDataBase::GetEnabled() const
{
    // No record counts as disabled.
    return m_values && m_values->enabled;
}

// which indexes the array directly and must be 0 or 1.
void KLStyleEffectCommandDataBase::SetRowAt(int which, int row)
{
    KLCommandSupport::Record(m_values).rows[which] = row;
}

// Gives -1 both without a record and for a slot that was not set, so callers need only one test.
int KLStyleEffectCommandDataBase::RowAt(int which) const
{
    return m_values ? m_values->rows[which] : -1;
}

bool KLStyleEffectCommandDataBase::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    // Only the slots in use are written: an insert makes four values (row, id, bytes, flag) and a
    // move makes five.
    for (int which = 0; which < m_rows; ++which)
    {
        if (!writer->WriteInt(m_values->rows[which]))
            return false;
    }
    return writer->WriteString(m_values->uid) && writer->WriteByteArray(m_values->data)
           && writer->WriteInt(m_values->enabled ? 1 : 0);
}

bool KLStyleEffectCommandDataBase::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = KLCommandSupport::Record(m_values);
    for (int which = 0; which < m_rows; ++which)
    {
        if (!reader->ReadInt(values.rows[which]))
            return false;
    }
    // The flag travels as an int, and any non-zero value reads as true. It is assigned only after
    // the id and bytes were read too, so a failure keeps the earlier flag.
    int enabled = 0;
    if (!reader->ReadString(values.uid) || !reader->ReadByteArray(values.data) || !reader->ReadInt(enabled))
        return false;
    values.enabled = enabled != 0;
    return true;
}

void KLStyleEffectCommandDataBase::ReleaseSerializeData()
{
    m_values.reset();
}

KLStyleEffectInsertCommandData::KLStyleEffectInsertCommandData()
    : KLStyleEffectCommandDataBase(1)
{
}

void KLStyleEffectInsertCommandData::SetRow(int row)
{
    SetRowAt(0, row);
}

int KLStyleEffectInsertCommandData::GetRow() const
{
    return RowAt(0);
}

unsigned int KLStyleEffectInsertCommandData::GetDataType() const
{
    return DataType;
}

KLStyleEffectRemoveCommandData::KLStyleEffectRemoveCommandData()
    : KLStyleEffectCommandDataBase(1)
{
}

void KLStyleEffectRemoveCommandData::SetRow(int row)
{
    SetRowAt(0, row);
}

int KLStyleEffectRemoveCommandData::GetRow() const
{
    return RowAt(0);
}

unsigned int KLStyleEffectRemoveCommandData::GetDataType() const
{
    return DataType;
}

// Two slots: 0 is the source row and 1 the destination, and they are streamed in that order.
KLStyleEffectMoveCommandData::KLStyleEffectMoveCommandData()
    : KLStyleEffectCommandDataBase(2)
{
}

void KLStyleEffectMoveCommandData::SetSourceRow(int row)
{
    SetRowAt(0, row);
}

void KLStyleEffectMoveCommandData::SetDestinationRow(int row)
{
    SetRowAt(1, row);
}

int KLStyleEffectMoveCommandData::GetSourceRow() const
{
    return RowAt(0);
}

int KLStyleEffectMoveCommandData::GetDestinationRow() const
{
    return RowAt(1);
}

unsigned int KLStyleEffectMoveCommandData::GetDataType() const
{
    return DataType;
}
