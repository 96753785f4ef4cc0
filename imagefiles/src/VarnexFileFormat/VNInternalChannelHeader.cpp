/*
 * Converts a channel record between its members and its stored bytes. The fields carry no tags, so
 * Read and PutFields must keep the same order. The name is held as UTF-8, which lets the size and
 * the limit count stored bytes rather than characters.
 */
#include "VNInternalChannelHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

namespace
{
// Two 4-byte coordinates, a 4-byte name count, three 8-byte values and the 4-byte CRC: 8 + 4 + 24
// + 4.
constexpr quint64 ChannelHeaderFixedSize = 40;
// Readers accept name byte counts below this.
constexpr quint32 ChannelNameLimit = 1024;
} // namespace

VNInternalChannelHeader::VNInternalChannelHeader()
    : VNInternalRecord("channel")
{
}

bool VNInternalChannelHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.Read(m_x) && in.Read(m_y) && in.ReadString(m_name, ChannelNameLimit) && in.Read(m_dataSize)
                      && in.Read(m_dataOffset) && in.Read(m_payloadSize) && in.Read(m_crc));
}

quint32 VNInternalChannelHeader::CalculateCRC() const
{
    return VNInternalFieldWriter().Put(m_payloadSize).CRC();
}

quint64 VNInternalChannelHeader::GetSize() const
{
    return ChannelHeaderFixedSize + quint64(m_name.size());
}

QString VNInternalChannelHeader::GetName() const
{
    return QString::fromUtf8(m_name);
}

void VNInternalChannelHeader::SetName(const QString& name)
{
    m_name = name.toUtf8();
}

void VNInternalChannelHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_x).Put(m_y).PutString(m_name).Put(m_dataSize).Put(m_dataOffset).Put(m_payloadSize);
}

bool VNInternalChannelHeader::HasReadableStrings() const
{
    // The limit itself is refused: 1023 bytes pass, 1024 do not.
    return quint32(m_name.size()) < ChannelNameLimit;
}
