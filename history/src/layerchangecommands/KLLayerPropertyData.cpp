/*
 * Stores the old and new value of one layer property as QVariants, plus the layer index. The kind
 * given to the constructor decides which type goes to and comes from the stream, and the data type
 * number lets one class serve several commands. The kind itself is not written, so the object that
 * reads must be built with the same kind as the one that wrote. All setters and Deserialize go
 * through Record, which creates the values when needed.
 */
#include "KLLayerPropertyData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KLLayerOpsSupport.h"

struct KLLayerPropertyData::Values
{
    QVariant oldValue;
    QVariant newValue;
    unsigned int layer = 0;
};

namespace
{
QVariant PropertyEmptyValue(int kind)
{
    // Kinds 0, 1 and 2 are double, unsigned int and byte array, and any other kind is a string.
    // PropertyWrite and PropertyRead repeat this mapping, so a new kind has to be added to all
    // three switches.
    switch (kind)
    {
    case 0:
        return QVariant(0.0);
    case 1:
        return QVariant(0u);
    case 2:
        return QVariant(QByteArray());
    default:
        return QVariant(QString());
    }
}

bool PropertyWrite(IWriter& writer, int kind, const QVariant& value)
{
    // The variant is converted to the kind's type before writing: with kind 1, a variant holding
    // the int 7 is written as unsigned 7.
    switch (kind)
    {
    case 0:
        return KLLayerOps::Write(writer, value.toDouble());
    case 1:
        return KLLayerOps::Write(writer, value.toUInt());
    case 2:
        return KLLayerOps::Write(writer, value.toByteArray());
    default:
        return KLLayerOps::Write(writer, value.toString());
    }
}

template <class T>
bool PropertyReadAs(IReader& reader, QVariant& value)
{
    // Reading into a local keeps the variant as it was when the read fails.
    T read{};
    if (!KLLayerOps::Read(reader, read))
        return false;
    value = QVariant::fromValue(read);
    return true;
}

bool PropertyRead(IReader& reader, int kind, QVariant& value)
{
    switch (kind)
    {
    case 0:
        return PropertyReadAs<double>(reader, value);
    case 1:
        return PropertyReadAs<unsigned int>(reader, value);
    case 2:
        return PropertyReadAs<QByteArray>(reader, value);
    default:
        return PropertyReadAs<QString>(reader, value);
    }
}
} // namespace

KLLayerPropertyData::KLLayerPropertyData(unsigned int dataType, ValueKind kind)
    : m_dataType(dataType)
    , m_kind(kind)
{
}

KLLayerPropertyData::~KLLayerPropertyData() = default;

KLLayerPropertyData::Values& KLLayerPropertyData::Record()
{
    if (!m_values)
    {
        m_values = std::make_unique<Values>();
        // Both sides start with a value of the kind's type, so a getter called before one side is
        // set still yields that type.
        m_values->oldValue = PropertyEmptyValue(m_kind);
        m_values->newValue = PropertyEmptyValue(m_kind);
    }
    return *m_values;
}

void KLLayerPropertyData::SetOld(const QVariant& value)
{
    Record().oldValue = value;
}

void KLLayerPropertyData::SetNew(const QVariant& value)
{
    Record().newValue = value;
}

void KLLayerPropertyData::SetLayer(unsigned int index)
{
    Record().layer = index;
}

bool KLLayerPropertyData::GetOld(QVariant& value) const
{
    // False means that nothing has been set or read since construction or the last release.
    if (!m_values)
        return false;
    value = m_values->oldValue;
    return true;
}

bool KLLayerPropertyData::GetNew(QVariant& value) const
{
    if (!m_values)
        return false;
    value = m_values->newValue;
    return true;
}

bool KLLayerPropertyData::GetLayer(unsigned int& index) const
{
    if (!m_values)
        return false;
    index = m_values->layer;
    return true;
}

bool KLLayerPropertyData::Serialize(IWriter* writer)
{
    if (!writer || !m_values)
        return false;
    bool written = PropertyWrite(*writer, m_kind, m_values->oldValue);
    // The write stands before && written, so all three values are attempted even after a failure
    // and the result reports whether each succeeded.
    written = PropertyWrite(*writer, m_kind, m_values->newValue) && written;
    written = KLLayerOps::Write(*writer, m_values->layer) && written;
    return written;
}

bool KLLayerPropertyData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    Values& values = Record();
    // Reading stops at the first failure; values read before it stay in the record.
    return PropertyRead(*reader, m_kind, values.oldValue) && PropertyRead(*reader, m_kind, values.newValue) &&
           KLLayerOps::Read(*reader, values.layer);
}

void KLLayerPropertyData::ReleaseSerializeData()
{
    m_values.reset();
}

unsigned int KLLayerPropertyData::GetDataType() const
{
    return m_dataType;
}
