/*
 * Reads and writes the mask record, whose fields all have a fixed width; the inherited CRC covers
 * each field before it.
 */
#include "VNInternalMaskHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

VNInternalMaskHeader::VNInternalMaskHeader()
    : VNInternalRecord("mask")
{
}

bool VNInternalMaskHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.Read(m_type) && in.Read(m_enabled) && in.Read(m_linked) && in.Read(m_x) && in.Read(m_y)
                      && in.Read(m_dataSize) && in.Read(m_dataOffset) && in.Read(m_crc));
}

quint64 VNInternalMaskHeader::GetSize() const
{
    // 2 + 1 + 1 for the flags, 4 + 4 for the position, 8 + 8 for data size and offset, 4 for the
    // CRC.
    return 32;
}

void VNInternalMaskHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_type).Put(m_enabled).Put(m_linked).Put(m_x).Put(m_y).Put(m_dataSize).Put(m_dataOffset);
}
