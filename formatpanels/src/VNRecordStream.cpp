/*
 * Fixes the binary format of the settings records and identifies a record by its leading tag.
 */
#include "VNRecordStream.h"

#include "KLLog.h"

void VNRecordStream::Prepare(QDataStream& stream)
{
    stream.setVersion(Version);
    stream.setByteOrder(QDataStream::BigEndian);
}

int VNRecordStream::ReadOptionTag(QDataStream& stream, const QStringList& accepted, const char* source)
{
    QString tag;
    stream >> tag;
    // A failed read gives -1 without searching the list.
    const int index = stream.status() == QDataStream::Ok ? accepted.indexOf(tag) : -1;
    if (index < 0)
        KL_LOG_ERROR(source, QStringLiteral("Wrong data to restore file options."));
    return index;
}
