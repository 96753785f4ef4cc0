/*
 * Reads and writes the raster record; its CRC is the inherited one over position, data size and
 * data offset.
 */
#include "VNInternalRasterHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

VNInternalRasterHeader::VNInternalRasterHeader()
    : VNInternalRecord("raster")
{
}

bool VNInternalRasterHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.Read(m_x) && in.Read(m_y) && in.Read(m_dataSize) && in.Read(m_dataOffset) && in.Read(m_crc));
}

quint64 VNInternalRasterHeader::GetSize() const
{
    // 4 + 4 for the position, 8 + 8 for size and offset, 4 for the CRC.
    return 28;
}

void VNInternalRasterHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_x).Put(m_y).Put(m_dataSize).Put(m_dataOffset);
}
