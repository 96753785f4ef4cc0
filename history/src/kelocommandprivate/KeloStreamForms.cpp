#include "KeloStreamForms.h"

#include "KLImage"
#include "KLParallelFor.h"
#include "KLPathElementStream.h"
#include "KeloReaderWriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using KeloTiledImage = KLImage<KLRGBA32i, 128, 128>;

// Tiles compressed together before they are written: enough to keep every
// pool thread busy, few enough that their compressed bytes stay small.
constexpr int kKeloTilesPerBatch = 64;

void KeloMarkCorrupt(QDataStream& stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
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

void KeloStreamForms::WriteTiledImage(QDataStream& stream, const KeloTiledImage& image)
{
    if (stream.status() != QDataStream::Ok)
        return;
    stream << qint32(image.GetWidth()) << qint32(image.GetHeight());
    // Compressing a tile takes far longer than writing it, and each tile
    // compresses on its own: a batch of tiles is compressed on the pool and
    // then written in the grid's order, so the bytes are those of one tile
    // after the other while only one batch of results is held at a time.
    const quint32 across = image.GetTilesAcross();
    const int count = int(across * image.GetTilesDown());
    std::vector<QByteArray> packed(size_t(std::min(count, kKeloTilesPerBatch)));
    for (int first = 0; first < count && stream.status() == QDataStream::Ok; first += kKeloTilesPerBatch)
    {
        const int batch = std::min(kKeloTilesPerBatch, count - first);
        KLParallelFor(batch, [&](int i) {
            const quint32 tile = quint32(first + i);
            // The tile's access is given back before the slow compression runs.
            QByteArray buffer(KLTileData::Bytes, Qt::Uninitialized);
            {
                KLTileReadLock lock(image.GetTile(tile % across, tile / across)->constData());
                std::memcpy(buffer.data(), lock.Data(), size_t(KLTileData::Bytes));
            }
            packed[size_t(i)] = qCompress(buffer);
        });
        for (int i = 0; i < batch && stream.status() == QDataStream::Ok; ++i)
        {
            stream << packed[size_t(i)];
            packed[size_t(i)] = QByteArray();
        }
    }
}

void KeloStreamForms::ReadTiledImage(QDataStream& stream, KeloTiledImage& image)
{
    if (stream.status() != QDataStream::Ok)
        return;
    qint32 width = 0;
    qint32 height = 0;
    stream >> width >> height;
    if (stream.status() != QDataStream::Ok)
        return;
    if (width < 0 || height < 0)
        return KeloMarkCorrupt(stream);
    // Built aside and handed over whole, so a broken file never leaves a
    // partly read image behind.
    KeloTiledImage result{unsigned(width), unsigned(height)};
    for (quint32 ty = 0; ty < result.GetTilesDown(); ++ty)
    {
        for (quint32 tx = 0; tx < result.GetTilesAcross(); ++tx)
        {
            QByteArray packed;
            stream >> packed;
            if (stream.status() != QDataStream::Ok)
                return;
            const QByteArray tile = qUncompress(packed);
            if (tile.size() != KLTileData::Bytes)
                return KeloMarkCorrupt(stream);
            // A tile of its own, not shared with the fill tiles of the new image.
            KeloTiledImage::Tile& slot = *result.GetTile(tx, ty);
            slot = KeloTiledImage::Tile(new KLTileData);
            KLTileWriteLock lock(slot.data());
            std::memcpy(lock.Data(), tile.constData(), size_t(KLTileData::Bytes));
        }
    }
    image = result;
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
