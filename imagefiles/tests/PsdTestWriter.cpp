/*
 * Builds layered PSD or PSB files in memory. Each picture is split into rows per channel, the rows
 * are encoded by PackBits or by prediction and deflate, and numbers are written with the high byte
 * first. Layered gathers the layer records and the channel data in two buffers, since every record
 * must stand before the first channel's data, then joins them behind the file header and ends with
 * the merged picture. MagickLayered takes the other way and lets ImageMagick encode the image
 * list.
 */
#include "PsdTestWriter.h"

#include "ImageFilesTestSupport.h"

#include <Magick++.h>

#include <zlib.h>

#include <list>

namespace PsdTest
{
namespace
{
// Writes the low width bytes of value, high byte first, so 0x0102 at width 2 gives 01 02. Negative
// numbers must be cast to the unsigned type of that width first.
void PsdPut(QByteArray& out, quint64 value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

// PackBits: runs of three or more equal bytes as repeats, the rest as
// literals, at most 128 bytes a packet.
QByteArray PsdPackBits(const QByteArray& row)
{
    QByteArray out;
    int at = 0;
    while (at < row.size())
    {
        int run = 1;
        while (at + run < row.size() && run < 128 && row[at + run] == row[at])
            ++run;
        // A run of two stays in the literals, where it costs no more than a repeat packet would.
        if (run >= 3)
        {
            // The header byte for a repeat is 257 minus the run: 3 gives 254 and the longest run,
            // 128, gives 129. Both lie above the literal headers, which end at 127.
            out.append(char(257 - run));
            out.append(row[at]);
            at += run;
            continue;
        }
        int literal = 0;
        // A literal ends just before three equal bytes, so that the next round can pack them as a
        // repeat. The row A A A B C becomes 254 A, then 1 B C.
        while (at + literal < row.size() && literal < 128 &&
               !(at + literal + 2 < row.size() && row[at + literal] == row[at + literal + 1] &&
                 row[at + literal] == row[at + literal + 2]))
            ++literal;
        literal = qMax(literal, 1);
        out.append(char(literal - 1));
        out.append(row.mid(at, literal));
        at += literal;
    }
    return out;
}

// The rows of one channel of a picture: 0 red, 1 green, 2 blue, -1 alpha.
QList<QByteArray> PsdRows(const QImage& picture, int channel)
{
    QList<QByteArray> rows;
    for (int y = 0; y < picture.height(); ++y)
    {
        QByteArray row;
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            const int value = channel == 0   ? qRed(pixel)
                              : channel == 1 ? qGreen(pixel)
                              : channel == 2 ? qBlue(pixel)
                                             : qAlpha(pixel);
            row.append(char(value));
        }
        rows.append(row);
    }
    return rows;
}

// Byte counts of the packed rows, then the rows, after the compression.
QByteArray PsdPacked(const QList<QList<QByteArray>>& channels, int countWidth)
{
    // The counts of all channels stand together before any data, so both are collected apart. A
    // layer channel is packed alone, the merged picture with its three channels under one
    // compression field.
    QByteArray counts, data;
    for (const QList<QByteArray>& rows : channels)
        for (const QByteArray& row : rows)
        {
            const QByteArray packed = PsdPackBits(row);
            PsdPut(counts, quint64(packed.size()), countWidth);
            data.append(packed);
        }
    QByteArray out;
    PsdPut(out, 1, 2);
    return out + counts + data;
}

// Each byte becomes its difference to the left neighbour modulo 256, and each row starts again
// from 0: the row 10, 12, 9 is stored as 10, 2, 253.
QByteArray PsdZipPredicted(const QList<QByteArray>& rows)
{
    QByteArray deltas;
    for (const QByteArray& row : rows)
        for (int x = 0; x < row.size(); ++x)
            deltas.append(char(quint8(row[x]) - quint8(x > 0 ? row[x - 1] : 0)));
    // size goes in as the room for the worst case and comes back from compress as the length used,
    // to which the buffer is then cut.
    uLongf size = compressBound(uLong(deltas.size()));
    QByteArray deflated(int(size), '\0');
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(deltas.constData()),
             uLong(deltas.size()));
    deflated.truncate(int(size));
    QByteArray out;
    PsdPut(out, 3, 2);
    return out + deflated;
}
} // namespace

