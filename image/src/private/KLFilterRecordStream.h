#pragma once
// The stream form that every filter parameter record shares: a raw ASCII tag
// (no length, no terminator), then the fields with QDataStream's operators,
// under the stream's own settings. The tag's bytes stay consumed whether or
// not they match.

#include "KLLog.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>

#include <cstring>

namespace KLFilterRecordStream
{
// True when all of the tag's characters were written.
inline bool WriteTag(QDataStream& stream, const char* tag)
{
    const int length = int(std::strlen(tag));
    return stream.writeRawData(tag, length) == length;
}

// Reads the tag's length of bytes into bytes; true when that many were read.
inline bool ReadTagBytes(QDataStream& stream, int length, char* bytes)
{
    return stream.readRawData(bytes, length) == length;
}

inline bool TagIs(const char* bytes, const char* tag)
{
    return std::memcmp(bytes, tag, std::strlen(tag)) == 0;
}

// Reads and checks one tag of at most 32 characters.
inline bool ReadTag(QDataStream& stream, const char* tag)
{
    char bytes[32];
    const int length = int(std::strlen(tag));
    return ReadTagBytes(stream, length, bytes) && TagIs(bytes, tag);
}

inline bool IsOk(const QDataStream& stream) { return stream.status() == QDataStream::Ok; }

// A 32-bit integer read into an enum.
template <class Enum>
void ReadEnum(QDataStream& stream, Enum& field)
{
    qint32 value = 0;
    stream >> value;
    field = Enum(value);
}

inline void ReadFlag(QDataStream& stream, bool& field)
{
    qint32 value = 0;
    stream >> value;
    field = value != 0;
}

inline void WriteFlag(QDataStream& stream, bool field) { stream << qint32(field ? 1 : 0); }

template <class Record>
QDataStream& Write(QDataStream& stream, const Record& record, const char* message)
{
    if (!record.Write(stream))
        KL_LOG_ERROR("src/KLFilterProcessing", QString::fromLatin1(message));
    return stream;
}

// A record that fails to read becomes the default record.
template <class Record>
QDataStream& Read(QDataStream& stream, Record& record, const char* message)
{
    if (!record.Read(stream))
    {
        KL_LOG_ERROR("src/KLFilterProcessing", QString::fromLatin1(message));
        record = Record();
    }
    return stream;
}
} // namespace KLFilterRecordStream
