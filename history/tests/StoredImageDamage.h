#pragma once
// Damage put into the record of data that starts with the images before and
// after a change, as the paint and raster change data write them: the second
// image's record starts where the first one's ends, and a record's first
// tile follows its size as a length word and the compressed bytes.

#include "HistoryFixture.h"
#include "KeloReaderWriter.h"
#include "KeloSerializeData.h"
#include "KeloStreamForms.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>

// The one undo data file below base, when it is large enough to be read back
// on a worker; empty otherwise.
inline QString LargeUndoFile(const QString& base)
{
    const QStringList files = HistoryFixture::UndoFiles(base);
    if (files.size() != 1
        || QFileInfo(files.first()).size() < KeloCommandDataSerializer::WorkObject::SerializeData::LargeFileBytes)
        return QString();
    return files.first();
}

// The record of image as the undo data file holds it.
inline QByteArray StoredImageRecord(const HistoryFixture::Image& image)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream.setVersion(KeloReaderWriter::StreamVersion);
    KeloStreamForms::WriteTiledImage(stream, image);
    return record;
}

// Where the first tile's compressed bytes of image (0 the one before the
// change, 1 the one after) start, first being the record of the image before.
inline int StoredTileAt(const QByteArray& first, int image)
{
    return (image == 0 ? 0 : first.size()) + 12;
}

// Damages the first tile of image in the undo data file at path: its length
// word set past what a tile can pack to, or else its compressed bytes.
inline bool DamageStoredImage(const QString& path, const QByteArray& first, int image, bool length)
{
    QFile file(path);
    const int tile = StoredTileAt(first, image);
    const int at = length ? tile - 4 : tile + 8;
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at))
        return false;
    QByteArray bytes = file.read(length ? 4 : 192);
    if (length)
        bytes = QByteArray("\x7f\xff\xff\x00", 4);
    else
        for (char& byte : bytes)
            byte = char(byte ^ 0x5a);
    return file.seek(at) && file.write(bytes) == bytes.size();
}
