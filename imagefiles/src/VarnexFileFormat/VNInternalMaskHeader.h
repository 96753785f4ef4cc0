#pragma once
// The mask record of a layer with a mask: the mask's type flag, its enabled
// and linked flags, its position on the canvas, and the size of the mask
// data and where it lies behind this record. 32 bytes.

#include "VNInternalRecord.h"

class VNInternalMaskHeader : public VNInternalRecord
{
public:
    VNInternalMaskHeader();

    bool Read(QIODevice* device);
    quint64 GetSize() const override;

    quint16 GetType() const { return m_type; }
    void SetType(quint16 type) { m_type = type; }
    quint8 GetEnabled() const { return m_enabled; }
    void SetEnabled(quint8 enabled) { m_enabled = enabled; }
    quint8 GetLinked() const { return m_linked; }
    void SetLinked(quint8 linked) { m_linked = linked; }
    qint32 GetX() const { return m_x; }
    void SetX(qint32 x) { m_x = x; }
    qint32 GetY() const { return m_y; }
    void SetY(qint32 y) { m_y = y; }
    quint64 GetDataSize() const { return m_dataSize; }
    void SetDataSize(quint64 size) { m_dataSize = size; }
    quint64 GetDataOffset() const { return m_dataOffset; }
    void SetDataOffset(quint64 offset) { m_dataOffset = offset; }

protected:
    void PutFields(VNInternalFieldWriter& out) const override;

private:
    quint16 m_type = 0;
    quint8 m_enabled = 0;
    quint8 m_linked = 0;
    qint32 m_x = 0;
    qint32 m_y = 0;
    quint64 m_dataSize = 0;
    quint64 m_dataOffset = 0;
};
