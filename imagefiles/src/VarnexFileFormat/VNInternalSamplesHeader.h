#pragma once
// The record of the samples block: every colour sample point as a Qt data
// stream, and a reserved field. 16 bytes plus the samples data; the CRC
// covers the reserved field alone.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>

class VNInternalSamplesHeader : public VNInternalRecord
{
public:
    VNInternalSamplesHeader();

    bool Read(QIODevice* device);
    quint32 CalculateCRC() const override;
    quint64 GetSize() const override;

    // The record's own array, shared rather than copied; valid after the
    // record is gone.
    QByteArray GetSamplesData() const { return m_samplesData; }
    void SetSamplesData(const QByteArray& data) { m_samplesData = data; }
    quint64 GetReserved() const { return m_reserved; }
    void SetReserved(quint64 reserved) { m_reserved = reserved; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;

private:
    QByteArray m_samplesData;
    quint64 m_reserved = 0;
};
