#pragma once
// Lays out expected record bytes by hand, little-endian, independently of the
// codecs; CRCs come from zlib's crc32 over the covered bytes.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class VarnxTestPacker
{
public:
    VarnxTestPacker& U8(quint8 value) { return Little(value, 1); }
    VarnxTestPacker& U16(quint16 value) { return Little(value, 2); }
    VarnxTestPacker& I32(qint32 value) { return Little(quint32(value), 4); }
    VarnxTestPacker& U32(quint32 value) { return Little(value, 4); }
    VarnxTestPacker& U64(quint64 value) { return Little(value, 8); }
    VarnxTestPacker& F64(double value);
    // A u32 byte count, then the bytes.
    VarnxTestPacker& Str(const QByteArray& bytes);
    VarnxTestPacker& Raw(const QByteArray& bytes);
    // The zlib CRC-32 of the bytes [from, to) packed so far, as a u32.
    VarnxTestPacker& Crc(int from, int to);

    int Size() const { return m_bytes.size(); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    VarnxTestPacker& Little(quint64 value, int width);

    QByteArray m_bytes;
};

// zlib's crc32 of a byte range.
quint32 VarnxTestCRC(const QByteArray& bytes, int from, int to);
