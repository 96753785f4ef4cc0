#pragma once
// Lays out the fields of one record little-endian, one after another, through
// a byte buffer. A record puts its fields in file order and then either
// writes the bytes with one call or takes the CRC-32 of what it put.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

class QIODevice;

class VNInternalFieldWriter
{
public:
    VNInternalFieldWriter& Put(quint8 value);
    VNInternalFieldWriter& Put(quint16 value);
    VNInternalFieldWriter& Put(qint32 value);
    VNInternalFieldWriter& Put(quint32 value);
    VNInternalFieldWriter& Put(quint64 value);
    VNInternalFieldWriter& Put(double value);
    // The u32 byte count, then the bytes.
    VNInternalFieldWriter& PutString(const QByteArray& bytes);

    // CRC-32 of the bytes put so far, started from 0.
    quint32 CRC() const;
    // Writes the bytes put so far; false when the device takes fewer.
    bool WriteTo(QIODevice* device) const;

private:
    QByteArray m_bytes;
};
