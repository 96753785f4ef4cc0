/*
 * Stores the samples data as one counted byte string, then the reserved field and the CRC; the
 * data is not parsed here.
 */
#include "VNInternalSamplesHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

VNInternalSamplesHeader::VNInternalSamplesHeader()
    : VNInternalRecord("samples")
{
}

bool VNInternalSamplesHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.ReadString(m_samplesData, VNInternalFieldReader::NoLimit) && in.Read(m_reserved)
                      && in.Read(m_crc));
}

quint32 VNInternalSamplesHeader::CalculateCRC() const
{
    // New samples data therefore leaves the stored CRC valid.
    return VNInternalFieldWriter().Put(m_reserved).CRC();
}

quint64 VNInternalSamplesHeader::GetSize() const
{
    // 4 for the byte count, 8 for the reserved field, 4 for the CRC.
    return 16 + quint64(m_samplesData.size());
}

void VNInternalSamplesHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.PutString(m_samplesData).Put(m_reserved);
}
