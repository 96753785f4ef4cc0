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
#include <QtGui/QColor>

#include <initializer_list>
#include <tuple>
#include <type_traits>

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

// Fields of other kinds, in Qt's own stream form: qint32 (and enums with
// qint32 underneath), QColor (11 bytes: colour model, alpha, red, green, blue, pad,
// kept exactly as read, colour model included), and float (the stream's floating-point
// precision, which no record changes: an 8-byte double, read back into the
// float).
template <class Field>
void WriteField(QDataStream& stream, const Field& field)
{
    if constexpr (std::is_enum<Field>::value)
    {
        static_assert(sizeof(Field) == sizeof(qint32), "a stored enum is a qint32");
        stream << qint32(field);
    }
    else
    {
        static_assert(std::is_same<Field, qint32>::value || std::is_same<Field, float>::value ||
                          std::is_same<Field, QColor>::value,
                      "a field of a parameter record");
        stream << field;
    }
}

template <class Field>
void ReadField(QDataStream& stream, Field& field)
{
    if constexpr (std::is_enum<Field>::value)
    {
        qint32 value = qint32(field);
        stream >> value;
        field = Field(value);
    }
    else
    {
        stream >> field;
    }
}

// What tells one record's stream form apart besides its fields: its tag, an
// older, shorter tag that the reader also accepts, followed by the same
// fields (null for most records), the source path of its log lines and its two
// log texts.
struct RecordForm
{
    const char* tag;
    const char* olderTag;
    const char* logPath;
    const char* readError;
    const char* writeError;
};

// Consumes the older tag's length of bytes; when they are not the older tag,
// the rest of the tag's length, and compares the whole with the tag.
inline bool ReadEitherTag(QDataStream& stream, const QByteArray& tag, const QByteArray& olderTag)
{
    QByteArray bytes(olderTag.size(), '\0');
    const int first = stream.readRawData(bytes.data(), bytes.size());
    if (first == olderTag.size() && QString::fromUtf8(bytes) == QString::fromLatin1(olderTag))
        return true;
    QByteArray rest(tag.size() - olderTag.size(), '\0');
    const int second = stream.readRawData(rest.data(), rest.size());
    if (first != olderTag.size() || second != rest.size())
        return false;
    return QString::fromUtf8(bytes + rest) == QString::fromLatin1(tag);
}

// The tag, then, only when it went out whole, the fields in order. True when
// the tag was written whole and the stream is still Ok.
template <class... Fields>
bool WriteRecord(QDataStream& stream, const RecordForm& form, const std::tuple<Fields&...>& fields)
{
    if (!WriteTag(stream, QByteArray(form.tag)))
        return false;
    std::apply([&stream](const Fields&... field) { (WriteField(stream, field), ...); }, fields);
    return IsOk(stream);
}

// The tag (or the older one), then, only when it is this record's, the fields
// in order straight into the record. A refused tag reads no field; a short
// stream may leave some fields read.
template <class... Fields>
bool ReadRecord(QDataStream& stream, const RecordForm& form, const std::tuple<Fields&...>& fields)
{
    const bool tagged = form.olderTag ? ReadEitherTag(stream, QByteArray(form.tag), QByteArray(form.olderTag))
                                      : ReadTag(stream, QByteArray(form.tag));
    if (!tagged)
        return false;
    std::apply([&stream](Fields&... field) { (ReadField(stream, field), ...); }, fields);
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
