/*
 * Reads and writes the fixed-size selection record, with the same field order in Read and
 * PutFields.
 */
#include "VNInternalSelectionHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

VNInternalSelectionHeader::VNInternalSelectionHeader()
    : VNInternalRecord("selection")
{
}

bool VNInternalSelectionHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.Read(m_x) && in.Read(m_y) && in.Read(m_dataSize) && in.Read(m_dataOffset)
                      && in.Read(m_payloadSize) && in.Read(m_crc));
}

quint32 VNInternalSelectionHeader::CalculateCRC() const
{
    // Position, data size and data offset can change without making the stored CRC stale; the
    // payload size cannot.
    return VNInternalFieldWriter().Put(m_payloadSize).CRC();
}

quint64 VNInternalSelectionHeader::GetSize() const
{
    // 4 + 4 for the position, three 8-byte values, 4 for the CRC.
    return 36;
}

void VNInternalSelectionHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_x).Put(m_y).Put(m_dataSize).Put(m_dataOffset).Put(m_payloadSize);
}
