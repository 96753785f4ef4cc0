#pragma once
// The stream form that every filter parameter record shares: a raw ASCII tag
// (no length, no terminator), then the fields with QDataStream's operators,
// under the stream's own settings. The tag's bytes stay consumed whether or
// not they match.

#include "KLLog.h"

#include <QtCore/QDataStream>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <climits>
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

// Marks the stream as holding a damaged record, so that the reader of a
// document, a styles file or a batch refuses it as a whole.
inline void Refuse(QDataStream& stream) { stream.setStatus(QDataStream::ReadCorruptData); }

// A colour in QDataStream's form: the colour model byte, the alpha, three
// components and a fifth value (padding, or black for CMYK). The jobs turn
// the colour into RGB, so a model outside QColor::Spec, a hue beyond a full
// turn (other than the achromatic mark) or a non-finite half-float of an
// extended RGB colour refuses the record.
inline void ReadColor(QDataStream& stream, QColor& color)
{
    qint8 spec = 0;
    quint16 values[5] = {};
    stream >> spec;
    for (quint16& value : values)
        stream >> value;
    if (!IsOk(stream))
        return;
    const auto hueOk = [](quint16 hue) { return hue <= 36000 || hue == USHRT_MAX; };
    // A half float is NaN or infinite when all its exponent bits are set.
    const auto halfFinite = [](quint16 bits) { return (bits & 0x7c00) != 0x7c00; };
    switch (spec)
    {
    case QColor::Invalid:
    case QColor::Rgb:
    case QColor::Cmyk:
        break;
    case QColor::Hsv:
    case QColor::Hsl:
        if (!hueOk(values[1]))
            return Refuse(stream);
        break;
    case QColor::ExtendedRgb:
        for (int i = 0; i < 4; ++i)
            if (!halfFinite(values[i]))
                return Refuse(stream);
        break;
    default:
        return Refuse(stream);
    }
    // The checked bytes go through QColor's own operator, so the colour is
    // exactly what the stream held.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(stream.version());
    out.setByteOrder(stream.byteOrder());
    out << spec;
    for (quint16 value : values)
        out << value;
    QDataStream in(bytes);
    in.setVersion(stream.version());
    in.setByteOrder(stream.byteOrder());
    in >> color;
}

// A 32-bit integer read into an enum whose values run from 0 to last; any
// other value refuses the record.
template <class Enum>
void ReadEnum(QDataStream& stream, Enum& field, Enum last)
{
    qint32 value = 0;
    stream >> value;
    if (value < 0 || value > qint32(last))
        return Refuse(stream);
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
