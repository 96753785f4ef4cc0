#include "KeloStreamForms.h"

#include "KLImage"
#include "KLPackedTiledImage.h"
#include "KLParallelFor.h"
#include "KLPathElementStream.h"
#include "KeloReadAhead.h"
#include "KeloReaderWriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using KeloTiledImage = KLImage<KLRGBA32i, 128, 128>;

// Tiles compressed together before they are written: enough to keep every
// pool thread busy, few enough that their compressed bytes stay small.
constexpr int kKeloTilesPerBatch = 64;
// QDataStream's length of a null QByteArray.
constexpr quint32 kNullByteArrayLength = 0xffffffffu;

void KeloMarkCorrupt(QDataStream& stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
}

// Compressing a tile takes far longer than writing its bytes, and each tile
// is packed on its own: the tiles go in batches, each batch packed on the
// pool and then written in the grid's order on the calling thread, so the
// bytes are those of one tile after the other while only one batch is held at
// a time. pack and write take the tile's index in the grid and its place in
// the batch; the batches stop once the stream fails, or once stopped answers
// true: the tiles of the batch not yet begun are then left unpacked and the
// stream fails.
template <class Pack, class Write>
void KeloTileBatches(QDataStream& stream, int count, const Pack& pack, const Write& write,
                     const std::function<bool()>& stopped)
{
    const auto stop = [&stopped] { return stopped && stopped(); };
    for (int first = 0; first < count && stream.status() == QDataStream::Ok; first += kKeloTilesPerBatch)
    {
        const int batch = std::min(kKeloTilesPerBatch, count - first);
        KLParallelFor(batch, [&](int i) {
            if (!stop())
                pack(quint32(first + i), size_t(i));
        });
        if (stop())
            return stream.setStatus(QDataStream::WriteFailed);
        for (int i = 0; i < batch && stream.status() == QDataStream::Ok; ++i)
            write(size_t(i));
    }
}

// Reads a tiled image record: its size into width and height, then the
// count of its grid's tiles to begin (once the size is checked), then each
// tile's length word to tile, which takes the bytes that follow (or none for
// a null array) and answers whether they were there. True once every tile
// was taken; otherwise the stream has failed.
template <class Begin, class Tile>
bool KeloTileRecords(QDataStream& stream, qint32& width, qint32& height, const Begin& begin, const Tile& tile)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    stream >> width >> height;
    if (stream.status() != QDataStream::Ok)
        return false;
    const quint64 count = KLPackedTiledImage::TileCount(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    if (width < 0 || height < 0 || count > KeloTiledImage::MaxTiles)
    {
        KeloMarkCorrupt(stream);
        return false;
    }
    begin(count);
    for (quint64 i = 0; i < count; ++i)
    {
        // A QByteArray item: its length, then its bytes.
        quint32 length = 0;
        stream >> length;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (length != kNullByteArrayLength && length > KLPackedTiledImage::MaxPackedTileBytes)
        {
            KeloMarkCorrupt(stream);
            return false;
        }
        if (!tile(length))
        {
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
    }
    return true;
}

// Reads a tiled image record into image, its tiles taken from the pieces
// without a copy of their own and uncompressed meanwhile with unpack; false,
// image unchanged, when the stream has failed.
bool KeloReadTiles(QDataStream& stream, KeloReadAhead& pieces, bool unpack, KLPackedTiledImage& image)
{
    qint32 width = 0;
    qint32 height = 0;
    using Reading = KLPackedTiledImage::Reading;
    std::unique_ptr<Reading> reading;
    const bool read = KeloTileRecords(
        stream, width, height,
        [&](quint64) { reading = std::make_unique<Reading>(unsigned(width), unsigned(height), unpack); },
        [&](quint32 length) {
            QByteArray tile;
            if (length != kNullByteArrayLength && !pieces.Take(length, tile, reading->Blocks()))
                return false;
            reading->Add(std::move(tile));
            return true;
        });
    if (read)
        image = reading->Finish();
    return read;
}
} // namespace

void KeloStreamForms::WriteImage(QDataStream& stream, const QImage& image)
{
    stream << qint32(image.width()) << qint32(image.height()) << qint32(image.format());
    // The count and the scan lines, as writeBytes puts them, but a null
    // image counts 0 bytes (writeBytes would mark its null pointer).
    const quint32 count = quint32(image.sizeInBytes());
    stream << count;
    if (count != 0)
        stream.writeRawData(reinterpret_cast<const char*>(image.constBits()), int(count));
}

