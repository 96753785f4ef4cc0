/*
 * Turns a map of role numbers and variants into a byte block and back. Writing leaves the layout
 * to QDataStream's own variant format; reading takes that format apart by hand, so a block can
 * yield integers, doubles and byte arrays but no other type. Both directions call Pin first, as
 * the bytes depend on the stream version.
 */
#include "KLOperationDataStream.h"

#include <QtCore/QMetaType>

namespace
{
// A role (4 bytes), then a variant's type (4 bytes) and null flag (1 byte),
// and at least 4 bytes of value.
constexpr qint64 OperationSessionEntryMinimum = 13;

bool ReadOperationSessionValue(QDataStream& stream, QVariant& value)
{
    quint32 type = 0;
    qint8 isNull = 0;
    stream >> type >> isNull;
    if (stream.status() != QDataStream::Ok)
        return false;
    switch (type)
    {
    case QMetaType::Int:
    {
        qint32 number = 0;
        stream >> number;
        value = QVariant(int(number));
        break;
    }
    case QMetaType::Double:
    {
        double number = 0;
        stream >> number;
        value = QVariant(number);
        break;
    }
    case QMetaType::QByteArray:
    {
        quint32 length = 0;
        stream >> length;
        if (stream.status() != QDataStream::Ok)
            return false;
        // QDataStream writes a null byte array as this length, with no bytes after it.
        if (length == 0xFFFFFFFFu)
        {
            value = QVariant(QByteArray());
            break;
        }
        // Checked before the array is allocated, so a damaged length ends in false instead of a
        // huge allocation.
        if (qint64(length) > stream.device()->bytesAvailable())
            return false;
        QByteArray bytes(int(length), Qt::Uninitialized);
        if (stream.readRawData(bytes.data(), int(length)) != int(length))
            return false;
        value = QVariant(bytes);
        break;
    }
    default:
        return false;
    }
    return stream.status() == QDataStream::Ok;
}
} // namespace

void KLOperationDataStream::Pin(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_5_5);
}

QByteArray KLOperationDataStream::WriteSessionData(const QMap<int, QVariant>& values)
{
    QByteArray block;
    QDataStream stream(&block, QIODevice::WriteOnly);
    Pin(stream);
    stream << qint32(values.size());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        stream << qint32(it.key()) << it.value();
    return block;
}

bool KLOperationDataStream::ReadSessionData(const QByteArray& block, SessionEntries& entries)
{
    entries.clear();
    QDataStream stream(block);
    Pin(stream);
    qint32 count = 0;
    stream >> count;
    // A count of 3 needs at least 39 more bytes; a larger claim fails before the loop. The 64-bit
    // product cannot overflow.
    if (stream.status() != QDataStream::Ok || count < 0 ||
        qint64(count) * OperationSessionEntryMinimum > stream.device()->bytesAvailable())
        return false;
    // Entries gather here first, so a failure halfway leaves the caller's list empty.
    SessionEntries read;
    for (qint32 i = 0; i < count; ++i)
    {
        qint32 role = 0;
        stream >> role;
        QVariant value;
        if (stream.status() != QDataStream::Ok || !ReadOperationSessionValue(stream, value))
            return false;
        read.append(qMakePair(int(role), value));
    }
    entries = read;
    return true;
}
