#pragma once
// The channel record of a channel block: the channel's position on the
// canvas, its name, the size of its image data and where it lies, and how
// many bytes of the block follow the record. 40 bytes plus the name's UTF-8
// bytes; the CRC covers the payload size alone.

#include "VNInternalRecord.h"

#include <QtCore/QByteArray>

class VNInternalChannelHeader : public VNInternalRecord
{
public:
    VNInternalChannelHeader();

    bool Read(QIODevice* device);
    quint32 CalculateCRC() const override;
    quint64 GetSize() const override;

    qint32 GetX() const { return m_x; }
    void SetX(qint32 x) { m_x = x; }
    qint32 GetY() const { return m_y; }
    void SetY(qint32 y) { m_y = y; }
    QString GetName() const;
    void SetName(const QString& name);
    quint64 GetDataSize() const { return m_dataSize; }
    void SetDataSize(quint64 size) { m_dataSize = size; }
    quint64 GetDataOffset() const { return m_dataOffset; }
    void SetDataOffset(quint64 offset) { m_dataOffset = offset; }
    quint64 GetPayloadSize() const { return m_payloadSize; }
    void SetPayloadSize(quint64 size) { m_payloadSize = size; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;
    bool HasReadableStrings() const override;

private:
    qint32 m_x = 0;
    qint32 m_y = 0;
    QByteArray m_name;
    quint64 m_dataSize = 0;
    quint64 m_dataOffset = 0;
    quint64 m_payloadSize = 0;
};
