/*
 * Converts a layer record between its members and its stored bytes, with the name kept as UTF-8.
 * The inherited CalculateCRC runs over the output of PutFields, so the order there fixes both the
 * file layout and the checksum, and Read must follow it. Any setter that changes a value makes the
 * stored CRC stale until UpdateCRC is called.
 */
#include "VNInternalLayerHeader.h"

#include "private/VNInternalFieldReader.h"
#include "private/VNInternalFieldWriter.h"

namespace
{
// 2 for the kind, five 8-byte sizes and offsets, 4 for the name count, 8 for the opacity, 2 + 2 +
// 1 for mode, flags and visibility, 4 for the CRC.
constexpr quint64 LayerHeaderFixedSize = 63;
// Readers accept name byte counts below this.
constexpr quint32 LayerNameLimit = 524288;
} // namespace

VNInternalLayerHeader::VNInternalLayerHeader()
    : VNInternalRecord("layer")
{
}

bool VNInternalLayerHeader::Read(QIODevice* device)
{
    VNInternalFieldReader in(device);
    return FinishRead(in.Read(m_kind) && in.Read(m_maskRecordSize) && in.Read(m_maskRecordOffset)
                      && in.Read(m_contentRecordSize) && in.Read(m_contentRecordOffset) && in.Read(m_payloadSize)
                      && in.ReadString(m_name, LayerNameLimit) && in.Read(m_opacity) && in.Read(m_blendMode)
                      && in.Read(m_lockFlags) && in.Read(m_visible) && in.Read(m_crc));
}

quint64 VNInternalLayerHeader::GetSize() const
{
    return LayerHeaderFixedSize + quint64(m_name.size());
}

QString VNInternalLayerHeader::GetName() const
{
    return QString::fromUtf8(m_name);
}

void VNInternalLayerHeader::SetName(const QString& name)
{
    m_name = name.toUtf8();
}

void VNInternalLayerHeader::PutFields(VNInternalFieldWriter& out) const
{
    out.Put(m_kind)
        .Put(m_maskRecordSize)
        .Put(m_maskRecordOffset)
        .Put(m_contentRecordSize)
        .Put(m_contentRecordOffset)
        .Put(m_payloadSize)
        .PutString(m_name)
        .Put(m_opacity)
        .Put(m_blendMode)
        .Put(m_lockFlags)
        .Put(m_visible);
}

bool VNInternalLayerHeader::HasReadableStrings() const
{
    // Compares bytes, not characters: a name of two-byte letters reaches the limit at 262144 of
    // them.
    return quint32(m_name.size()) < LayerNameLimit;
}
