/*
 * Appends expected values to one growing byte array, low byte first; the fixed-width writers go
 * through Little, and calls chain.
 */
#include "VarnxTestBytes.h"

#include <zlib.h>

#include <cstring>

VarnxTestPacker& VarnxTestPacker::F64(double value)
{
    quint64 bits = 0;
    // Copies the bit pattern; a cast would convert the number.
    std::memcpy(&bits, &value, sizeof bits);
    return Little(bits, 8);
}

VarnxTestPacker& VarnxTestPacker::Str(const QByteArray& bytes)
{
    U32(quint32(bytes.size()));
    return Raw(bytes);
}

VarnxTestPacker& VarnxTestPacker::Raw(const QByteArray& bytes)
{
    m_bytes.append(bytes);
    return *this;
}

VarnxTestPacker& VarnxTestPacker::Crc(int from, int to)
{
    // The CRC is computed before U32 appends it.
    return U32(VarnxTestCRC(m_bytes, from, to));
}

VarnxTestPacker& VarnxTestPacker::Little(quint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        m_bytes.append(char((value >> (8 * i)) & 0xFF));
    return *this;
}

quint32 VarnxTestCRC(const QByteArray& bytes, int from, int to)
{
    const uLong start = crc32(0L, Z_NULL, 0);
    return quint32(crc32(start, reinterpret_cast<const Bytef*>(bytes.constData() + from), uInt(to - from)));
}
