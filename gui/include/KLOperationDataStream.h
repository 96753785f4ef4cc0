#pragma once
// The stream form of the image operations' stored data: parameter records and
// session data blocks are written and read with the Qt 5.5 stream version
// (big-endian, doubles in 8 bytes), whatever the Qt library's default is, so
// that the stored bytes never change with a Qt upgrade.

#include "gui_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QVector>
#include <QtCore/QVariant>

namespace KLOperationDataStream
{
// Sets the pinned version on a stream.
GUI_EXPORT void Pin(QDataStream& stream);

// A parameter record written with its stream operator into a new array.
template <class Record>
QByteArray WriteRecord(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    Pin(stream);
    stream << record;
    return bytes;
}

// A parameter record read with its stream operator (which logs a damaged
// record and gives the defaults).
template <class Record>
Record ReadRecord(const QByteArray& bytes)
{
    Record record;
    QDataStream stream(bytes);
    Pin(stream);
    stream >> record;
    return record;
}

// A session data block: the entry count as qint32, then each role as qint32
// and its value as a QVariant, in ascending role order.
GUI_EXPORT QByteArray WriteSessionData(const QMap<int, QVariant>& values);
// False, with nothing in values, for a block that is cut, has a negative
// count or more entries than its bytes can hold, a length beyond the data, or
// a value other than an int, a double or a byte array. Reads no more than the
// data holds.
// The entries in the order of the block.
using SessionEntries = QVector<QPair<int, QVariant>>;
GUI_EXPORT bool ReadSessionData(const QByteArray& block, SessionEntries& entries);
} // namespace KLOperationDataStream
