#pragma once
// What the stored option and settings records share: a stream with a pinned
// version and big-endian byte order, and the tag every record begins with.

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QStringList>

namespace VNRecordStream
{
// The stored records' integers, doubles, strings and rectangles have one form
// in every stream version since Qt 4.6; the version is pinned so that a later
// Qt default cannot change them.
constexpr QDataStream::Version Version = QDataStream::Qt_5_15;

// Sets the pinned version and big-endian byte order.
void Prepare(QDataStream& stream);

// Reads the tag and answers its index in `accepted` (compared case-sensitively),
// or -1 after writing "Wrong data to restore file options." naming `source`.
int ReadOptionTag(QDataStream& stream, const QStringList& accepted, const char* source);
} // namespace VNRecordStream
