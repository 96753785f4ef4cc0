/*
 * Pulls exactly one field's width from the device into a local buffer and converts it only when
 * all of it arrived. Doubles travel as a 64-bit pattern, and a string is a checked count followed
 * by that many bytes. The device's position is the only state that moves, and a failure does not
 * rewind it, so reading cannot simply be retried after a false return.
 */
#include "VNInternalFieldReader.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

#include <cstring>

namespace
{
template<typename Integer>
bool FieldReaderReadInteger(QIODevice* device, Integer& value)
{
    char buffer[sizeof(Integer)];
    if (device->read(buffer, qint64(sizeof(Integer))) != qint64(sizeof(Integer)))
        return false;
    value = qFromLittleEndian<Integer>(buffer);
    return true;
}
} // namespace

VNInternalFieldReader::VNInternalFieldReader(QIODevice* device)
    : m_device(device)
{
}

bool VNInternalFieldReader::Read(quint8& value)
{
    return FieldReaderReadInteger(m_device, value);
}

bool VNInternalFieldReader::Read(quint16& value)
{
    return FieldReaderReadInteger(m_device, value);
}

bool VNInternalFieldReader::Read(qint32& value)
{
    return FieldReaderReadInteger(m_device, value);
}

bool VNInternalFieldReader::Read(quint32& value)
{
    return FieldReaderReadInteger(m_device, value);
}

bool VNInternalFieldReader::Read(quint64& value)
{
    return FieldReaderReadInteger(m_device, value);
}

bool VNInternalFieldReader::Read(double& value)
{
    quint64 bits = 0;
    if (!FieldReaderReadInteger(m_device, bits))
        return false;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool VNInternalFieldReader::ReadCount(quint32& count, quint32 limit)
{
    quint32 value = 0;
    // A limit of 256 takes counts up to 255; NoLimit skips the test, so even 0xFFFFFFFF passes
    // here.
    if (!Read(value) || (limit != NoLimit && value >= limit))
        return false;
    count = value;
    return true;
}

bool VNInternalFieldReader::ReadBytes(QByteArray& bytes, quint32 count)
{
    if (count == 0)
    {
        bytes.clear();
        return true;
    }
    const qint64 left = m_device->size() - m_device->pos();
    if (qint64(count) > left)
        return false;
    QByteArray data = m_device->read(qint64(count));
    // The device can still deliver less than its size promised; the caller's array then stays as
    // it was.
    if (data.size() != qint64(count))
        return false;
    bytes = data;
    return true;
}

bool VNInternalFieldReader::ReadString(QByteArray& bytes, quint32 limit)
{
    quint32 count = 0;
    return ReadCount(count, limit) && ReadBytes(bytes, count);
}
