/*
 * Holds the steps that the record kinds share, built on the virtual PutFields and CalculateCRC.
 * Write stores m_crc as it stands, so UpdateCRC must come after the last setter and before Write.
 */
#include "VNInternalRecord.h"

#include "KLLog.h"
#include "private/VNInternalFieldWriter.h"

#define VN_INTERNAL_RECORD_SOURCE "src\\VarnexFileFormat\\VNInternalRecord"

VNInternalRecord::VNInternalRecord(const char* kind)
    : m_kind(kind)
{
}

bool VNInternalRecord::Write(QIODevice* device) const
{
    if (!HasReadableStrings())
    {
        KL_LOG_ERROR(VN_INTERNAL_RECORD_SOURCE, Message("Write"));
        return false;
    }
    VNInternalFieldWriter out;
    // The fields are gathered in memory first and reach the device in a single WriteTo call.
    PutFields(out);
    out.Put(m_crc);
    if (!out.WriteTo(device))
    {
        KL_LOG_ERROR(VN_INTERNAL_RECORD_SOURCE, Message("Write"));
        return false;
    }
    return true;
}

quint32 VNInternalRecord::CalculateCRC() const
{
    VNInternalFieldWriter out;
    PutFields(out);
    return out.CRC();
}

void VNInternalRecord::UpdateCRC()
{
    m_crc = CalculateCRC();
}

bool VNInternalRecord::CheckCRC() const
{
    return CalculateCRC() == m_crc;
}

bool VNInternalRecord::FinishRead(bool fieldsRead) const
{
    if (!fieldsRead)
    {
        KL_LOG_ERROR(VN_INTERNAL_RECORD_SOURCE, Message("Read"));
        return false;
    }
    // The virtual CalculateCRC applies the kind's own coverage to the fields just read.
    return CheckCRC();
}

QString VNInternalRecord::Message(const char* action) const
{
    return QStringLiteral("%1 %2 header error.").arg(QLatin1String(action), QLatin1String(m_kind));
}
