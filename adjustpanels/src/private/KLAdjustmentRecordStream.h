#pragma once
// What the parameter records of the adjustments share in their stream form:
// a raw ASCII tag naming the record and its version (no length, no
// terminator), read back as exactly the tag's length of bytes and compared
// whole, version included.

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QString>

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
} // namespace KLAdjustmentRecordStream
