#pragma once
// Reads the little-endian fields of one record from a device, field after
// field, through a byte buffer. A field is assigned only when it was read
// whole, so the fields read before a failure keep their values and the field
// that failed keeps its old one. Records chain the calls with && and log once.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class QIODevice;

class VNInternalFieldReader
{
public:
    explicit VNInternalFieldReader(QIODevice* device);

    bool Read(quint8& value);
    bool Read(quint16& value);
    bool Read(qint32& value);
    bool Read(quint32& value);
    bool Read(quint64& value);
    bool Read(double& value);

    // A u32 byte count, refused when it is not below limit.
    bool ReadCount(quint32& count, quint32 limit);
    // count bytes; a count beyond the bytes left on the device is refused as
    // a short read before any memory is reserved. A count of 0 gives an
    // empty array and reads nothing.
    bool ReadBytes(QByteArray& bytes, quint32 count);
    // ReadCount then ReadBytes.
    bool ReadString(QByteArray& bytes, quint32 limit);

    // No upper bound of its own for a byte count.
    static constexpr quint32 NoLimit = 0xFFFFFFFFu;

private:
    QIODevice* const m_device;
};
