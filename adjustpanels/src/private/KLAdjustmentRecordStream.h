#pragma once
// What the parameter records of the adjustments share in their stream form:
// a raw ASCII tag naming the record and its version (no length, no
// terminator), read back as exactly the tag's length of bytes and compared
// whole, version included; for most records the tag is followed by a row of
// qint32 fields in the stream's byte order. A record that cannot be read is
// logged and replaced by its defaults; one that cannot be written is logged.

#include "KLLog.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QString>

#include <initializer_list>

namespace KLAdjustmentRecordStream
{
// True when all of the tag's bytes were written.
inline bool WriteTag(QDataStream& stream, const QByteArray& tag)
{
    return stream.writeRawData(tag.constData(), tag.size()) == tag.size();
}

// Consumes the tag's length of bytes (as many as there are); true when they
// all arrived and, read as UTF-8, are the tag's text.
inline bool ReadTag(QDataStream& stream, const QByteArray& tag)
{
    QByteArray bytes(tag.size(), '\0');
    if (stream.readRawData(bytes.data(), bytes.size()) != bytes.size())
        return false;
    return QString::fromUtf8(bytes) == QString::fromLatin1(tag);
}

inline bool IsOk(const QDataStream& stream)
{
    return stream.status() == QDataStream::Ok;
}

// The tag, then, only when it went out whole, each field as a qint32. True
// when the tag was written whole and the stream is still Ok.
inline bool WriteTaggedInts(QDataStream& stream, const QByteArray& tag, std::initializer_list<qint32> fields)
{
    if (!WriteTag(stream, tag))
        return false;
    for (qint32 field : fields)
        stream << field;
    return IsOk(stream);
}

// The tag, then, only when it is this record's, one qint32 into each field in
// order. True when the tag matched and every field arrived; a refused tag
// reads no field, a short stream may leave some fields read.
inline bool ReadTaggedInts(QDataStream& stream, const QByteArray& tag, std::initializer_list<qint32*> fields)
{
    if (!ReadTag(stream, tag))
        return false;
    for (qint32* field : fields)
        stream >> *field;
    return IsOk(stream);
}

// The body of a record's operator>>: Read, and on failure the log line with
// the record's own text and the defaults.
template <class Record>
QDataStream& ReadOrDefaults(QDataStream& stream, Record& record, const char* logPath, const char* readError)
{
    if (!record.Read(stream))
    {
        KL_LOG_ERROR(logPath, QString::fromLatin1(readError));
        record = Record();
    }
    return stream;
}

// The body of a record's operator<<: Write, and on failure the log line.
template <class Record>
QDataStream& WriteOrLog(QDataStream& stream, const Record& record, const char* logPath, const char* writeError)
{
    if (!record.Write(stream))
        KL_LOG_ERROR(logPath, QString::fromLatin1(writeError));
    return stream;
}
} // namespace KLAdjustmentRecordStream
