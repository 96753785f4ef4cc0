#include "DngTestWriter.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QFile>

#include <vector>

namespace DngTest
{
namespace
{
// One IFD entry; values of up to four bytes sit in the entry, longer ones at
// the offset given by the data block that follows the IFD.
struct DngEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data;
};

QByteArray DngShorts(std::initializer_list<quint16> values)
{
    QByteArray bytes;
    for (quint16 v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    return bytes;
}

QByteArray DngLongs(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}
} // namespace

QByteArray Write(const Mosaic& mosaic)
{
    const quint32 pixelBytes = quint32(mosaic.width) * quint32(mosaic.height) * 2;
    const quint32 pixelOffset = 8;
    QByteArray pixels;
    pixels.reserve(int(pixelBytes));
    for (int y = 0; y < mosaic.height; ++y)
        for (int x = 0; x < mosaic.width; ++x)
        {
            const quint16 value = quint16(256 + (x * 2048) / mosaic.width + (y * 1024) / mosaic.height);
            pixels.append(reinterpret_cast<const char*>(&value), 2);
        }
    const quint16 Short = 3, Long = 4, Byte = 1, Ascii = 2, Rational = 5, SRational = 10;
    const QByteArray identity = DngLongs({10000, 10000, 0, 1, 0, 1, 0, 1, 10000, 10000, 0, 1, 0, 1, 0, 1, 10000, 10000});
    std::vector<DngEntry> entries = {
        {254, Long, 1, DngLongs({0})},
        {256, Long, 1, DngLongs({mosaic.width})},
        {257, Long, 1, DngLongs({mosaic.height})},
        {258, Short, 1, DngShorts({16, 0})},
        {259, Short, 1, DngShorts({1, 0})},
        {262, Short, 1, DngShorts({32803, 0})},
        {271, Ascii, 8, QByteArray("Varnex\0\0", 8)},
        {272, Ascii, 8, QByteArray("Probe 1\0", 8)},
        {273, Long, 1, DngLongs({qint32(pixelOffset)})},
        {274, Short, 1, DngShorts({quint16(mosaic.orientation), 0})},
        {277, Short, 1, DngShorts({1, 0})},
        {278, Long, 1, DngLongs({mosaic.height})},
        {279, Long, 1, DngLongs({qint32(pixelBytes)})},
        {284, Short, 1, DngShorts({1, 0})},
        {33421, Short, 2, DngShorts({2, 2})},
        {33422, Byte, 4, QByteArray("\0\1\1\2", 4)},
        {50706, Byte, 4, QByteArray("\1\4\0\0", 4)},
        {50708, Ascii, 16, QByteArray("Varnex Probe 1\0\0", 16)},
        {50717, Long, 1, DngLongs({4095})},
        {50721, SRational, 9, identity},
        {50728, Rational, 3, DngLongs({1, 2, 1, 1, 1, 2})},
    };
    QByteArray file("II*\0", 4);
    const quint32 ifdOffset = pixelOffset + pixelBytes;
    file.append(DngLongs({qint32(ifdOffset)}));
    file.append(pixels);
    // The IFD: count, entries, next offset 0, then the long values.
    quint32 dataOffset = ifdOffset + 2 + quint32(entries.size()) * 12 + 4;
    QByteArray ifd = DngShorts({quint16(entries.size())});
    QByteArray data;
    for (const DngEntry& entry : entries)
    {
        ifd.append(DngShorts({entry.tag, entry.type}));
        ifd.append(DngLongs({qint32(entry.count)}));
        if (entry.data.size() <= 4)
            ifd.append(entry.data.leftJustified(4, '\0'));
        else
        {
            ifd.append(DngLongs({qint32(dataOffset + quint32(data.size()))}));
            data.append(entry.data);
            if (data.size() % 2)
                data.append('\0');
        }
    }
    ifd.append(DngLongs({0}));
    file.append(ifd);
    file.append(data);
    return file;
}

bool WriteFile(const Mosaic& mosaic, const QString& path)
{
    QFile file(path);
    const QByteArray bytes = Write(mosaic);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace DngTest
