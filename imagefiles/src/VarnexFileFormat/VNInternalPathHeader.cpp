/*
 * Stores a path as two counted byte strings, the path data and the name, followed by the trailing
 * size and the CRC. The path data passes through as raw bytes and is not parsed here.
 */
#include "VNInternalPathHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

namespace
{
// Two 4-byte counts, the 8-byte trailing size and the 4-byte CRC: 8 + 8 + 4.
constexpr quint64 PathHeaderFixedSize = 20;
// Readers accept name byte counts below this.
constexpr quint32 PathNameLimit = 1024;
} // namespace

VNInternalPathHeader::VNInternalPathHeader()
    : VNInternalRecord("path")
{
}

bool VNInternalPathHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.ReadString(m_pathData, VNInternalFieldReader::NoLimit) && in.ReadString(m_name, PathNameLimit)
                      && in.Read(m_trailingSize) && in.Read(m_crc));
}

quint32 VNInternalPathHeader::CalculateCRC() const
{
    // A new name or new path data leaves the CRC valid; a new trailing size needs UpdateCRC.
    return VNInternalFieldWriter().Put(m_trailingSize).CRC();
}

quint64 VNInternalPathHeader::GetSize() const
{
    return PathHeaderFixedSize + quint64(m_pathData.size()) + quint64(m_name.size());
}

QString VNInternalPathHeader::GetName() const
{
    return QString::fromUtf8(m_name);
}

void VNInternalPathHeader::SetName(const QString& name)
{
    m_name = name.toUtf8();
}

void VNInternalPathHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.PutString(m_pathData).PutString(m_name).Put(m_trailingSize);
}

bool VNInternalPathHeader::HasReadableStrings() const
{
    // Only the name is tested, because Read takes path data of any length.
    return quint32(m_name.size()) < PathNameLimit;
}
