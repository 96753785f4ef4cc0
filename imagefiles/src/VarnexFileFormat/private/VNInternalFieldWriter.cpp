/*
 * Collects fields in a growing byte array: integers are converted in a local buffer and appended,
 * doubles go in as their 64-bit pattern, and each Put returns the writer so that calls can be
 * chained. CRC and WriteTo both take the whole array and leave it unchanged, so either may follow
 * the other, but a Put between them makes them cover different bytes.
 */
#include "VNInternalFieldWriter.h"

#include "Utils.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

#include <cstring>

namespace
{
template<typename Integer>
void FieldWriterAppendInteger(QByteArray& bytes, Integer value)
{
    char buffer[sizeof(Integer)];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, int(sizeof(Integer)));
}
} // namespace

VNInternalFieldWriter& VNInternalFieldWriter::Put(quint8 value)
{
    FieldWriterAppendInteger(m_bytes, value);
    return *this;
}

VNInternalFieldWriter& VNInternalFieldWriter::Put(quint16 value)
{
    FieldWriterAppendInteger(m_bytes, value);
    return *this;
}

VNInternalFieldWriter& VNInternalFieldWriter::Put(qint32 value)
{
    FieldWriterAppendInteger(m_bytes, value);
    return *this;
}

VNInternalFieldWriter& VNInternalFieldWriter::Put(quint32 value)
{
    FieldWriterAppendInteger(m_bytes, value);
    return *this;
}

VNInternalFieldWriter& VNInternalFieldWriter::Put(quint64 value)
{
    FieldWriterAppendInteger(m_bytes, value);
    return *this;
}

VNInternalFieldWriter& VNInternalFieldWriter::Put(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Put(bits);
}

VNInternalFieldWriter& VNInternalFieldWriter::PutString(const QByteArray& bytes)
{
    // The three bytes "abc" become seven: 03 00 00 00, then 61 62 63; an empty array still puts
    // its four count bytes.
    Put(quint32(bytes.size()));
    m_bytes.append(bytes);
    return *this;
}

quint32 VNInternalFieldWriter::CRC() const
{
    return Utils::CRC32(0, m_bytes.constData(), unsigned(m_bytes.size()));
}

bool VNInternalFieldWriter::WriteTo(QIODevice* device) const
{
    return device->write(m_bytes) == qint64(m_bytes.size());
}
