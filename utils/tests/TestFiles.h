#pragma once
// The file contents the file tests write and compare against.

#include <QtCore/QByteArray>

// Bytes offset .. offset + size of a pattern different in every byte of a
// 64 KB slot and from slot to slot.
inline QByteArray Pattern(qint64 offset, qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
    {
        const qint64 p = offset + i;
        bytes[int(i)] = char((p + (p >> 16) * 37) & 0xFF);
    }
    return bytes;
}
