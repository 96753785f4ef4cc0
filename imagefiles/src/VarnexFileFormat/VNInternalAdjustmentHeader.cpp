/*
 * Stores the record as two counted byte strings followed by the CRC. Read chains its fields with
 * &&, so the first failure stops it and leaves the later members as they were. FinishRead then
 * logs that failure, or checks the CRC once everything is in.
 */
#include "VNInternalAdjustmentHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

VNInternalAdjustmentHeader::VNInternalAdjustmentHeader()
    : VNInternalRecord("adjustment")
{
}

bool VNInternalAdjustmentHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    quint32 idCount = 0;
    return FinishRead(in.ReadCount(idCount, VNInternalFieldReader::NoLimit) && idCount != 0
                      && in.ReadBytes(m_adjustmentID, idCount)
                      && in.ReadString(m_parameters, VNInternalFieldReader::NoLimit) && in.Read(m_crc));
}

quint32 VNInternalAdjustmentHeader::CalculateCRC() const
{
    // The id is left out, so changing it alone does not make the stored CRC stale.
    return VNInternalFieldWriter().PutString(m_parameters).CRC();
}

quint64 VNInternalAdjustmentHeader::GetSize() const
{
    // Two 4-byte counts and the 4-byte CRC make the 12.
    return 12 + quint64(m_adjustmentID.size()) + quint64(m_parameters.size());
}

QString VNInternalAdjustmentHeader::GetAdjustmentID() const
{
    return QString::fromUtf8(m_adjustmentID);
}

void VNInternalAdjustmentHeader::SetAdjustmentID(const QString& id)
{
    m_adjustmentID = id.toUtf8();
}

void VNInternalAdjustmentHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.PutString(m_adjustmentID).PutString(m_parameters);
}

bool VNInternalAdjustmentHeader::HasReadableStrings() const
{
    // Read refuses an empty id, so Write has to refuse it as well.
    return !m_adjustmentID.isEmpty();
}
