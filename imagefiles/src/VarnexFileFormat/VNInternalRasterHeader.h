#pragma once
// The content record of a raster layer: the layer's position on the canvas,
// and the size of its raster data (one PNG stream) and where that data lies
// behind this record. 28 bytes.

#include "VNInternalRecord.h"

class VNInternalRasterHeader : public VNInternalRecord
{
public:
    VNInternalRasterHeader();

    bool Read(QIODevice* device);
    quint64 GetSize() const override;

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
    qint32 m_x = 0;
    qint32 m_y = 0;
    quint64 m_dataSize = 0;
    quint64 m_dataOffset = 0;
};
