/*
 * Reads and writes the fixed-size record that tells where the rest of the file lies. Read tests
 * the announced size before it touches the device, then the version, and only then takes the
 * remaining fields. CalculateCRC is not overridden here, so the CRC covers each field that
 * PutFields emits, and a change to one calls for UpdateCRC before Write.
 */
#include "VNInternalFileHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

namespace
{
// 2 bytes of version, ten 8-byte sizes and offsets, three 4-byte values, the 8-byte records offset
// and the 4-byte CRC: 2 + 80 + 12 + 8 + 4.
constexpr quint64 FileHeaderRecordSize = 106;
constexpr quint16 FileHeaderVersion = 1;
} // namespace

VNInternalFileHeader::VNInternalFileHeader()
    : VNInternalRecord("file")
{
}

bool VNInternalFileHeader::Read(QIODevice* device, quint64 announcedSize)
{
    if (announcedSize != FileHeaderRecordSize)
        return false;
    VNInternalFieldReader in(device);
    if (!in.Read(m_version))
        return FinishRead(false);
    // Leaves before the other fields are read, so they keep their earlier values while m_version
    // holds the refused number.
    if (m_version != FileHeaderVersion)
        return false;
    return FinishRead(in.Read(m_iccSize) && in.Read(m_iccOffset) && in.Read(m_exifSize) && in.Read(m_exifOffset)
                      && in.Read(m_iptcSize) && in.Read(m_iptcOffset) && in.Read(m_thumbnailSize)
                      && in.Read(m_thumbnailOffset) && in.Read(m_styleSize) && in.Read(m_styleOffset)
                      && in.Read(m_width) && in.Read(m_height) && in.Read(m_resolution) && in.Read(m_recordsOffset)
                      && in.Read(m_crc));
}

quint64 VNInternalFileHeader::GetSize() const
{
    return FileHeaderRecordSize;
}

void VNInternalFileHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_version)
        .Put(m_iccSize)
        .Put(m_iccOffset)
        .Put(m_exifSize)
        .Put(m_exifOffset)
        .Put(m_iptcSize)
        .Put(m_iptcOffset)
        .Put(m_thumbnailSize)
        .Put(m_thumbnailOffset)
        .Put(m_styleSize)
        .Put(m_styleOffset)
        .Put(m_width)
        .Put(m_height)
        .Put(m_resolution)
        .Put(m_recordsOffset);
}