void KeloStreamForms::ReadImage(QDataStream& stream, QImage& image)
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    quint32 count = 0;
    stream >> width >> height >> format >> count;
    if (stream.status() != QDataStream::Ok)
        return;
    if (width < 0 || height < 0 || format < 0 || format >= QImage::NImageFormats)
        return KeloMarkCorrupt(stream);
    QImage result(width, height, static_cast<QImage::Format>(format));
    // A count that does not match the scan lines would shift every later item.
    if (quint64(result.sizeInBytes()) != count)
        return KeloMarkCorrupt(stream);
    if (count != 0 && stream.readRawData(reinterpret_cast<char*>(result.bits()), int(count)) != int(count))
    {
        stream.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    image = result;
}

void KeloStreamForms::WriteTiledImage(QDataStream& stream, const KeloTiledImage& image,
                                      const std::function<bool()>& stopped)
{
    if (stream.status() != QDataStream::Ok)
        return;
    stream << qint32(image.GetWidth()) << qint32(image.GetHeight());
    const quint32 across = image.GetTilesAcross();
    const int count = int(across * image.GetTilesDown());
    std::vector<QByteArray> packed(size_t(std::min(count, kKeloTilesPerBatch)));
    KeloTileBatches(
        stream, count,
        [&](quint32 tile, size_t i) {
            // The tile's access is given back before the slow compression runs.
            QByteArray buffer(KLTileData::Bytes, Qt::Uninitialized);
            {
                KLTileReadLock lock(image.GetTile(tile % across, tile / across)->constData());
                std::memcpy(buffer.data(), lock.Data(), size_t(KLTileData::Bytes));
            }
            packed[i] = qCompress(buffer);
        },
        [&](size_t i) {
            stream << packed[i];
            packed[i] = QByteArray();
        },
        stopped);
}

void KeloStreamForms::ReadTiledImage(QDataStream& stream, KeloReadAhead& pieces, KeloTiledImage& image)
{
    // The tiles are uncompressed while the next ones are read; a damaged
    // one leaves the image packed, and its Pixels logs the damage.
    KLPackedTiledImage packed;
    if (KeloReadTiles(stream, pieces, true, packed) && !packed.Pixels(image))
        KeloMarkCorrupt(stream);
}

void KeloStreamForms::ReadPackedTiledImage(QDataStream& stream, KeloReadAhead& pieces, KLPackedTiledImage& image)
{
    KeloReadTiles(stream, pieces, false, image);
}

void KeloStreamForms::SkipTiledImage(QDataStream& stream, KeloReadAhead& pieces)
{
    qint32 width = 0;
    qint32 height = 0;
    KeloTileRecords(stream, width, height, [](quint64) {},
                    [&](quint32 length) { return length == kNullByteArrayLength || pieces.Skip(length); });
}

void KeloStreamForms::ReadPathElements(QDataStream& stream, KLPathNodes& nodes)
{
    quint32 count = 0;
    stream >> count;
    KLPathNodes result;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
    {
        KLPathElement element;
        stream >> element;
        if (stream.status() != QDataStream::Ok)
            return;
        result.append(element);
        if (stream.atEnd())
            break;
    }
    if (stream.status() == QDataStream::Ok)
        nodes = result;
}

void KeloStreamForms::ReadSubpaths(QDataStream& stream, KLPath& path)
{
    quint32 count = 0;
    stream >> count;
    KLPath result;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i)
    {
        KLPathNodes nodes;
        qint32 operation = 0;
        ReadPathElements(stream, nodes);
        stream >> operation;
        if (stream.status() != QDataStream::Ok)
            return;
        result.append(qMakePair(nodes, int(operation)));
    }
    if (stream.status() == QDataStream::Ok)
        path = result;
}

template <class Value>
void KeloStreamForms::WriteWrapped(QDataStream& stream, const Value& value)
{
    QByteArray bytes;
    {
        QDataStream inner(&bytes, QIODevice::WriteOnly);
        inner.setVersion(KeloReaderWriter::StreamVersion);
        inner << value;
    }
    stream << bytes;
}

template <class Value>
void KeloStreamForms::ReadWrapped(QDataStream& stream, Value& value)
{
    QByteArray bytes;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return;
    QDataStream inner(bytes);
    inner.setVersion(KeloReaderWriter::StreamVersion);
    inner >> value;
}

template void KeloStreamForms::WriteWrapped<QBrush>(QDataStream&, const QBrush&);
template void KeloStreamForms::WriteWrapped<QFont>(QDataStream&, const QFont&);
template void KeloStreamForms::ReadWrapped<QBrush>(QDataStream&, QBrush&);
template void KeloStreamForms::ReadWrapped<QFont>(QDataStream&, QFont&);