File Layered(const QImage& merged, const QList<Layer>& layers, Packing packing, bool psb)
{
    const int lengthWidth = psb ? 8 : 4;
    const int countWidth = psb ? 4 : 2;
    // records starts with the layer count; channelData grows in the same layer and channel order
    // as the records, because a reader finds each channel only by adding up the lengths.
    QByteArray records, channelData;
    PsdPut(records, quint64(layers.size()), 2);
    for (int index = 0; index < layers.size(); ++index)
    {
        const Layer& layer = layers[index];
        const QRect rect(layer.offset, layer.pixels.size());
        PsdPut(records, quint32(rect.top()), 4);
        PsdPut(records, quint32(rect.left()), 4);
        // QRect's bottom and right are the last pixels inside, while the record wants the edges
        // just past them. A 10 by 4 layer at (3, 5) gives top 5, left 3, bottom 9, right 13.
        PsdPut(records, quint32(rect.bottom() + 1), 4);
        PsdPut(records, quint32(rect.right() + 1), 4);
        PsdPut(records, 4, 2);
        for (int channel : {-1, 0, 1, 2})
        {
            const QList<QByteArray> rows = PsdRows(layer.pixels, channel);
            const QByteArray data = packing == Packing::Rle ? PsdPacked({rows}, countWidth) : PsdZipPredicted(rows);
            PsdPut(records, quint16(qint16(channel)), 2);
            // The length includes the two compression bytes at the front of data.
            PsdPut(records, quint64(data.size()), lengthWidth);
            channelData.append(data);
        }
        records.append("8BIMnorm");
        records.append(char(255));
        records.append(QByteArray(3, '\0'));
        // No mask, no blending ranges, a name padded to four bytes.
        QByteArray extra;
        PsdPut(extra, 0, 4);
        PsdPut(extra, 0, 4);
        const QByteArray name = "Layer " + QByteArray::number(index + 1);
        extra.append(char(name.size()));
        extra.append(name);
        // The two empty lengths take eight bytes, so padding extra as a whole also pads the name
        // field. "Layer 10" with its length byte brings extra to 17 bytes, padded to 20.
        while (extra.size() % 4 != 0)
            extra.append('\0');
        PsdPut(records, quint64(extra.size()), 4);
        records.append(extra);
    }
    QByteArray info = records + channelData;
    // The pad byte comes after all channel data, so it is counted in the section length but moves
    // no channel.
    if (info.size() % 2 != 0)
        info.append('\0');

    File file;
    QByteArray& out = file.bytes;
    out.append("8BPS");
    PsdPut(out, psb ? 2 : 1, 2);
    out.append(QByteArray(6, '\0'));
    PsdPut(out, 3, 2);
    PsdPut(out, quint32(merged.height()), 4);
    PsdPut(out, quint32(merged.width()), 4);
    PsdPut(out, 8, 2);
    PsdPut(out, 3, 2);
    // No colour mode data, no image resources.
    PsdPut(out, 0, 4);
    PsdPut(out, 0, 4);
    // The layer and mask section: the layer information, then an empty global
    // mask.
    PsdPut(out, quint64(lengthWidth + info.size() + 4), lengthWidth);
    PsdPut(out, quint64(info.size()), lengthWidth);
    // Must be taken here, after both lengths and before info is appended: info begins with the
    // records, so the channel data starts records.size() bytes further on.
    file.channelData = out.size() + records.size();
    out.append(info);
    PsdPut(out, 0, 4);
    // The merged picture is packed with PackBits whatever packing the layers use.
    out.append(PsdPacked({PsdRows(merged, 0), PsdRows(merged, 1), PsdRows(merged, 2)}, countWidth));
    return file;
}

QByteArray MagickLayered(const QImage& merged, const QList<QImage>& layers)
{
    std::list<Magick::Image> list;
    Magick::Image first = ImageFilesTest::ToMagick(merged);
    first.matte(false);
    list.push_back(first);
    for (const QImage& layer : layers)
        list.push_back(ImageFilesTest::ToMagick(layer));
    Magick::Blob blob;
    // A blob has no file name to tell the format, so the images carry it themselves.
    for (Magick::Image& image : list)
        image.magick("PSD");
    Magick::writeImages(list.begin(), list.end(), &blob, true);
    // Copies the bytes, since the blob frees its own on return.
    return QByteArray(static_cast<const char*>(blob.data()), int(blob.length()));
}
} // namespace PsdTest
